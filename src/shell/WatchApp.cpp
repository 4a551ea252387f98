#include "shell/WatchApp.h"

#include "shell/WatchDlg.h"

namespace tarnweld {

bool CWatchApp::InitInstance() {
    platform.scheduler.SetPriorityClass(platform::PriorityClass::Idle);
    if (Arguments().size() <= 1) {
        GetBackend().MessageBox(kUsageText, kUsageCaption);
    }
    CWatchDlg dialog(GetBackend(), platform, Arguments());
    dialog.DoModal();
    return false;
}

}  // namespace tarnweld
