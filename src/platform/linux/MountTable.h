#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveSystem.h"

namespace tarnweld::linux_platform {

// A mounted volume that received a drive letter.
struct DriveMount {
    char letter = 0;
    platform::DriveType type = platform::DriveType::Fixed;
    std::string mountPoint;
    std::string source;  // device path, or server and share
    std::string fileSystemType;

    // A program answers for it (FUSE: ntfs-3g, exfat, sshfs; virtiofs), and may stop answering.
    bool IsServedByAProgram() const;
};

// The mounted volumes a person would call drives, lettered in the mount table's order: C: for
// "/", then D: to Z: for each further disk, partition, removable medium, optical disc, RAM
// disk or network share. Memory and pseudo file systems, read-only images, mounts of part of a
// file system, mounts hidden by others and further mounts of a volume that already has a
// letter get none.
class MountTable {
public:
    // sysRoot is where sysfs is mounted; it tells which block devices are removable.
    // rootDevice is the device number of "/", which tells what holds a root that is no mount
    // point (a chroot). None when the table cannot be read or lists nothing.
    static std::optional<MountTable> Read(const std::string& mountInfoPath,
                                          const std::string& sysRoot, dev_t rootDevice);

    std::uint32_t DriveMask() const;
    // Null when the letter is not in use.
    const DriveMount* Find(char letter) const;
    const std::vector<DriveMount>& Drives() const { return drives; }

private:
    std::vector<DriveMount> drives;
};

}  // namespace tarnweld::linux_platform
