#pragma once

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/linux/MountEntry.h"

namespace tarnweld::linux_platform {

// Which mounts of a table a path of this process ends on. A mount sits on a directory of its
// parent, or on top of its parent in the same place; a path into that place goes on to the
// mount on top, so the one below and everything mounted on it are hidden. A mount on a
// directory above another mount point of the same parent hides that one alike. Paths start at
// the process's root without going on, though: the root is the lowest mount listed at "/", and
// whatever is mounted on top of it is out of reach.
class MountVisibility {
public:
    // The entries must outlive this object.
    explicit MountVisibility(const std::vector<MountEntry>& table);

    // Null where the root is no mount of the table, as in a chroot.
    const MountEntry* Root() const { return root; }
    bool IsVisible(const MountEntry& entry) const;

private:
    const MountEntry* ParentOf(const MountEntry& entry) const;
    bool IsCovered(const MountEntry& entry) const;
    bool IsBelowASibling(const MountEntry& entry) const;
    bool IsReachable(const MountEntry& entry) const;

    std::unordered_map<int, const MountEntry*> byId;
    std::unordered_set<int> covered;
    // Where mounts were made on each mount, by its id.
    std::unordered_map<int, std::unordered_set<std::string_view>> targetsOn;
    const MountEntry* root = nullptr;
};

}  // namespace tarnweld::linux_platform
