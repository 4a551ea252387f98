#include "platform/linux/MountVisibility.h"

namespace tarnweld::linux_platform {

namespace {

constexpr const char* kRootTarget = "/";

}  // namespace

MountVisibility::MountVisibility(const std::vector<MountEntry>& table) {
    for (const MountEntry& entry : table) {
        byId.try_emplace(entry.id, &entry);
        targetsOn[entry.parentId].insert(entry.target);
    }
    for (const MountEntry& entry : table) {
        const MountEntry* parent = ParentOf(entry);
        if (parent != nullptr && parent->target == entry.target) {
            covered.insert(parent->id);
        }
        if (root == nullptr && entry.target == kRootTarget &&
            (parent == nullptr || parent->target != kRootTarget)) {
            root = &entry;
        }
    }
}

bool MountVisibility::IsVisible(const MountEntry& entry) const {
    return IsReachable(entry) && !IsCovered(entry);
}

const MountEntry* MountVisibility::ParentOf(const MountEntry& entry) const {
    const auto parent = byId.find(entry.parentId);
    return parent != byId.end() && parent->second != &entry ? parent->second : nullptr;
}

bool MountVisibility::IsCovered(const MountEntry& entry) const {
    return &entry != root && covered.contains(entry.id);
}

// A mount made on a directory above another's mount point on the same parent hides it: made
// the other way round, the lower one would have had the upper one as its parent.
bool MountVisibility::IsBelowASibling(const MountEntry& entry) const {
    const auto& siblings = targetsOn.at(entry.parentId);
    const std::string_view target = entry.target;
    for (auto slash = target.rfind('/'); slash != 0 && slash != std::string_view::npos;
         slash = target.rfind('/', slash - 1)) {
        if (siblings.contains(target.substr(0, slash))) {
            return true;
        }
    }
    return false;
}

// Up the parents to the root, or to a mount whose parent is not listed: the root's own, or in
// a chroot the one holding the root. A table whose parents go round in a loop is no real one.
bool MountVisibility::IsReachable(const MountEntry& entry) const {
    const MountEntry* mount = &entry;
    for (std::size_t step = 0; step <= byId.size(); ++step) {
        if (mount == root) {
            return true;
        }
        if (mount->target == kRootTarget || IsBelowASibling(*mount)) {
            return false;
        }
        const MountEntry* parent = ParentOf(*mount);
        if (parent == nullptr) {
            return true;
        }
        if (parent->target != mount->target && IsCovered(*parent)) {
            return false;
        }
        mount = parent;
    }
    return false;
}

}  // namespace tarnweld::linux_platform
