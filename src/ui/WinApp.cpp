#include "ui/WinApp.h"

#include <utility>

#include "ui/BackendChoice.h"

namespace tarnweld::ui {

int CWinApp::Run(int argc, char** argv) {
    const std::unique_ptr<Backend> backend = ChooseBackend(argc, argv);
    return Run(*backend, std::vector<std::string>(argv, argv + argc));
}

int CWinApp::Run(Backend& backend, std::vector<std::string> arguments) {
    backend_ = &backend;
    arguments_ = std::move(arguments);
    InitInstance();  // the dialog's modal run was the whole program, whatever this says
    backend_ = nullptr;
    return 0;
}

}  // namespace tarnweld::ui
