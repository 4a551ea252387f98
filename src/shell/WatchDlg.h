#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cpu/CpuInfo.h"
#include "platform/Platform.h"
#include "process/ProcessList.h"
#include "shell/ReadingNotice.h"
#include "shell/RefreshIndex.h"
#include "shell/WatchedProcess.h"
#include "system/DriveList.h"
#include "system/MemoryInfo.h"
#include "ui/Dialog.h"
#include "ui/RichEditCtrl.h"
#include "ui/TextFields.h"

namespace tarnweld {

// The newest lines the log keeps; older ones are dropped as new ones come.
inline constexpr std::size_t kLogLineLimit = 10'000;

// The main window: on every tick the spinner turns, the watched programs are tracked and the
// two status lines are rebuilt.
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

private:
    void AdvanceSpinner();

    void TrackWatchedPrograms();
    void TrackInstance(RefreshIndex& index, const ProcessEntry& entry, std::uint32_t now,
                       const platform::UtcTimeOfDay& time);
    void ScanForStoppedPrograms(RefreshIndex& index, std::uint32_t now,
                                const platform::UtcTimeOfDay& time);
    void TellAnIntervalThatIsNoNumber(int interval);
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
    std::uint32_t idleSinceTick = 0;
    ReadingNotice walkNotice{
        "the process list cannot be read; until it can, no start or stop is logged",
        "the process list can be read again"};
    ReadingNotice driveNotice{
        "the drive list cannot be read; until it can, the drive line is not updated",
        "the drive list can be read again"};
};

}  // namespace tarnweld
