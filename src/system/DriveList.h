#pragma once

#include <vector>

#include "platform/DriveSystem.h"
#include "system/DriveInfo.h"
#include "system/DriveKindFlags.h"

namespace tarnweld {

// The logical drives of the selected kinds, in ascending letter order.
class CDriveList {
public:
    // Takes a first inventory with the given flags.
    CDriveList(platform::DriveSystem& driveSystem, const DriveKindFlags& flags);
    virtual ~CDriveList() = default;

    // Nonzero when the inventory was rebuilt; 0 when the system library could not be loaded,
    // in which case the previous records stay.
    virtual int Enumerate(const DriveKindFlags& flags);
    // Fills the volume label, serial number and file-system name of one record.
    virtual void ReadVolumeInfo(DriveInfo& info);
    // Part of the class's interface; the program itself never copies one.
    virtual void CopyFrom(const CDriveList& other);

    std::vector<DriveInfo> drives;

private:
    void ReadSizes(DriveInfo& info);

    platform::DriveSystem& system;
};

}  // namespace tarnweld
