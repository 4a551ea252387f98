#pragma once

#include <optional>
#include <string>

#include "platform/DriveSystem.h"
#include "platform/linux/BoundedQuery.h"
#include "platform/linux/MountTable.h"
#include "platform/linux/OrphanReaper.h"

namespace tarnweld::linux_platform {

struct LinuxDrivePaths {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysRoot = "/sys";
    std::string labelDir = "/dev/disk/by-label";
};

// Drive letters handed out over the mount table. The table is read once per drive mask, and
// the type, size and volume queries that follow answer from that reading.
class LinuxDriveSystem : public platform::DriveSystem {
public:
    explicit LinuxDriveSystem(LinuxDrivePaths paths = {});

    bool LoadSystemLibrary() override;
    bool FindDiskFreeSpaceEx() override;
    int FreeSystemLibrary() override;

    std::uint32_t GetLogicalDrives() override;
    platform::DriveType GetDriveType(const std::string& rootPath) override;
    std::string GetMountPoint(const std::string& rootPath) override;

    std::optional<platform::DiskFreeSpaceEx> GetDiskFreeSpaceEx(
        const std::string& rootPath) override;
    std::optional<platform::DiskFreeSpace> GetDiskFreeSpace(const std::string& rootPath) override;
    std::optional<platform::VolumeInformation> GetVolumeInformation(
        const std::string& rootPath) override;

private:
    const DriveMount* FindDrive(const std::string& rootPath);
    std::optional<struct statvfs> StatVolume(const std::string& rootPath);
    std::optional<struct stat> StatSource(const DriveMount& drive);

    LinuxDrivePaths paths;
    std::optional<MountTable> table;
    BoundedStatvfs boundedStatvfs;
    BoundedStat boundedStat;
    OrphanReaper orphans;
};

}  // namespace tarnweld::linux_platform
