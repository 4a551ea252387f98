/*
 * Answers drive queries from a table that a test fills, keyed by the first character of the root
 * path. The per-drive queries share one lookup, and a letter without an entry gets a missing
 * drive's answer: no root directory, an empty mount point or no value. The library calls return
 * preset results, and loads and releases are counted so that a test can compare them.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveSystem.h"

namespace tarnweld::fakes {

// Drives described letter by letter. The mask is separate from the drives so that a test can
// have a letter in the mask that is never asked about.
class FakeDriveSystem : public platform::DriveSystem {
public:
    struct Drive {
        platform::DriveType type = platform::DriveType::Fixed;
        std::string mountPoint;
        // Holding a value means the query succeeds; set one of these three to nullopt to make just
        // that query fail for this drive.
        std::optional<platform::DiskFreeSpaceEx> spaceEx = platform::DiskFreeSpaceEx{};
        std::optional<platform::DiskFreeSpace> space = platform::DiskFreeSpace{};
        std::optional<platform::VolumeInformation> volume = platform::VolumeInformation{};
    };

    // Puts the drive into the mask as well.
    Drive& Add(char letter, platform::DriveType type) {
        // 'A' sets bit 0 and 'C' bit 2 (0x4). Letters must be uppercase: 'c' would shift by 34,
        // past the mask's 32 bits.
        mask |= std::uint32_t{1} << (letter - 'A');
        // Adding a letter again keeps its entry and changes only the type. The returned reference
        // stays valid while more drives are added, since map nodes do not move.
        Drive& drive = drives[letter];
        drive.type = type;
        return drive;
    }

    bool LoadSystemLibrary() override {
        // Counted before the outcome is decided, so failed loads are included.
        ++loads;
        return !loadFails;
    }
    bool FindDiskFreeSpaceEx() override { return hasSpaceEx; }
    int FreeSystemLibrary() override {
        ++releases;
        return freeResult;
    }

    std::uint32_t GetLogicalDrives() override { return mask; }
    platform::DriveType GetDriveType(const std::string& rootPath) override {
        typeQueries.push_back(rootPath);
        const Drive* drive = Find(rootPath);
        return drive != nullptr ? drive->type : platform::DriveType::NoRootDir;
    }
    std::string GetMountPoint(const std::string& rootPath) override {
        const Drive* drive = Find(rootPath);
        return drive != nullptr ? drive->mountPoint : std::string();
    }

    std::optional<platform::DiskFreeSpaceEx> GetDiskFreeSpaceEx(
        const std::string& rootPath) override {
        const Drive* drive = Find(rootPath);
        return drive != nullptr ? drive->spaceEx : std::nullopt;
    }
    std::optional<platform::DiskFreeSpace> GetDiskFreeSpace(const std::string& rootPath) override {
        const Drive* drive = Find(rootPath);
        return drive != nullptr ? drive->space : std::nullopt;
    }
    std::optional<platform::VolumeInformation> GetVolumeInformation(
        const std::string& rootPath) override {
        const Drive* drive = Find(rootPath);
        return drive != nullptr ? drive->volume : std::nullopt;
    }

    std::uint32_t mask = 0;
    std::map<char, Drive> drives;
    bool loadFails = false;
    bool hasSpaceEx = true;
    int freeResult = 1;

    int loads = 0;
    int releases = 0;
    std::vector<std::string> typeQueries;  // root paths, in the order asked

private:
    const Drive* Find(const std::string& rootPath) const {
        const auto drive = rootPath.empty() ? drives.end() : drives.find(rootPath[0]);
        return drive != drives.end() ? &drive->second : nullptr;
    }
};

}  // namespace tarnweld::fakes
