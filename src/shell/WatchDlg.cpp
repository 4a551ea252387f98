/*
 * Runs the monitor's window from set-up to end. OnInitDialog starts two timers: the refresh timer
 * turns the spinner, tracks the programs and rebuilds both status lines, while the checkpoint
 * timer just records an event. RecordWatch has to come before other events, since it reads the
 * boot id that SourceAt puts into them. OnOK and OnCancel both record the end of watching before
 * the base class ends the dialog, and the ended flag keeps that to a single time.
 */
#include "shell/WatchDlg.h"

#include <string>
#include <string_view>
#include <utility>

#include "shell/MonitorId.h"
#include "shell/RefreshInterval.h"
#include "shell/WatchDlgTemplate.h"

namespace tarnweld {

namespace {

constexpr std::string_view kSpinnerCycle = "|/-\\";

}  // namespace

CWatchDlg::CWatchDlg(ui::Backend& shownBy, platform::Platform& system,
                     std::vector<std::string> commandLine)
    : CDialog(shownBy, WatchDlgTemplate()),
      platform(system),
      arguments(std::move(commandLine)),
      cpuInfo(system.processor, system.scheduler, true, false),
      memoryInfo(system.memory),
      driveList(system.drives, DriveKindFixed | DriveKindNetwork),
      ticks(system.workstation),
      monitorId(NewMonitorId()) {}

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
    // The cast cannot meet a negative value, as RefreshIntervalFrom returns at least the minimum.
    SetTimer(kRefreshTimer, static_cast<unsigned>(interval));
    SetWindowText(GetWindowText() + " Refresh " + std::to_string(interval) + " ms");
    // AdvanceSpinner turns only a character it finds in the cycle, so a pane left empty would stay
    // empty.
    spinnerPane.SetWindowText("|");
    logPane.LimitLines(kLogLineLimit);
    RecordWatch(interval);
    SetTimer(kCheckpointTimer, events::kCheckpointSeconds * 1000);
    return true;
}

void CWatchDlg::OnTimer(unsigned id) {
    if (id == kCheckpointTimer) {
        RecordEvent(CheckpointFields);
        return;
    }
    AdvanceSpinner();
    TrackWatchedPrograms();
    UpdateCpuMemoryLine();
    UpdateDriveLine();
}

void CWatchDlg::OnClose() {
    // Stops the refresh alone; the checkpoint timer runs on until RecordEndOfWatching stops it.
    KillTimer(kRefreshTimer);
    CDialog::OnClose();
}

// Enter, Escape, the close box and every request that stands for it end the dialog here.
void CWatchDlg::OnOK() {
    RecordEndOfWatching();
    CDialog::OnOK();
}

void CWatchDlg::OnCancel() {
    RecordEndOfWatching();
    CDialog::OnCancel();
}

EventSource CWatchDlg::SourceAt(const std::string& computerName,
                                const platform::UtcTimeOfDay& time) const {
    return {computerName, monitorId, bootId, time.sinceEpoch};
}

// Reads the computer name and the clock, then lets fieldsOf build the event from them, so that any
// event needing no more than its source can be recorded this way.
void CWatchDlg::RecordEvent(ui::TextFields (*fieldsOf)(const EventSource&)) {
    const std::string computerName = platform.workstation.ComputerName();
    logPane.RecordEvent(fieldsOf(SourceAt(computerName, platform.workstation.GetSystemTime())));
}

void CWatchDlg::RecordWatch(int interval) {
    bootId = platform.workstation.BootId();
    const std::string computerName = platform.workstation.ComputerName();
    logPane.RecordEvent(WatchFields(SourceAt(computerName, platform.workstation.GetSystemTime()),
                                    interval, TARNWELD_VERSION, WatchedNames()));
}

// Each instance still tracked ran at least until it was last seen; then the monitor ends.
void CWatchDlg::RecordEndOfWatching() {
    // A second call must not record the same instances and the end again.
    if (ended) {
        return;
    }
    ended = true;
    // Stopped ahead of the closing events, as a checkpoint after them would say that the monitor
    // still watches.
    KillTimer(kCheckpointTimer);
    const std::string computerName = platform.workstation.ComputerName();
    // One reading of the clock serves all the events below, so they carry the same time.
    const EventSource source = SourceAt(computerName, platform.workstation.GetSystemTime());
    for (const WatchedProcess* record = watchedList.First(); record != nullptr;
         record = watchedList.NextAfter(record)) {
        // Ticks are milliseconds and the division drops the rest: first seen at 10000 and last at
        // 75900 gives 65 seconds.
        logPane.RecordEvent(UnwatchedFields(source, *record,
                                            (record->lastSeenTick - record->firstSeenTick) / 1000));
    }
    logPane.RecordEvent(EndFields(source));
}

void CWatchDlg::AdvanceSpinner() {
    ui::CString text = spinnerPane.GetWindowText();
    if (!text.empty()) {
        if (const auto at = kSpinnerCycle.find(text.front()); at != std::string_view::npos) {
            // The remainder closes the cycle: after the backslash at index 3, (3 + 1) % 4 leads
            // back to the bar.
            text.front() = kSpinnerCycle[(at + 1) % kSpinnerCycle.size()];
        }
    }
    spinnerPane.SetWindowText(text);
}

void CWatchDlg::Tell(ReadingNotice& notice, bool read) {
    // An empty text counts as a notice and is passed on, as it clears the last one; only a missing
    // value leaves things as they are.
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
    // An empty log has no last character, and length - 1 would wrap round to a huge position.
    if (length > 0) {
        logPane.LineScroll(logPane.LineFromChar(length - 1));
    }
}

}  // namespace tarnweld
