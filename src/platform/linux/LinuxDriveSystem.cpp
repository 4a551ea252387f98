#include "platform/linux/LinuxDriveSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/linux/VolumeLabel.h"

namespace tarnweld::linux_platform {

namespace {

std::optional<char> LetterOf(const std::string& rootPath) {
    if (rootPath.size() < 2 || rootPath[0] < 'A' || rootPath[0] > 'Z' || rootPath[1] != ':') {
        return std::nullopt;
    }
    return rootPath[0];
}

std::uint32_t Saturated32(std::uint64_t value) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// The bounded queries' children are reaped by the queries, which wait for them by pid.
LinuxDriveSystem::LinuxDriveSystem(LinuxDrivePaths where)
    : paths(std::move(where)), orphans([this](pid_t child) {
          return boundedStatvfs.ReapIfOwn(child) || boundedStat.ReapIfOwn(child);
      }) {}

// The queries are system calls; what must be there for an inventory is the mount table, read
// once for the whole of it. Without one, the previous inventory stands. Each inventory also
// reaps the size queries given up before that have returned since, and what the program
// adopted.
bool LinuxDriveSystem::LoadSystemLibrary() {
    boundedStatvfs.ReapEnded();
    boundedStat.ReapEnded();
    orphans.ReapEnded();
    struct stat root {};
    const dev_t rootDevice = stat("/", &root) == 0 ? root.st_dev : 0;
    table = MountTable::Read(paths.mountInfo, paths.sysRoot, rootDevice);
    return table.has_value();
}

bool LinuxDriveSystem::FindDiskFreeSpaceEx() {
    return true;
}

int LinuxDriveSystem::FreeSystemLibrary() {
    return 1;
}

std::uint32_t LinuxDriveSystem::GetLogicalDrives() {
    return table ? table->DriveMask() : 0;
}

platform::DriveType LinuxDriveSystem::GetDriveType(const std::string& rootPath) {
    const DriveMount* drive = FindDrive(rootPath);
    return drive != nullptr ? drive->type : platform::DriveType::NoRootDir;
}

std::string LinuxDriveSystem::GetMountPoint(const std::string& rootPath) {
    const DriveMount* drive = FindDrive(rootPath);
    return drive != nullptr ? drive->mountPoint : std::string();
}

std::optional<platform::DiskFreeSpaceEx> LinuxDriveSystem::GetDiskFreeSpaceEx(
    const std::string& rootPath) {
    const auto figures = StatVolume(rootPath);
    if (!figures) {
        return std::nullopt;
    }
    const std::uint64_t fragment = figures->f_frsize;
    return platform::DiskFreeSpaceEx{.freeBytesAvailable = figures->f_bavail * fragment,
                                     .totalBytes = figures->f_blocks * fragment,
                                     .totalFreeBytes = figures->f_bfree * fragment};
}

// One fragment per cluster. The basic query counts in 32 bits: larger counts are capped.
std::optional<platform::DiskFreeSpace> LinuxDriveSystem::GetDiskFreeSpace(
    const std::string& rootPath) {
    const auto figures = StatVolume(rootPath);
    if (!figures) {
        return std::nullopt;
    }
    return platform::DiskFreeSpace{.sectorsPerCluster = 1,
                                   .bytesPerSector = Saturated32(figures->f_frsize),
                                   .freeClusters = Saturated32(figures->f_bfree),
                                   .totalClusters = Saturated32(figures->f_blocks)};
}

std::optional<platform::VolumeInformation> LinuxDriveSystem::GetVolumeInformation(
    const std::string& rootPath) {
    const DriveMount* drive = FindDrive(rootPath);
    const auto figures = StatVolume(rootPath);
    if (drive == nullptr || !figures) {
        return std::nullopt;
    }
    platform::VolumeInformation volume;
    if (drive->source.starts_with("/dev/")) {
        if (const auto device = StatSource(*drive)) {
            volume.volumeName = FindVolumeLabel(paths.labelDir, *device);
        }
    }
    volume.serialNumber = static_cast<std::uint32_t>(figures->f_fsid);
    volume.fileSystemName = drive->fileSystemType;
    return volume;
}

const DriveMount* LinuxDriveSystem::FindDrive(const std::string& rootPath) {
    const auto letter = LetterOf(rootPath);
    if (!letter) {
        return nullptr;
    }
    return table ? table->Find(*letter) : nullptr;
}

// The source of a mount that a program serves is the program's to choose: a FUSE server may
// name it /dev/../ followed by a path into its own file system, whose lookup it never answers.
std::optional<struct stat> LinuxDriveSystem::StatSource(const DriveMount& drive) {
    if (drive.type == platform::DriveType::Remote || drive.IsServedByAProgram()) {
        return boundedStat.Query(drive.source);
    }
    struct stat status {};
    if (stat(drive.source.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// A server that is gone, or a file system's program that stopped answering, can block statvfs
// for minutes or for good; the kernel's own file systems answer at once.
std::optional<struct statvfs> LinuxDriveSystem::StatVolume(const std::string& rootPath) {
    const DriveMount* drive = FindDrive(rootPath);
    if (drive == nullptr) {
        return std::nullopt;
    }
    if (drive->type == platform::DriveType::Remote || drive->IsServedByAProgram()) {
        return boundedStatvfs.Query(drive->mountPoint);
    }
    struct statvfs figures {};
    if (statvfs(drive->mountPoint.c_str(), &figures) != 0) {
        return std::nullopt;
    }
    return figures;
}

}  // namespace tarnweld::linux_platform
