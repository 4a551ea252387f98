#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarnweld::linux_platform {

// statvfs with a bounded wait, for network file systems whose server may be gone. The call is
// made by a child process: when it has not answered in time the query fails, and the child,
// stuck in the kernel, cannot keep the program from ending as a stuck thread would. While it
// stays stuck, further queries of the same path fail at once instead of piling up children.
// The child holds none of the program's descriptors, so that one stuck for good keeps no pipe
// or terminal of the program open, and a stop signal ends it.
class BoundedStatvfs {
public:
    // Called in the child, so it may do only what is safe after fork, with none of the
    // program's descriptors open.
    using StatFunction = std::function<int(const char*, struct statvfs*)>;

    explicit BoundedStatvfs(std::chrono::milliseconds wait = std::chrono::seconds(1),
                            StatFunction function = ::statvfs);
    ~BoundedStatvfs();
    BoundedStatvfs(const BoundedStatvfs&) = delete;
    BoundedStatvfs& operator=(const BoundedStatvfs&) = delete;

    std::optional<struct statvfs> Query(const std::string& path);
    // Reaps the stuck children that have ended since, as each query does first: a path may be
    // asked only once, and its child must not stay a zombie for the program's life.
    void ReapEnded();
    // Whether child is one of the given-up queries; if so, it is reaped when it has ended.
    bool ReapIfOwn(pid_t child);

private:
    std::chrono::milliseconds timeout;
    StatFunction stat;
    std::map<std::string, pid_t> stuck;
};

}  // namespace tarnweld::linux_platform
