#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/EntrySpool.h"

namespace tarnweld::report {

// What a process that fills a spool leaves after it, for the process that reads the spool
// back: values as they lie in memory (both run the same program), texts after their size.
template <typename Value>
void Put(std::string& out, const Value& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline void PutText(std::string& out, std::string_view text) {
    Put<std::uint64_t>(out, text.size());
    out += text;
}

template <typename Value>
void PutAll(std::string& out, const std::vector<Value>& values) {
    Put<std::uint64_t>(out, values.size());
    for (const Value& value : values) {
        Put(out, value);
    }
}

class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : data(bytes) {}

    template <typename Value>
    Value Get() {
        Value value{};
        if (data.size() - at < sizeof value) {
            good = false;
            return value;
        }
        std::memcpy(&value, data.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string GetText() {
        const auto size = Get<std::uint64_t>();
        if (!good || data.size() - at < size) {
            good = false;
            return {};
        }
        std::string text(data.substr(at, size));
        at += size;
        return text;
    }
    template <typename Value>
    std::vector<Value> GetAll() {
        std::vector<Value> values;
        for (auto count = Get<std::uint64_t>(); good && count > 0; --count) {
            values.push_back(Get<Value>());
        }
        return values;
    }
    bool Good() const { return good; }

private:
    std::string_view data;
    std::size_t at = 0;
    bool good = true;
};

// The record after what the spool holds, and where it begins after it; false when the spool
// cannot take them.
bool AppendRecord(EntrySpool& spool, const std::string& record);
// The record, or nullopt where the spool holds none.
std::optional<std::string> RecordOf(const EntrySpool& spool);

}  // namespace tarnweld::report
