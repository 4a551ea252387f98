#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace tarnweld::windows_platform {

// EnumProcesses' form: fills ids (a buffer of so many bytes) and says how many bytes it filled;
// false when the call failed.
using EnumerateIds =
    std::function<bool(unsigned long* ids, unsigned long bytes, unsigned long& bytesFilled)>;

// Every process id the system reports. A buffer the system fills to the last byte may have been
// too small, so it is asked again with twice the room until it leaves room over; nothing when
// a call fails.
std::optional<std::vector<unsigned long>> AllProcessIds(const EnumerateIds& enumerate);

}  // namespace tarnweld::windows_platform
