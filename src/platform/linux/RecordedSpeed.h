#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnweld::linux_platform {

// A cpufreq file's kilohertz ("2400000\n") as whole megahertz, truncated.
std::optional<std::uint32_t> MegahertzFromKilohertzText(std::string_view text);

// The "cpu MHz" of processor 0 in the text of /proc/cpuinfo, truncated to whole megahertz.
std::optional<std::uint32_t> MegahertzFromCpuinfo(std::string_view text);

}  // namespace tarnweld::linux_platform
