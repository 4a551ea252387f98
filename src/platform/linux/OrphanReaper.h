#pragma once

#include <sys/types.h>

#include <functional>

namespace tarnweld::linux_platform {

// Process 1 of a pid namespace (a container's entry point) and a child subreaper become the
// parent of every process below them whose parent ended, and unless they reap those once they
// end, they stay zombies for good. The program's own children are left to their owners, which
// wait for each by its pid and would lose it to a reaper that took every child.
class OrphanReaper {
public:
    // Whether an ended child is one of the program's own; its owner reaps it if so.
    using OwnerReaps = std::function<bool(pid_t child)>;

    explicit OrphanReaper(OwnerReaps reapIfOwn);

    // Reaps the adopted processes that have ended; nothing where the program adopts none.
    void ReapEnded();

private:
    OwnerReaps ownerReaps;
    bool adopts;
};

}  // namespace tarnweld::linux_platform
