#include "ui/WinApp.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "ui/BackendChoice.h"

namespace tarnweld::ui {

int CWinApp::Run(const std::vector<FrontEnd>& frontEnds, std::vector<std::string> commandLine) {
    const char* requested = std::getenv("TARNWELD_UI");
    const std::unique_ptr<Backend> chosen =
        ChooseBackend(frontEnds, requested != nullptr ? requested : "", std::cerr);
    if (!chosen) {
        std::cerr << "tarnweld: no front-end can show the program here; ending" << std::endl;
        return EXIT_FAILURE;
    }
    Run(*chosen, std::move(commandLine));
    return chosen->Finish();
}

int CWinApp::Run(Backend& shownBy, std::vector<std::string> commandLine) {
    backend = &shownBy;
    arguments = std::move(commandLine);
    // Its result only says that there is no message loop to enter: the modal run was the program.
    InitInstance();
    backend = nullptr;
    return 0;
}

}  // namespace tarnweld::ui
