#include "platform/linux/OrphanReaper.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace tarnweld::linux_platform {

namespace {

bool AdoptsOrphans() {
    int subreaper = 0;
    return getpid() == 1 || (prctl(PR_GET_CHILD_SUBREAPER, &subreaper) == 0 && subreaper != 0);
}

// A child that has ended, left as it is; 0 when none has.
pid_t EndedChild() {
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return 0;
    }
    return info.si_pid;
}

}  // namespace

OrphanReaper::OrphanReaper(OwnerReaps reapIfOwn)
    : ownerReaps(std::move(reapIfOwn)), adopts(AdoptsOrphans()) {}

// Each ended child is looked at without reaping it, so that an owner's child stays its owner's
// to reap. A child that is still there after its turn would be seen again and again: the rest
// wait for the next time.
void OrphanReaper::ReapEnded() {
    if (!adopts) {
        return;
    }
    pid_t previous = 0;
    for (pid_t child = EndedChild(); child > 0 && child != previous; child = EndedChild()) {
        if (!ownerReaps(child)) {
            waitpid(child, nullptr, WNOHANG);
        }
        previous = child;
    }
}

}  // namespace tarnweld::linux_platform
