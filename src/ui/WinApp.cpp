#include "ui/WinApp.h"

#include <utility>

namespace tarnweld::ui {

int CWinApp::Run(Backend& backend, std::vector<std::string> arguments) {
    backend_ = &backend;
    arguments_ = std::move(arguments);
    InitInstance();  // the dialog's modal run was the whole program, whatever this says
    backend_ = nullptr;
    return 0;
}

}  // namespace tarnweld::ui
