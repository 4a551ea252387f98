#include "platform/linux/MountTable.h"

#include <fcntl.h>
#include <libmount/libmount.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string_view>

#include "platform/linux/SmallFile.h"

namespace tarnweld::linux_platform {

namespace {

using platform::DriveType;

constexpr char kRootLetter = 'C';
constexpr char kLastLetter = 'Z';

// File systems that only ever hold read-only images, such as snap packages.
constexpr std::array<std::string_view, 5> kImageTypes = {"squashfs", "erofs", "cramfs",
                                                         "fuse.squashfuse", "fuse.snapfuse"};
// Network file systems that libmount does not count as such.
constexpr std::array<std::string_view, 3> kExtraNetworkTypes = {"ceph", "davfs", "fuse.rclone"};
constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};

struct MountEntry {
    std::string target;
    std::string source;
    std::string fileSystemType;
    std::string root;       // the directory of the file system that is mounted
    std::string subvolume;  // btrfs names its subvolumes as the root
    dev_t devno = 0;
    bool pseudo = false;
    bool network = false;
};

struct TableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IteratorDeleter {
    void operator()(libmnt_iter* iterator) const { mnt_free_iter(iterator); }
};

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string TextOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

std::string OptionOf(libmnt_fs* fs, const char* name) {
    char* value = nullptr;
    std::size_t size = 0;
    if (mnt_fs_get_option(fs, name, &value, &size) != 0 || value == nullptr) {
        return {};
    }
    return {value, size};
}

MountEntry EntryOf(libmnt_fs* fs) {
    MountEntry entry;
    entry.target = TextOf(mnt_fs_get_target(fs));
    entry.source = TextOf(mnt_fs_get_source(fs));
    entry.fileSystemType = TextOf(mnt_fs_get_fstype(fs));
    entry.root = TextOf(mnt_fs_get_root(fs));
    entry.subvolume = OptionOf(fs, "subvol");
    entry.devno = mnt_fs_get_devno(fs);
    entry.pseudo = mnt_fs_is_pseudofs(fs) != 0;
    entry.network = mnt_fs_is_netfs(fs) != 0 || IsOneOf(entry.fileSystemType, kExtraNetworkTypes);
    return entry;
}

std::vector<MountEntry> ReadEntries(const std::string& mountInfoPath) {
    const std::unique_ptr<libmnt_table, TableDeleter> table(
        mnt_new_table_from_file(mountInfoPath.c_str()));
    const std::unique_ptr<libmnt_iter, IteratorDeleter> iterator(mnt_new_iter(MNT_ITER_FORWARD));
    std::vector<MountEntry> entries;
    if (!table || !iterator) {
        return entries;
    }
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iterator.get(), &fs) == 0) {
        entries.push_back(EntryOf(fs));
    }
    return entries;
}

bool IsDevicePath(const std::string& source) {
    return source.starts_with("/dev/");
}

std::string_view DeviceName(std::string_view source) {
    return source.substr(source.rfind('/') + 1);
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
    return entry.network || (IsDevicePath(entry.source) && MountsWholeFileSystem(entry));
}

bool IsSameVolume(const MountEntry& a, const MountEntry& b) {
    if (a.source == b.source) {
        return true;
    }
    // Different exports of one server can share a device number; local devices cannot.
    return !a.network && !b.network && major(a.devno) != 0 && a.devno == b.devno;
}

bool IsOpticalDevice(const MountEntry& entry) {
    const std::string_view name = DeviceName(entry.source);
    return IsDevicePath(entry.source) && name.size() > 2 && name.starts_with("sr") &&
           std::all_of(name.begin() + 2, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The device's directory in sysfs: by number where the file system has a real one, else by
// the name of its device node (btrfs reports an anonymous number).
std::string SysfsDeviceDir(const MountEntry& entry, const std::string& sysRoot) {
    if (major(entry.devno) != 0) {
        return sysRoot + "/dev/block/" + std::to_string(major(entry.devno)) + ":" +
               std::to_string(minor(entry.devno));
    }
    if (IsDevicePath(entry.source)) {
        return sysRoot + "/class/block/" + std::string(DeviceName(entry.source));
    }
    return {};
}

// Partitions carry the flag of their disk, one level up.
bool IsRemovableDevice(const MountEntry& entry, const std::string& sysRoot) {
    const std::string dir = SysfsDeviceDir(entry, sysRoot);
    if (dir.empty()) {
        return false;
    }
    SmallFileReader reader(16);
    const bool isPartition = !reader.Read(AT_FDCWD, (dir + "/partition").c_str()).Failed();
    const FileReading removable =
        reader.Read(AT_FDCWD, (dir + (isPartition ? "/../removable" : "/removable")).c_str());
    return !removable.Failed() && removable.text.starts_with('1');
}

DriveType DriveTypeOf(const MountEntry& entry, const std::string& sysRoot) {
    if (entry.network) {
        return DriveType::Remote;
    }
    if (IsOneOf(entry.fileSystemType, kOpticalTypes) && IsOpticalDevice(entry)) {
        return DriveType::CdRom;
    }
    if (IsRemovableDevice(entry, sysRoot)) {
        return DriveType::Removable;
    }
    return DriveType::Fixed;
}

DriveMount Lettered(char letter, const MountEntry& entry, const std::string& sysRoot) {
    return {letter, DriveTypeOf(entry, sysRoot), entry.target, entry.source, entry.fileSystemType};
}

}  // namespace

std::optional<MountTable> MountTable::Read(const std::string& mountInfoPath,
                                           const std::string& sysRoot) {
    const std::vector<MountEntry> entries = ReadEntries(mountInfoPath);
    const auto root = std::find_if(entries.begin(), entries.end(),
                                   [](const MountEntry& entry) { return entry.target == "/"; });
    if (root == entries.end()) {
        return std::nullopt;
    }
    MountTable table;
    std::vector<const MountEntry*> lettered = {&*root};
    table.drives.push_back(Lettered(kRootLetter, *root, sysRoot));

    char next = kRootLetter + 1;
    for (const MountEntry& entry : entries) {
        if (next > kLastLetter) {
            break;
        }
        const bool hasLetter =
            std::any_of(lettered.begin(), lettered.end(),
                        [&entry](const MountEntry* other) { return IsSameVolume(entry, *other); });
        if (hasLetter || !IsDrive(entry)) {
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
