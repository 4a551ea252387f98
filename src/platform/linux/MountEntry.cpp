/*
 * Reads a mountinfo file through libmount and copies each entry into a MountEntry that owns its
 * strings. ReadMountEntries walks the parsed table and hands each libmnt_fs to EntryOf, which asks
 * for the fields one by one. Those pointers belong to the table, which is released on return, so
 * nothing of them may be kept uncopied.
 */
#include "platform/linux/MountEntry.h"

#include <libmount/libmount.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace tarnweld::linux_platform {

namespace {

// Network file systems that libmount does not count as such.
constexpr std::array<std::string_view, 3> kExtraNetworkTypes = {"ceph", "davfs", "fuse.rclone"};

struct TableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IteratorDeleter {
    void operator()(libmnt_iter* iterator) const { mnt_free_iter(iterator); }
};

// Building a std::string from null is undefined, so a field the entry lacks becomes an empty
// string.
std::string TextOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

std::string OptionOf(libmnt_fs* fs, const char* name) {
    char* value = nullptr;
    std::size_t size = 0;
    if (mnt_fs_get_option(fs, name, &value, &size) != 0 || value == nullptr) {
        return {};
    }
    // The value points into the entry's option string and does not end at a null: for
    // "rw,subvol=/home,ssd" only the size, 5, limits it to "/home".
    return {value, size};
}

bool IsExtraNetworkType(std::string_view type) {
    return std::find(kExtraNetworkTypes.begin(), kExtraNetworkTypes.end(), type) !=
           kExtraNetworkTypes.end();
}

MountEntry EntryOf(libmnt_fs* fs) {
    MountEntry entry;
    entry.id = mnt_fs_get_id(fs);
    entry.parentId = mnt_fs_get_parent_id(fs);
    entry.target = TextOf(mnt_fs_get_target(fs));
    entry.source = TextOf(mnt_fs_get_source(fs));
    entry.fileSystemType = TextOf(mnt_fs_get_fstype(fs));
    entry.root = TextOf(mnt_fs_get_root(fs));
    entry.subvolume = OptionOf(fs, "subvol");
    entry.devno = mnt_fs_get_devno(fs);
    entry.pseudo = mnt_fs_is_pseudofs(fs) != 0;
    // The extra types are compared with the copied type name, so fileSystemType has to be set
    // first.
    entry.network = mnt_fs_is_netfs(fs) != 0 || IsExtraNetworkType(entry.fileSystemType);
    return entry;
}

}  // namespace

std::vector<MountEntry> ReadMountEntries(const std::string& mountInfoPath) {
    const std::unique_ptr<libmnt_table, TableDeleter> table(
        mnt_new_table_from_file(mountInfoPath.c_str()));
    const std::unique_ptr<libmnt_iter, IteratorDeleter> iterator(mnt_new_iter(MNT_ITER_FORWARD));
    std::vector<MountEntry> entries;
    if (!table || !iterator) {
        return entries;
    }
    libmnt_fs* fs = nullptr;
    // Both the end of the table and an error give a nonzero result and end the loop; entries read
    // until then are kept.
    while (mnt_table_next_fs(table.get(), iterator.get(), &fs) == 0) {
        entries.push_back(EntryOf(fs));
    }
    return entries;
}

}  // namespace tarnweld::linux_platform
