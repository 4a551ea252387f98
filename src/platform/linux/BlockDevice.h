#pragma once

#include <string>

#include "platform/linux/MountEntry.h"

namespace tarnweld::linux_platform {

// What sysfs tells of the block device a mount's file system lives on.
struct BlockDevice {
    std::string name;  // the kernel's, as in /dev: sda1, sr0, loop3, zram0, mmcblk0p1
    // A medium that can be taken out: the disk is marked removable, or is an SD card, which the
    // kernel leaves unmarked.
    bool removable = false;

    // sysRoot is where sysfs is mounted. What cannot be read there is taken from the device
    // path, or left empty.
    static BlockDevice Of(const MountEntry& entry, const std::string& sysRoot);
};

}  // namespace tarnweld::linux_platform
