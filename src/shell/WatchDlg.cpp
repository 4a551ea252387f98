#include "shell/WatchDlg.h"

#include <string>
#include <string_view>
#include <utility>

#include "shell/RefreshInterval.h"
#include "shell/WatchDlgTemplate.h"

namespace tarnweld {

namespace {

constexpr unsigned kRefreshTimer = 1;
constexpr std::string_view kSpinnerCycle = "|/-\\";

}  // namespace

CWatchDlg::CWatchDlg(ui::Backend& shownBy, platform::Platform& system,
                     std::vector<std::string> commandLine)
    : CDialog(shownBy, WatchDlgTemplate()),
      platform(system),
      arguments(std::move(commandLine)),
      cpuInfo(system.processor, system.scheduler, true, false),
      memoryInfo(system.memory),
      driveList(system.drives, DriveKindFixed | DriveKindNetwork) {}

void CWatchDlg::DoDataExchange() {
    DDX_Control(kIdSpinnerPane, spinnerPane);
    DDX_Control(kIdDrivePane, drivePane);
    DDX_Control(kIdCpuMemoryPane, cpuMemoryPane);
    DDX_Control(kIdLogPane, logPane);
}

bool CWatchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(ui::IconSize::Big);
    SetIcon(ui::IconSize::Small);
    const int interval = RefreshIntervalFrom(arguments);
    SetTimer(kRefreshTimer, static_cast<unsigned>(interval));
    SetWindowText(GetWindowText() + " Refresh " + std::to_string(interval) + " ms");
    spinnerPane.SetWindowText("|");
    logPane.LimitLines(kLogLineLimit);
    return true;
}

void CWatchDlg::OnTimer(unsigned /*id*/) {
    AdvanceSpinner();
    TrackWatchedPrograms();
    UpdateCpuMemoryLine();
    UpdateDriveLine();
}

void CWatchDlg::OnClose() {
    KillTimer(kRefreshTimer);
    CDialog::OnClose();
}

void CWatchDlg::AdvanceSpinner() {
    ui::CString text = spinnerPane.GetWindowText();
    if (!text.empty()) {
        if (const auto at = kSpinnerCycle.find(text.front()); at != std::string_view::npos) {
            text.front() = kSpinnerCycle[(at + 1) % kSpinnerCycle.size()];
        }
    }
    spinnerPane.SetWindowText(text);
}

void CWatchDlg::Tell(ReadingNotice& notice, bool read) {
    if (const auto text = notice.Tell(read)) {
        ShowNotice(*text);
    }
}

void CWatchDlg::AppendLog(ui::CString text) {
    AppendLog(std::move(text), {});
}

void CWatchDlg::AppendLog(ui::CString text, const ui::TextFields& fields) {
    logPane.AppendText(text, fields);
    const std::size_t length = logPane.GetTextLength();
    if (length > 0) {
        logPane.LineScroll(logPane.LineFromChar(length - 1));
    }
}

}  // namespace tarnweld
