#pragma once

#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/FrontEnd.h"

namespace tarnweld::ui {

// The application: holds the command line and the backend that shows the program.
class CWinApp {
public:
    virtual ~CWinApp() = default;

    // Chooses one of the front-ends (TARNWELD_UI may ask for one) and runs InitInstance on it;
    // returns the exit status.
    int Run(const std::vector<FrontEnd>& frontEnds, std::vector<std::string> commandLine);
    // Runs InitInstance on the given backend and arguments (element 0 the program).
    int Run(Backend& shownBy, std::vector<std::string> commandLine);

    // The rich-edit initialisation of the backend that shows the program.
    bool InitRichEdit() { return backend->InitRichEdit(); }

    const std::vector<std::string>& Arguments() const { return arguments; }
    Backend& GetBackend() { return *backend; }

protected:
    // Start-up; false ends the program, as it has no message loop of its own.
    virtual bool InitInstance() = 0;

private:
    Backend* backend = nullptr;
    std::vector<std::string> arguments;
};

}  // namespace tarnweld::ui
