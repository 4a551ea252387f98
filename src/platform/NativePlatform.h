#pragma once

#include <memory>
#include <string>
#include <vector>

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

    // The command line as main received it, in UTF-8.
    static std::vector<std::string> Arguments(int argc, char** argv);

private:
    struct Services;
    std::unique_ptr<Services> services;
};

}  // namespace tarnweld::platform
