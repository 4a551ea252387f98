// The cpufreq files and the "cpu MHz" of /proc/cpuinfo.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "Require.h"
#include "platform/linux/RecordedSpeed.h"

namespace tarnweld::fuzz {
namespace {

using namespace linux_platform;

// A cpufreq file is read exactly when its first line, less blanks around it, is a number of
// kilohertz whose megahertz fit in 32 bits.
void CheckKilohertzText(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    const auto first = line.find_first_not_of(" \t");
    line = first == std::string_view::npos ? std::string_view{} : line.substr(first);
    line = line.substr(0, line.find_last_not_of(" \t") + 1);

    bool fits = !line.empty();
    std::uint64_t kilohertz = 0;
    for (const char c : line) {
        fits = fits && c >= '0' && c <= '9';
        if (fits) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            fits = kilohertz <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
            kilohertz = kilohertz * 10 + digit;
        }
    }
    fits = fits && kilohertz / 1000 <= std::numeric_limits<std::uint32_t>::max();

    const auto megahertz = MegahertzFromKilohertzText(text);
    Require(megahertz.has_value() == fits, "a cpufreq file is read exactly when it holds a number");
    Require(!megahertz || *megahertz == kilohertz / 1000, "kilohertz become whole megahertz");
}

// A line of free text, as the model name is.
std::string FreeText(FuzzedDataProvider& input) {
    std::string text = input.ConsumeRandomLengthString(48);
    std::erase(text, '\n');
    return text;
}

// Processors 0 to n-1 in the kernel's layout; each has its own "cpu MHz".
std::string WriteCpuinfo(FuzzedDataProvider& input, std::uint32_t firstMegahertz) {
    const auto processors = input.ConsumeIntegralInRange<int>(1, 8);
    std::string text;
    for (int processor = 0; processor < processors; ++processor) {
        const std::uint32_t megahertz =
            processor == 0 ? firstMegahertz : input.ConsumeIntegral<std::uint32_t>();
        const auto thousandths = input.ConsumeIntegralInRange<int>(0, 999);
        std::string fraction = std::to_string(1000 + thousandths).substr(1);
        text += "processor\t: " + std::to_string(processor) + "\n";
        text += "vendor_id\t: " + FreeText(input) + "\n";
        text += "model name\t: " + FreeText(input) + "\n";
        text += "cpu MHz\t\t: " + std::to_string(megahertz) + "." + fraction + "\n";
        text += "cache size\t: " + FreeText(input) + "\n";
        text += "flags\t\t: " + FreeText(input) + "\n\n";
    }
    return text;
}

// The speed of processor 0 is read, truncated, whatever the others' and the free text say.
void CheckCpuinfoRoundTrip(FuzzedDataProvider& input) {
    const auto megahertz = input.ConsumeIntegral<std::uint32_t>();
    Require(MegahertzFromCpuinfo(WriteCpuinfo(input, megahertz)) == megahertz,
            "processor 0's cpu MHz is read, truncated");
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckKilohertzText(text);
    Require(!MegahertzFromCpuinfo(text) || text.find("cpu MHz") != std::string_view::npos,
            "a speed comes from a cpu MHz line");
    FuzzedDataProvider input(data, size);
    CheckCpuinfoRoundTrip(input);
    return 0;
}
