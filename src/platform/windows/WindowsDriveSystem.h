#pragma once

#include <chrono>
#include <map>
#include <string>

#include "platform/DriveSystem.h"
#include "platform/windows/BoundedCalls.h"
#include "platform/windows/Library.h"

namespace tarnweld::windows_platform {

// The system's own drive letters: GetLogicalDrives, GetDriveTypeA, the extended size query
// looked up in the kernel library for each drive and else GetDiskFreeSpaceA, and
// GetVolumeInformationA. A letter stands for itself, so it is its own mount point.
// Every query of a drive may wait on a server that never answers: each is given up after the
// wait, and the drive is not asked again until its stuck query has returned. The type is asked
// apart from the sizes and the label, and a drive whose type query does not answer keeps the
// type it last answered: a drive that hangs stays listed, with its sizes at "0".
class WindowsDriveSystem : public platform::DriveSystem {
public:
    explicit WindowsDriveSystem(std::chrono::milliseconds wait = std::chrono::seconds(1))
        : bounded(wait), boundedType(wait) {}

    bool LoadSystemLibrary() override;
    bool FindDiskFreeSpaceEx() override;
    int FreeSystemLibrary() override;

    std::uint32_t GetLogicalDrives() override;
    platform::DriveType GetDriveType(const std::string& rootPath) override;
    std::string GetMountPoint(const std::string& rootPath) override { return rootPath; }

    std::optional<platform::DiskFreeSpaceEx> GetDiskFreeSpaceEx(
        const std::string& rootPath) override;
    std::optional<platform::DiskFreeSpace> GetDiskFreeSpace(const std::string& rootPath) override;
    std::optional<platform::VolumeInformation> GetVolumeInformation(
        const std::string& rootPath) override;

private:
    Library kernel;
    Procedure diskFreeSpaceEx = nullptr;  // as found by the latest look-up
    BoundedCalls bounded;                 // sizes and label, one outstanding query a drive
    BoundedCalls boundedType;  // the type, apart: a hanging size query must not refuse it
    std::map<std::string, platform::DriveType> answeredTypes;
};

}  // namespace tarnweld::windows_platform
