// The text of /proc/meminfo.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Require.h"
#include "platform/linux/MeminfoText.h"

namespace tarnweld::fuzz {
namespace {

using linux_platform::ParseMeminfo;
using platform::MemoryStatus;

constexpr std::uint64_t kKiB = 1024;
// 16 PiB: beyond any machine, small enough that percentages of it fit in 64 bits.
constexpr std::uint64_t kLargestKiB = std::uint64_t{1} << 44;

// Holds for any text, however malformed.
void CheckAnyText(std::string_view text) {
    // Refusing a text is a valid outcome; the limits below bind only a reading that is returned.
    const std::optional<MemoryStatus> read = ParseMeminfo(text);
    if (!read) {
        return;
    }
    const MemoryStatus& status = *read;
    Require(status.length == sizeof(MemoryStatus), "the record states its size");
    Require(status.memoryLoad <= 100, "the memory load is a percentage");
    Require(status.availVirtual <= status.totalVirtual, "no more is left than the limit");
}

// The keys the kernel writes, in its order; the ones read are marked by their field.
enum class Field { None, TotalPhys, AvailPhys, TotalSwap, FreeSwap, CommitLimit, Committed };
// The field doubles as the index into Written::kib.
struct Key {
    std::string_view name;
    Field field;
};
// The unread keys are there to be skipped. Some resemble those that are read, as SwapCached does
// SwapTotal, so a loose match on names would show up in the round trip.
constexpr std::array<Key, 14> kKeys = {{
    {"MemTotal", Field::TotalPhys},
    {"MemFree", Field::None},
    {"MemAvailable", Field::AvailPhys},
    {"Buffers", Field::None},
    {"Cached", Field::None},
    {"SwapCached", Field::None},
    {"SwapTotal", Field::TotalSwap},
    {"SwapFree", Field::FreeSwap},
    {"Shmem", Field::None},
    {"CommitLimit", Field::CommitLimit},
    {"Committed_AS", Field::Committed},
    {"VmallocTotal", Field::None},
    {"HugePages_Total", Field::None},
    {"Hugepagesize", Field::None},
}};

struct Written {
    std::string text;
    // An empty slot means the key was not written, which differs from a written 0. The keys marked
    // None share slot 0, which no check looks at.
    std::array<std::optional<std::uint64_t>, 7> kib;  // by Field
};

// Each key at most once, in the kernel's order, with the kernel's padding or any other.
Written WriteMeminfo(FuzzedDataProvider& input) {
    Written written;
    for (const Key& key : kKeys) {
        // Each key is left out or written independently, so any of the figures can be missing, the
        // physical ones included.
        if (!input.ConsumeBool()) {
            continue;
        }
        const auto kib = input.ConsumeIntegralInRange<std::uint64_t>(0, kLargestKiB);
        // At least one blank, but no fixed column: a parser relying on the kernel's alignment
        // would fail the round trip.
        const auto blanks = input.ConsumeIntegralInRange<std::size_t>(1, 20);
        // The kernel writes HugePages_Total as a plain count, without a unit.
        const bool unit = key.name != "HugePages_Total";
        written.text += std::string(key.name) + ":" + std::string(blanks, ' ') +
                        std::to_string(kib) + (unit ? " kB" : "") + "\n";
        written.kib[static_cast<std::size_t>(key.field)] = kib;
    }
    // The test for emptiness guards pop_back, which is undefined on an empty string.
    if (input.ConsumeBool() && !written.text.empty()) {
        written.text.pop_back();  // a last line without its line end
    }
    return written;
}

// A missing key and a written 0 look alike here; where presence matters, kib itself is tested.
std::uint64_t BytesOf(const Written& written, Field field) {
    return written.kib[static_cast<std::size_t>(field)].value_or(0) * kKiB;
}

// Written figures read back in bytes, missing ones as 0.
void CheckRoundTrip(FuzzedDataProvider& input) {
    const Written written = WriteMeminfo(input);
    const std::optional<MemoryStatus> read = ParseMeminfo(written.text);
    // Tests presence, not value: a written MemTotal of 0 still counts as a figure.
    const bool physical = written.kib[static_cast<std::size_t>(Field::TotalPhys)] &&
                          written.kib[static_cast<std::size_t>(Field::AvailPhys)];
    Require(read.has_value() == physical, "a reading needs both physical figures");
    if (!read) {
        return;
    }
    const MemoryStatus& status = *read;

    const std::uint64_t total = BytesOf(written, Field::TotalPhys);
    const std::uint64_t available = BytesOf(written, Field::AvailPhys);
    const std::uint64_t limit = BytesOf(written, Field::CommitLimit);
    const std::uint64_t committed = BytesOf(written, Field::Committed);
    Require(status.totalPhys == total, "MemTotal is the physical total");
    Require(status.availPhys == available, "MemAvailable is the physical memory available");
    Require(status.totalPageFile == BytesOf(written, Field::TotalSwap), "SwapTotal");
    Require(status.availPageFile == BytesOf(written, Field::FreeSwap), "SwapFree");
    Require(status.totalVirtual == limit, "CommitLimit is the virtual total");
    // The comparison comes first because the subtraction is unsigned: a limit of 100 with 130
    // committed must give 0, not wrap to a huge number.
    Require(status.availVirtual == (committed < limit ? limit - committed : 0),
            "the virtual memory left is what the commitments leave of the limit");
    // The comparison also keeps a total of 0 away from the division. With 8 KiB in total and 3 KiB
    // available, 5 * 100 / 8 gives 62, the fraction dropped. At the largest total, 2^54 bytes, the
    // product is about 1.8e18 and fits in 64 bits.
    const std::uint64_t load = available < total ? (total - available) * 100 / total : 0;
    Require(status.memoryLoad == load, "the memory load is the share of memory in use");
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld::fuzz;
    // The same bytes serve twice: first as the text itself, then as the choices from which a
    // well-formed text is written. Arbitrary bytes seldom form valid lines, so the second use is
    // what reaches the exact figures. Once the bytes run out, the provider returns the lowest
    // values, so an empty input writes no keys.
    CheckAnyText(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzedDataProvider input(data, size);
    CheckRoundTrip(input);
    return 0;
}
