#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"

namespace tarnweld::ui {

// The application: holds the command line and the backend that shows the program.
class CWinApp {
public:
    virtual ~CWinApp() = default;

    // Chooses the backend from the environment and runs InitInstance; returns the exit status.
    int Run(int argc, char** argv);
    // Runs InitInstance on the given backend and arguments (element 0 the program).
    int Run(Backend& backend, std::vector<std::string> arguments);

    const std::vector<std::string>& Arguments() const { return arguments_; }
    Backend& GetBackend() { return *backend_; }

protected:
    // Start-up; false ends the program, as it has no message loop of its own.
    virtual bool InitInstance() = 0;

private:
    Backend* backend_ = nullptr;
    std::vector<std::string> arguments_;
};

}  // namespace tarnweld::ui
