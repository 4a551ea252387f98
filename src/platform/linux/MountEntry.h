#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarnweld::linux_platform {

// One line of the mount table as the kernel lists it.
struct MountEntry {
    int id = 0;
    int parentId = 0;  // the mount it is mounted on
    std::string target;
    std::string source;
    std::string fileSystemType;
    std::string root;       // the directory of the file system that is mounted
    std::string subvolume;  // btrfs names its subvolumes as the root
    dev_t devno = 0;
    bool pseudo = false;
    bool network = false;

    // Local file systems name their device node.
    bool HasDeviceSource() const { return source.starts_with("/dev/"); }
};

// Every entry of a mountinfo file, in its order; none when it cannot be read.
std::vector<MountEntry> ReadMountEntries(const std::string& mountInfoPath);

}  // namespace tarnweld::linux_platform
