/*
 * Builds the drive records from the system's bit mask of drive letters. Construction runs
 * Enumerate, which walks the letters upward, drops those whose type the flags do not select and
 * completes a record for each drive that is left. The root path is set first because the type,
 * mount point, size and volume queries all take it. These queries run between LoadSystemLibrary
 * and FreeSystemLibrary.
 */
#include "system/DriveList.h"

#include <cstdint>
#include <string>

#include "system/FormatByteCount.h"

namespace tarnweld {

namespace {

using platform::DriveType;

constexpr int kFirstLetterIndex = 0;
constexpr int kFirstFixedLetterIndex = 2;
constexpr int kLastLetterIndex = 25;
constexpr int kSizeDecimals = 2;

std::string RootPathOf(int index) {
    return std::string(1, static_cast<char>('A' + index)) + ":\\";
}

// Each type is tested against its own bit alone. A type outside these four is refused even when
// every bit is set, so Enumerate never reaches the default of TypeNameOf.
bool IsAccepted(DriveType type, DriveKindFlags flags) {
    switch (type) {
        case DriveType::CdRom:
            return (flags & DriveKindCdRom) != 0;
        case DriveType::Fixed:
            return (flags & DriveKindFixed) != 0;
        case DriveType::Remote:
            return (flags & DriveKindNetwork) != 0;
        case DriveType::Removable:
            return (flags & DriveKindRemovable) != 0;
        default:
            return false;
    }
}

std::string TypeNameOf(DriveType type) {
    switch (type) {
        case DriveType::Removable:
            return "Removable drive";
        case DriveType::Fixed:
            return "Fixed drive";
        case DriveType::Remote:
            return "Network drive";
        case DriveType::CdRom:
            return "CD-ROM drive";
        default:
            return "Unknown";
    }
}

std::string SizeText(std::uint64_t bytes) {
    return FormatByteCount(static_cast<std::int64_t>(bytes), kSizeDecimals);
}

}  // namespace

CDriveList::CDriveList(platform::DriveSystem& driveSystem, const DriveKindFlags& flags)
    : system(driveSystem) {
    Enumerate(flags);
}

int CDriveList::Enumerate(const DriveKindFlags& flags) {
    if (!system.LoadSystemLibrary()) {
        return 0;
    }
    const std::uint32_t mask = system.GetLogicalDrives();
    drives.clear();

    // With flags 1 the scan begins at index 2, so A: and B: are not even queried; with flags 5 it
    // begins at index 0.
    const int first =
        (flags & DriveKindRemovable) != 0 ? kFirstLetterIndex : kFirstFixedLetterIndex;
    for (int index = first; index <= kLastLetterIndex; ++index) {
        // Bit 0 stands for A:, so a mask of 0x0C lets only indexes 2 and 3 through, C: and D:.
        if ((mask & (std::uint32_t{1} << index)) == 0) {
            continue;
        }
        DriveInfo info;
        info.rootPath = RootPathOf(index);
        const DriveType type = system.GetDriveType(info.rootPath);
        if (!IsAccepted(type, flags)) {
            continue;
        }
        info.typeName = TypeNameOf(type);
        info.mountPoint = system.GetMountPoint(info.rootPath);
        ReadSizes(info);
        ReadVolumeInfo(info);
        drives.push_back(info);
    }
    return system.FreeSystemLibrary();
}

void CDriveList::ReadSizes(DriveInfo& info) {
    // A failed GetDiskFreeSpaceEx gives a bare "0" and does not fall back to the cluster figures;
    // those serve only where the function was not found.
    if (system.FindDiskFreeSpaceEx()) {
        if (const auto space = system.GetDiskFreeSpaceEx(info.rootPath)) {
            info.totalText = SizeText(space->totalBytes);
            info.freeText = SizeText(space->totalFreeBytes);
        } else {
            info.totalText = "0";
            info.freeText = "0";
        }
        return;
    }
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    if (const auto space = system.GetDiskFreeSpace(info.rootPath)) {
        // The product is 64-bit from its first factor on: 8 sectors of 512 bytes make 4096, and
        // 2,000,000 such clusters make 8,192,000,000 bytes, more than 32 bits hold.
        const std::uint64_t clusterBytes =
            std::uint64_t{space->sectorsPerCluster} * space->bytesPerSector;
        totalBytes = space->totalClusters * clusterBytes;
        freeBytes = space->freeClusters * clusterBytes;
    }
    // If the query failed, both counts are still 0 and read "0.00 bytes" here.
    info.totalText = SizeText(totalBytes);
    info.freeText = SizeText(freeBytes);
}

void CDriveList::ReadVolumeInfo(DriveInfo& info) {
    // A failed query does not drop the drive: its record takes the fields of a default
    // VolumeInformation instead.
    const platform::VolumeInformation volume =
        system.GetVolumeInformation(info.rootPath).value_or(platform::VolumeInformation{});
    info.serialText = std::to_string(volume.serialNumber);
    info.volumeName = volume.volumeName;
    info.fileSystemName = volume.fileSystemName;
}

void CDriveList::CopyFrom(const CDriveList& other) {
    // Only the records are taken over; the reference to the drive system stays this object's own.
    if (&other != this) {
        drives = other.drives;
    }
}

}  // namespace tarnweld
