/*
 * Asks the enumerator for ids in a buffer that starts at 1,024 entries and doubles as long as it
 * comes back full, then cuts it to the part filled.
 */
#include "platform/windows/ProcessIds.h"

namespace tarnweld::windows_platform {

namespace {

constexpr std::size_t kFirstCapacity = 1024;

}  // namespace

std::optional<std::vector<unsigned long>> AllProcessIds(const EnumerateIds& enumerate) {
    std::vector<unsigned long> ids(kFirstCapacity);
    for (;;) {
        const auto bytes = static_cast<unsigned long>(ids.size() * sizeof(unsigned long));
        unsigned long filled = 0;
        if (!enumerate(ids.data(), bytes, filled)) {
            return std::nullopt;
        }
        if (filled < bytes) {
            // The count is in bytes: 400 bytes at four an id leave 100 ids.
            ids.resize(filled / sizeof(unsigned long));
            return ids;
        }
        ids.resize(ids.size() * 2);
    }
}

}  // namespace tarnweld::windows_platform
