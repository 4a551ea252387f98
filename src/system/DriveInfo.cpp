/*
 * Copy construction and assignment share Assign, so a field added to the record must be added
 * there too, or copies lose it.
 */
#include "system/DriveInfo.h"

namespace tarnweld {

DriveInfo::DriveInfo(const DriveInfo& other) : typeName() {
    // During construction this runs DriveInfo's own Assign, even when the object is of a derived
    // class.
    Assign(other);
}

DriveInfo& DriveInfo::operator=(const DriveInfo& other) {
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

void DriveInfo::Assign(const DriveInfo& other) {
    typeName = other.typeName;
    rootPath = other.rootPath;
    totalText = other.totalText;
    freeText = other.freeText;
    volumeName = other.volumeName;
    serialText = other.serialText;
    fileSystemName = other.fileSystemName;
    mountPoint = other.mountPoint;
}

}  // namespace tarnweld
