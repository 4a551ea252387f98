#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "report/Entry.h"

namespace tarnweld::report {

// The fields of the monitor's entries that the report reads, and the journal's own fields that
// say who sent them: each may be given once, by its index.
enum FieldIndex : unsigned {
    kEvent,
    kComputer,
    kMonitor,
    kTime,
    kBoot,
    kProgram,
    kPid,
    kProcessStart,
    kRunSeconds,
    kUid,
    kUser,
    kSession,
    kInterval,
    kVersion,
    kTransport,
    kExecutable,
    kSenderUid,
    kSourceTime,
    kFieldCount,
    kWatched = kFieldCount,  // given once for each name watched
    kOtherField
};

// Which of them a field's name is ("NAME" of "NAME=value"); kOtherField for the rest.
FieldIndex FieldNamed(std::string_view name);

// An entry's fields as its store hands them over, as views: the store keeps them valid until
// the entry is made.
struct EntryText {
    std::array<std::string_view, kFieldCount> values;
    unsigned given = 0;
    bool repeated = false;
    std::vector<std::string_view> watched;

    void Clear() {
        given = 0;
        repeated = false;
        watched.clear();
    }
    bool Has(FieldIndex field) const { return (given >> field & 1U) != 0; }
    std::optional<std::string_view> Value(FieldIndex field) const {
        return Has(field) ? std::optional<std::string_view>(values[field]) : std::nullopt;
    }
    void Set(FieldIndex field, std::string_view value) {
        if (field == kWatched) {
            watched.push_back(value);
        } else if (field < kFieldCount) {
            repeated = repeated || Has(field);
            given |= 1U << field;
            values[field] = value;
        }
    }
};

// Whether the fields make an entry the report can use, made into entry; origin is where its
// store keeps it (when the journal took it in, in which boot, at what monotonic time).
bool MakeEntry(const EntryText& text, const EntryOrigin& origin, ReportNames& names, Entry& entry);

}  // namespace tarnweld::report
