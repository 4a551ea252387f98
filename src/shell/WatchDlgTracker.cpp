#include <memory>

#include "process/ProcessSnapshot.h"
#include "shell/LogLine.h"
#include "shell/WatchDlg.h"

namespace tarnweld {

std::span<const std::string> CWatchDlg::WatchedNames() const {
    return arguments_.size() > 2 ? std::span(arguments_).subspan(2)
                                 : std::span<const std::string>{};
}

void CWatchDlg::TrackWatchedPrograms() {
    const std::uint32_t now = platform_.workstation.GetTickCount();
    if (WatchedNames().empty()) {
        return;
    }
    CProcessSnapshot snapshot(platform_.processes);
    snapshot.LoadProcessLibraries();
    // A failed walk says nothing about which instances ended: keep them for the next refresh.
    if (!snapshot.EnumerateProcesses()) {
        return;
    }
    RefreshIndex index(snapshot.Processes(), WatchedNames(), watchedList);
    platform::UtcTimeOfDay time{};
    for (const std::string& watchedName : WatchedNames()) {
        time = platform_.workstation.GetSystemTime();
        for (const ProcessEntry* entry : index.Matching(watchedName)) {
            TrackInstance(index, *entry, now, time);
            ScanForStoppedPrograms(index, now, time);
        }
    }
    ScanForStoppedPrograms(index, now, time);
}

void CWatchDlg::TrackInstance(RefreshIndex& index, const ProcessEntry& entry, std::uint32_t now,
                              const platform::UtcTimeOfDay& time) {
    if (WatchedProcess* known = index.FindTracked(entry.name, entry.pid)) {
        index.Sighted(*known, now);
        return;
    }
    std::uint32_t reference = index.LatestSighting(entry.name);
    if (reference == 0) {
        reference = idleSinceTick;
    }
    WatchedProcess& record = *watchedList.Append(
        std::make_unique<WatchedProcess>(WatchedProcess{entry.name, entry.pid, now, now}));
    index.Tracked(record);
    const std::uint32_t idleGap = reference != 0 ? (now - reference) / 1000 : 0;
    AppendLog(FormatLogLine(time, platform_.workstation.ComputerName(), record.name, entry.pid,
                            FormatDuration(0), FormatDuration(idleGap)));
}

void CWatchDlg::ScanForStoppedPrograms(RefreshIndex& index, std::uint32_t now,
                                       const platform::UtcTimeOfDay& time) {
    if (index.AllRunning()) {
        return;
    }
    bool removedAny = false;
    for (WatchedProcess* record = watchedList.First(); record != nullptr;) {
        WatchedProcess* const next = watchedList.NextAfter(record);
        if (!index.IsRunning(*record)) {
            const std::uint32_t runTime = (record->lastSeenTick - record->firstSeenTick) / 1000;
            AppendLog(FormatLogLine(time, platform_.workstation.ComputerName(), record->name,
                                    record->pid, FormatDuration(runTime), FormatDuration(0)));
            watchedList.Remove(record);
            idleSinceTick = watchedList.Count() == 0 ? now : 0;
            removedAny = true;
        }
        record = next;
    }
    index.Scanned(removedAny);
}

}  // namespace tarnweld
