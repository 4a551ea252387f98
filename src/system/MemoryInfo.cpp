#include "system/MemoryInfo.h"

#include <cstdint>

#include "system/FormatByteCount.h"

namespace tarnweld {

namespace {

// Both figures are shown 640 KiB above what the platform reports.
constexpr std::uint64_t kConventionalMemory = 0xA0000;

std::string PhysText(std::uint64_t bytes, int decimals) {
    return FormatByteCount(static_cast<std::int64_t>(bytes + kConventionalMemory), decimals);
}

}  // namespace

CMemoryInfo::CMemoryInfo(platform::MemorySource& memory) : source(memory) {
    Refresh();
}

void CMemoryInfo::Refresh() {
    source.GlobalMemoryStatus(status);
}

void CMemoryInfo::CopyFrom(const CMemoryInfo& other) {
    status = other.status;
}

// A source that never managed a reading leaves the record's size unset; no figure is shown then.
std::string CMemoryInfo::GetTotalPhysText() const {
    return status.length != 0 ? PhysText(status.totalPhys, 0) : std::string();
}

std::string CMemoryInfo::GetAvailPhysText() const {
    return status.length != 0 ? PhysText(status.availPhys, 2) : std::string();
}

}  // namespace tarnweld
