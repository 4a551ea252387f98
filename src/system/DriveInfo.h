#pragma once

#include <string>

namespace tarnweld {

// One accepted drive, as texts.
class DriveInfo {
public:
    DriveInfo() = default;
    // Starts empty and takes the texts through Assign.
    DriveInfo(const DriveInfo& other);
    DriveInfo& operator=(const DriveInfo& other);
    virtual ~DriveInfo() = default;

    virtual void Assign(const DriveInfo& other);

    std::string typeName = "Unknown";
    std::string rootPath;  // "C:\"
    std::string totalText;
    std::string freeText;
    std::string volumeName;
    std::string serialText;
    std::string fileSystemName;
    // What the letter stands for on this machine, e.g. "/" for C:.
    std::string mountPoint;
};

}  // namespace tarnweld
