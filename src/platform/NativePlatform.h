#pragma once

#include <memory>

#include "platform/Platform.h"

namespace tarnweld::platform {

// Every service of the operating system the program was built for. Each system's folder
// defines it.
class NativePlatform {
public:
    NativePlatform();
    ~NativePlatform();
    NativePlatform(const NativePlatform&) = delete;
    NativePlatform& operator=(const NativePlatform&) = delete;

    Platform& Interfaces();

private:
    struct Services;
    std::unique_ptr<Services> services;
};

}  // namespace tarnweld::platform
