/*
 * Turns the text of an event export into WindowsEventRecord values and hands them to a callback
 * one at a time. ReadWindowsEventXml parses the whole text into one pugixml tree, EventsUnder
 * collects the Event nodes, and RecordOf copies the values out of each. The collected nodes are
 * only handles into the tree, so they must not be used once the document is gone. A value that is
 * missing or does not parse leaves its field empty and does not drop the event.
 */
#include "report/WindowsEventXml.h"

#include <pugixml.hpp>

#include <charconv>
#include <string>

#include "report/TimeZone.h"

namespace tarnweld::report {

namespace {

// The name without its namespace prefix, if any.
std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Gives a null node when there is no such child. pugixml answers a null node's children,
// attributes and text with empty ones, which lets RecordOf chain lookups without a check at each
// step.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
    for (const pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == name) {
            return child;
        }
    }
    return {};
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end is compared too: "12 "
    // or "12a" gives nullopt, not 12. A number too large for the type comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

WindowsEventRecord RecordOf(const pugi::xml_node& event) {
    WindowsEventRecord record;
    const pugi::xml_node system = Child(event, "System");
    record.provider = Child(system, "Provider").attribute("Name").value();
    record.eventId = NumberOf<std::uint32_t>(Child(system, "EventID").child_value());
    record.timeCreated =
        ParseSystemTime(Child(system, "TimeCreated").attribute("SystemTime").value());
    record.recordId = NumberOf<std::uint64_t>(Child(system, "EventRecordID").child_value());
    record.computer = Child(system, "Computer").child_value();
    // An empty Data element still adds an empty string, so the strings after it keep their
    // positions.
    for (const pugi::xml_node data : Child(event, "EventData").children()) {
        if (data.type() == pugi::node_element && LocalName(data) == "Data") {
            record.strings.emplace_back(data.text().get());
        }
    }
    return record;
}

// The events under a node: an export's top level, or the root element of one with /e:.
std::vector<pugi::xml_node> EventsUnder(const pugi::xml_node& top) {
    std::vector<pugi::xml_node> events;
    for (const pugi::xml_node node : top.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        if (LocalName(node) == "Event") {
            events.push_back(node);
        } else {
            // The search goes one level down and no further.
            for (const pugi::xml_node inner : node.children()) {
                if (inner.type() == pugi::node_element && LocalName(inner) == "Event") {
                    events.push_back(inner);
                }
            }
        }
    }
    return events;
}

// Text at the top level, which a fragment may hold but no export does.
bool HasStrayText(const pugi::xml_node& top) {
    for (const pugi::xml_node node : top.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            const std::string_view value = node.value();
            if (value.find_first_not_of(" \t\r\n") != std::string_view::npos) {
                return true;
            }
        }
    }
    return false;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return false;
        }
        value = value * 10 + (text[index] - '0');
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> ParseSystemTime(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The size test stands before the first text[...], so positions up to 19 exist from there on;
    // 20 characters is the shortest form, without a fraction.
    if (!Digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
        !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
        text[10] != 'T' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
        !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::int64_t micros = 0;
    std::size_t at = 19;
    if (text[at] == '.') {
        // The first digit of the fraction is worth 100000 microseconds, the next 10000. After six
        // digits the scale is 0, so .1234567 gives 123456: the seventh digit is cut, not rounded.
        std::int64_t scale = 100000;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            micros += (text[at] - '0') * scale;
            scale /= 10;
        }
    }
    const auto seconds = TimeZone(false).Moment(year, month, day, hour, minute, second);
    // The Z must be the last character. The length is compared first, as a fraction that runs to
    // the end of the text leaves no text[at] to read.
    if (at + 1 != text.size() || text[at] != 'Z' || !seconds) {
        return std::nullopt;
    }
    return *seconds * 1000000 + micros;
}

WindowsEventXmlResult ReadWindowsEventXml(
    std::string_view text, const std::function<void(const WindowsEventRecord&)>& events) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
    std::vector<pugi::xml_node> found = EventsUnder(document);
    WindowsEventXmlResult result;
    // Text that parses but has words between the events sets an error, yet the events found are
    // still handed over.
    if (parsed && HasStrayText(document)) {
        result.error = "text outside the events (not an export in XML, such as an .evtx file?)";
    } else if (!parsed) {
        // The tree holds what came before the fault, and the event it cut, which goes.
        result.error =
            std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
        if (!found.empty()) {
            found.pop_back();
        }
    }
    for (const pugi::xml_node& event : found) {
        events(RecordOf(event));
        ++result.events;
    }
    return result;
}

}  // namespace tarnweld::report
