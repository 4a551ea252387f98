#include <memory>

#include "process/ProcessSnapshot.h"
#include "shell/EventFields.h"
#include "shell/LogLine.h"
#include "shell/WatchDlg.h"

namespace tarnweld {

std::span<const std::string> CWatchDlg::WatchedNames() const {
    return arguments.size() > 2 ? std::span(arguments).subspan(2) : std::span<const std::string>{};
}

void CWatchDlg::TrackWatchedPrograms() {
    const std::uint64_t now = ticks.Now();
    if (WatchedNames().empty()) {
        return;
    }
    CProcessSnapshot snapshot(platform.processes);
    snapshot.LoadProcessLibraries();
    // A failed walk says nothing about which instances ended: keep them for the next refresh.
    const bool walked = snapshot.EnumerateProcesses();
    Tell(walkNotice, walked);
    if (!walked) {
        return;
    }
    RefreshIndex index(platform.processes, snapshot.Processes(), WatchedNames(), watchedList);
    platform::UtcTimeOfDay time{};
    bool scanned = false;
    for (const std::string& watchedName : WatchedNames()) {
        time = platform.workstation.GetSystemTime();
        for (const ProcessEntry* entry : index.Matching(watchedName)) {
            TrackInstance(index, *entry, now, time);
            // A stop scan follows every matching entry. After the first, every instance left is
            // in the snapshot and every one added later is too, so the others find nothing.
            if (!scanned) {
                ScanForStoppedPrograms(index, now, time);
                scanned = true;
            }
        }
    }
    // The closing scan, with the last pass's time, finds the stops of a refresh that saw no
    // watched program; after an earlier scan it too finds nothing.
    if (!scanned) {
        ScanForStoppedPrograms(index, now, time);
    }
}

void CWatchDlg::TrackInstance(RefreshIndex& index, const ProcessEntry& entry, std::uint64_t now,
                              const platform::UtcTimeOfDay& time) {
    if (WatchedProcess* known = index.FindTracked(entry.name, entry.pid)) {
        index.Sighted(*known, now);
        return;
    }
    std::uint64_t reference = index.LatestSighting(entry.name);
    if (reference == 0) {
        reference = idleSinceTick;
    }
    // The details of a new instance only: they stay what they were for as long as it runs.
    WatchedProcess& record = *watchedList.Append(std::make_unique<WatchedProcess>(
        WatchedProcess{entry.name, entry.pid, now, now, platform.details.Details(entry.pid)}));
    index.Tracked(record);
    const std::uint64_t idleGap = reference != 0 ? (now - reference) / 1000 : 0;
    const std::string computerName = platform.workstation.ComputerName();
    AppendLog(FormatLogLine(time, computerName, record.name, entry.pid, FormatDuration(0),
                            FormatDuration(idleGap)),
              StartFields(SourceAt(computerName, time), record, idleGap));
}

void CWatchDlg::ScanForStoppedPrograms(RefreshIndex& index, std::uint64_t now,
                                       const platform::UtcTimeOfDay& time) {
    for (WatchedProcess* record = watchedList.First(); record != nullptr;) {
        WatchedProcess* const next = watchedList.NextAfter(record);
        if (!index.IsRunning(*record)) {
            const std::uint64_t runTime = (record->lastSeenTick - record->firstSeenTick) / 1000;
            const std::string computerName = platform.workstation.ComputerName();
            AppendLog(FormatLogLine(time, computerName, record->name, record->pid,
                                    FormatDuration(runTime), FormatDuration(0)),
                      StopFields(SourceAt(computerName, time), *record, runTime));
            index.Untracked(*record);
            watchedList.Remove(record);
            idleSinceTick = watchedList.Count() == 0 ? now : 0;
        }
        record = next;
    }
}

}  // namespace tarnweld
