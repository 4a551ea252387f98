#include "shell/WatchApp.h"

#include "shell/WatchDlg.h"

namespace tarnweld {

bool CWatchApp::InitInstance() {
    platform.scheduler.SetPriorityClass(platform::PriorityClass::Idle);
    if (Arguments().size() <= 1) {
        GetBackend().MessageBox(kUsageText, kUsageCaption);
    }
    // Its result is not examined: without the library the dialog cannot be made, and its modal
    // run returns at once.
    InitRichEdit();
    CWatchDlg dialog(GetBackend(), platform, Arguments());
    dialog.DoModal();
    return false;
}

}  // namespace tarnweld
