#pragma once

#include <string>
#include <vector>

#include "report/EntryReader.h"

namespace tarnweld::report {

// The monitor's events as Windows exports them in XML (see WindowsEventXml.h), from files or,
// for "-", standard input: the events of the provider Tarnweld, with the ids and insertion
// strings of its message table. Events of monitors that wrote only the first five strings of a
// start or a stop count with the time the event log gave them.
class WindowsEventReader : public EntryReader {
public:
    explicit WindowsEventReader(std::vector<std::string> files) : paths(std::move(files)) {}

    ReadCounts Read(ReportNames& names, const EntrySink& entries,
                    const ProgressSink& progress) override;

private:
    std::vector<std::string> paths;
};

}  // namespace tarnweld::report
