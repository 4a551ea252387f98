#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "report/Session.h"

namespace tarnweld::report {

// Sessions kept aside in a temporary file of their own, to be read back in the order written.
// The file is made at the first session; a failure to make or write it is told on reading.
class SessionSpool {
public:
    void Write(const Session& session);
    // Each session written; false, with the reason, where they could not all be kept.
    bool ReadBack(const std::function<void(const Session&)>& each, std::string& error);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    bool failed = false;
    std::string failure;
};

}  // namespace tarnweld::report
