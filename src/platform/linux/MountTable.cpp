#include "platform/linux/MountTable.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/linux/BlockDevice.h"
#include "platform/linux/MountEntry.h"
#include "platform/linux/MountVisibility.h"

namespace tarnweld::linux_platform {

namespace {

using platform::DriveType;

constexpr char kRootLetter = 'C';
constexpr char kLastLetter = 'Z';
constexpr const char* kRootPath = "/";

// File systems that only ever hold read-only images, such as snap packages.
constexpr std::array<std::string_view, 5> kImageTypes = {"squashfs", "erofs", "cramfs",
                                                         "fuse.squashfuse", "fuse.snapfuse"};
constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A bind mount shows the directory it took as its root; a btrfs subvolume shows its name.
bool MountsWholeFileSystem(const MountEntry& entry) {
    return entry.root == "/" || (!entry.subvolume.empty() && entry.root == entry.subvolume);
}

// A share of a server is a drive whatever part of the server's file system it shows.
bool IsDrive(const MountEntry& entry) {
    if (entry.pseudo || IsOneOf(entry.fileSystemType, kImageTypes)) {
        return false;
    }
    return entry.network || (entry.HasDeviceSource() && MountsWholeFileSystem(entry));
}

bool IsSameVolume(const MountEntry& a, const MountEntry& b) {
    if (a.source == b.source) {
        return true;
    }
    // Different exports of one server can share a device number; local devices cannot.
    return !a.network && !b.network && major(a.devno) != 0 && a.devno == b.devno;
}

// A device name of this stem followed by a number: "sr0" for "sr".
bool IsNumbered(std::string_view name, std::string_view stem) {
    return name.size() > stem.size() && name.starts_with(stem) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A disc in a drive, or an image of one mounted through a loop device.
bool IsOpticalDisc(const MountEntry& entry, const BlockDevice& device) {
    return IsOneOf(entry.fileSystemType, kOpticalTypes) &&
           (IsNumbered(device.name, "sr") || IsNumbered(device.name, "loop"));
}

// Compressed memory, or the kernel's plain RAM disks.
bool IsRamDisk(const BlockDevice& device) {
    return IsNumbered(device.name, "zram") || IsNumbered(device.name, "ram");
}

DriveType DriveTypeOf(const MountEntry& entry, const std::string& sysRoot) {
    if (entry.network) {
        return DriveType::Remote;
    }
    const BlockDevice device = BlockDevice::Of(entry, sysRoot);
    if (IsRamDisk(device)) {
        return DriveType::RamDisk;
    }
    if (IsOpticalDisc(entry, device)) {
        return DriveType::CdRom;
    }
    return device.removable ? DriveType::Removable : DriveType::Fixed;
}

DriveMount Lettered(char letter, const MountEntry& entry, const std::string& sysRoot) {
    return {letter, DriveTypeOf(entry, sysRoot), entry.target, entry.source, entry.fileSystemType};
}

// The mount at the root, or where the root is a directory of a file system (a chroot), another
// mount of that file system if one is listed.
const MountEntry* HoldingRoot(const std::vector<MountEntry>& entries,
                              const MountVisibility& visibility, dev_t rootDevice) {
    if (visibility.Root() != nullptr) {
        return visibility.Root();
    }
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [rootDevice](const auto& e) { return e.devno == rootDevice; });
    return same != entries.end() ? &*same : nullptr;
}

// C: is the root whatever holds it; sizes come from the root itself.
DriveMount RootDrive(const MountEntry* holding, const std::string& sysRoot) {
    if (holding == nullptr) {
        return {kRootLetter, DriveType::Fixed, kRootPath, {}, {}};
    }
    DriveMount drive = Lettered(kRootLetter, *holding, sysRoot);
    drive.mountPoint = kRootPath;
    return drive;
}

}  // namespace

bool DriveMount::IsServedByAProgram() const {
    return fileSystemType == "fuse" || fileSystemType == "fuseblk" ||
           fileSystemType.starts_with("fuse.") || fileSystemType == "virtiofs";
}

std::optional<MountTable> MountTable::Read(const std::string& mountInfoPath,
                                           const std::string& sysRoot, dev_t rootDevice) {
    const std::vector<MountEntry> entries = ReadMountEntries(mountInfoPath);
    if (entries.empty()) {
        return std::nullopt;
    }
    const MountVisibility visibility(entries);
    const MountEntry* const root = HoldingRoot(entries, visibility, rootDevice);
    MountTable table;
    table.drives.push_back(RootDrive(root, sysRoot));
    std::vector<const MountEntry*> lettered;
    if (root != nullptr) {
        lettered.push_back(root);
    }

    char next = kRootLetter + 1;
    for (const MountEntry& entry : entries) {
        if (next > kLastLetter) {
            break;
        }
        const bool hasLetter =
            std::any_of(lettered.begin(), lettered.end(),
                        [&entry](const MountEntry* other) { return IsSameVolume(entry, *other); });
        if (hasLetter || !visibility.IsVisible(entry) || !IsDrive(entry)) {
            continue;
        }
        lettered.push_back(&entry);
        table.drives.push_back(Lettered(next++, entry, sysRoot));
    }
    return table;
}

std::uint32_t MountTable::DriveMask() const {
    std::uint32_t mask = 0;
    for (const DriveMount& drive : drives) {
        mask |= std::uint32_t{1} << (drive.letter - 'A');
    }
    return mask;
}

const DriveMount* MountTable::Find(char letter) const {
    const auto drive = std::find_if(drives.begin(), drives.end(),
                                    [letter](const DriveMount& d) { return d.letter == letter; });
    return drive != drives.end() ? &*drive : nullptr;
}

}  // namespace tarnweld::linux_platform
