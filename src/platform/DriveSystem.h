#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnweld::platform {

// Codes as the drive-type query reports them.
enum class DriveType : std::uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// Result of the extended free-space query.
struct DiskFreeSpaceEx {
    std::uint64_t freeBytesAvailable = 0;  // to the caller, after quotas
    std::uint64_t totalBytes = 0;
    std::uint64_t totalFreeBytes = 0;
};

// Result of the basic free-space query, in 32-bit cluster units.
struct DiskFreeSpace {
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t freeClusters = 0;
    std::uint32_t totalClusters = 0;
};

struct VolumeInformation {
    std::string volumeName;  // empty when the volume has no label
    std::uint32_t serialNumber = 0;
    std::string fileSystemName;
};

// Logical drives "A:\" to "Z:\" and the queries made on them. Every query takes a root path
// such as "C:\". The system library is loaded once per enumeration; on a platform whose
// queries need no library, loading always succeeds.
class DriveSystem {
public:
    virtual ~DriveSystem() = default;

    virtual bool LoadSystemLibrary() = 0;
    // Whether the loaded library offers the extended free-space query.
    virtual bool FindDiskFreeSpaceEx() = 0;
    // Nonzero on success.
    virtual int FreeSystemLibrary() = 0;

    // Bit n is set when the drive with letter 'A' + n exists, bits 0 to 25.
    virtual std::uint32_t GetLogicalDrives() = 0;
    virtual DriveType GetDriveType(const std::string& rootPath) = 0;
    // Where the drive lives in the platform's own namespace (a mount point on Linux); the
    // root path itself where drive letters are native.
    virtual std::string GetMountPoint(const std::string& rootPath) = 0;

    virtual std::optional<DiskFreeSpaceEx> GetDiskFreeSpaceEx(const std::string& rootPath) = 0;
    virtual std::optional<DiskFreeSpace> GetDiskFreeSpace(const std::string& rootPath) = 0;
    virtual std::optional<VolumeInformation> GetVolumeInformation(const std::string& rootPath) = 0;
};

}  // namespace tarnweld::platform
