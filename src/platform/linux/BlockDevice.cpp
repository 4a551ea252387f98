#include "platform/linux/BlockDevice.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/linux/SmallFile.h"

namespace tarnweld::linux_platform {

namespace {

// The device's directory in sysfs: by number where the file system has a real one, else by
// the name of its device node (btrfs reports an anonymous number).
std::string DeviceDir(const MountEntry& entry, const std::string& sysRoot) {
    if (major(entry.devno) != 0) {
        return sysRoot + "/dev/block/" + std::to_string(major(entry.devno)) + ":" +
               std::to_string(minor(entry.devno));
    }
    if (entry.HasDeviceSource()) {
        return sysRoot + "/class/block/" + entry.source.substr(entry.source.rfind('/') + 1);
    }
    return {};
}

// Both sysfs directories are links into the device tree, named as the kernel names the device.
std::string KernelName(const MountEntry& entry, const std::string& dir) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(dir, error);
    if (!error) {
        return target.filename().string();
    }
    return entry.HasDeviceSource() ? entry.source.substr(entry.source.rfind('/') + 1)
                                   : std::string();
}

// The first line of a small file, if it can be read.
std::string_view FirstLine(SmallFileReader& reader, const std::string& path) {
    const FileReading reading = reader.Read(AT_FDCWD, path.c_str());
    return reading.Failed() ? std::string_view() : reading.text.substr(0, reading.text.find('\n'));
}

// Partitions carry the marks of their disk, one level up.
bool IsRemovableMedium(const std::string& dir) {
    SmallFileReader reader(16);
    const bool isPartition = !reader.Read(AT_FDCWD, (dir + "/partition").c_str()).Failed();
    const std::string disk = isPartition ? dir + "/.." : dir;
    return FirstLine(reader, disk + "/removable") == "1" ||
           FirstLine(reader, disk + "/device/type") == "SD";
}

}  // namespace

BlockDevice BlockDevice::Of(const MountEntry& entry, const std::string& sysRoot) {
    const std::string dir = DeviceDir(entry, sysRoot);
    if (dir.empty()) {
        return {};
    }
    return {KernelName(entry, dir), IsRemovableMedium(dir)};
}

}  // namespace tarnweld::linux_platform
