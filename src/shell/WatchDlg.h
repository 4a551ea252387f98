#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cpu/CpuInfo.h"
#include "platform/Platform.h"
#include "process/ProcessList.h"
#include "shell/EventFields.h"
#include "shell/ReadingNotice.h"
#include "shell/RefreshIndex.h"
#include "shell/TickClock.h"
#include "shell/WatchedProcess.h"
#include "system/DriveList.h"
#include "system/MemoryInfo.h"
#include "ui/Dialog.h"
#include "ui/RichEditCtrl.h"
#include "ui/TextFields.h"

namespace tarnweld {

// The newest lines the log keeps; older ones are dropped as new ones come.
inline constexpr std::size_t kLogLineLimit = 10'000;

// The refresh, and the checkpoint that proves that the monitor still watches.
inline constexpr unsigned kRefreshTimer = 1;
inline constexpr unsigned kCheckpointTimer = 2;

// The main window: on every tick the spinner turns, the watched programs are tracked and the
// two status lines are rebuilt. Its own life goes to the log's events without a line: that it
// watches, that it still does, and at its end each instance it still tracks, then the end.
class CWatchDlg : public ui::CDialog {
public:
    // The command line is the whole of it, element 0 the program.
    CWatchDlg(ui::Backend& shownBy, platform::Platform& system,
              std::vector<std::string> commandLine);

    void AppendLog(ui::CString text);
    // The same, with the values of the event the line tells of.
    void AppendLog(ui::CString text, const ui::TextFields& fields);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    void OnClose() override;
    void OnOK() override;
    void OnCancel() override;

private:
    EventSource SourceAt(const std::string& computerName, const platform::UtcTimeOfDay& time) const;
    // An event without a line, at a reading of the clock of its own.
    void RecordEvent(ui::TextFields (*fieldsOf)(const EventSource&));
    void RecordWatch(int interval);
    void RecordEndOfWatching();

    void AdvanceSpinner();

    void TrackWatchedPrograms();
    void TrackInstance(RefreshIndex& index, const ProcessEntry& entry, std::uint64_t now,
                       const platform::UtcTimeOfDay& time);
    void ScanForStoppedPrograms(RefreshIndex& index, std::uint64_t now,
                                const platform::UtcTimeOfDay& time);
    void Tell(ReadingNotice& notice, bool read);
    std::span<const std::string> WatchedNames() const;

    void UpdateCpuMemoryLine();
    void UpdateDriveLine();

    platform::Platform& platform;
    const std::vector<std::string> arguments;

    ui::CRichEditCtrl spinnerPane;
    ui::CRichEditCtrl drivePane;
    ui::CRichEditCtrl cpuMemoryPane;
    ui::CRichEditCtrl logPane;
    CCpuInfo cpuInfo;
    CMemoryInfo memoryInfo;
    CDriveList driveList;
    CProcessList<WatchedProcess> watchedList;
    TickClock ticks;
    std::uint64_t idleSinceTick = 0;
    const std::string monitorId;
    std::string bootId;  // read once, as it stays for the whole run
    bool ended = false;  // the end of watching is recorded
    ReadingNotice walkNotice{
        "the process list cannot be read; until it can, no start or stop is logged",
        "the process list can be read again"};
    ReadingNotice driveNotice{
        "the drive list cannot be read; until it can, the drive line is not updated",
        "the drive list can be read again"};
};

}  // namespace tarnweld
