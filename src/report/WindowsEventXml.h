#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnweld::report {

// One event as Windows exports it in XML (the event schema's System and EventData), whatever it
// says: the values as they stand, checked by whoever reads them.
struct WindowsEventRecord {
    std::string provider;                     // System/Provider/@Name
    std::optional<std::uint32_t> eventId;     // System/EventID
    std::optional<std::int64_t> timeCreated;  // System/TimeCreated/@SystemTime, in microseconds
    std::optional<std::uint64_t> recordId;    // System/EventRecordID
    std::string computer;                     // System/Computer: the computer that logged it
    std::vector<std::string> strings;         // EventData/Data in order: the insertion strings
};

// What reading one export found besides its events.
struct WindowsEventXmlResult {
    std::size_t events = 0;
    std::optional<std::string> error;  // the XML is not well formed, where and why
};

// The events of an export: "wevtutil qe /f:xml" (events one after another, no root element),
// the same with "/e:Events" (under one root), Get-WinEvent's ToXml() one after another, and
// forwarded events with their RenderingInfo. The text may be UTF-8 or UTF-16 with a byte-order
// mark. Where the XML breaks off or goes wrong, the events before the fault are still handed
// over, but for the last of them, which the fault may have cut.
WindowsEventXmlResult ReadWindowsEventXml(
    std::string_view text, const std::function<void(const WindowsEventRecord&)>& events);

// "2026-03-01T08:05:00.1234567Z": microseconds since 1970 UTC; nullopt for anything else.
std::optional<std::int64_t> ParseSystemTime(std::string_view text);

}  // namespace tarnweld::report
