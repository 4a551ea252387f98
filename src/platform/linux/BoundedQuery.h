#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarnweld::linux_platform {

// A query of a path with a bounded wait, for network file systems whose server may be gone and
// file systems whose program may stop answering. The call is made by a child process: when it
// has not answered in time the query fails, and the child, stuck in the kernel, cannot keep
// the program from ending as a stuck thread would. While it stays stuck, further queries of the
// same path fail at once instead of piling up children. The child holds none of the program's
// descriptors, so that one stuck for good keeps no pipe or terminal of the program open, and a
// stop signal ends it.
template <typename Figures>
class BoundedQuery {
public:
    // Called in the child, so it may do only what is safe after fork, with none of the
    // program's descriptors open.
    using QueryFunction = std::function<int(const char*, Figures*)>;

    BoundedQuery(std::chrono::milliseconds wait, QueryFunction function);
    ~BoundedQuery();
    BoundedQuery(const BoundedQuery&) = delete;
    BoundedQuery& operator=(const BoundedQuery&) = delete;

    std::optional<Figures> Query(const std::string& path);
    // Reaps the stuck children that have ended since, as each query does first: a path may be
    // asked only once, and its child must not stay a zombie for the program's life.
    void ReapEnded();
    // Whether child is one of the given-up queries; if so, it is reaped when it has ended.
    bool ReapIfOwn(pid_t child);

private:
    std::chrono::milliseconds timeout;
    QueryFunction query;
    std::map<std::string, pid_t> stuck;
};

// A file system's sizes.
class BoundedStatvfs : public BoundedQuery<struct statvfs> {
public:
    using StatFunction = QueryFunction;
    explicit BoundedStatvfs(std::chrono::milliseconds wait = std::chrono::seconds(1),
                            StatFunction function = ::statvfs)
        : BoundedQuery(wait, std::move(function)) {}
};

// A file's status, links followed: a path may lead through a file system that a program serves.
class BoundedStat : public BoundedQuery<struct stat> {
public:
    explicit BoundedStat(std::chrono::milliseconds wait = std::chrono::seconds(1))
        : BoundedQuery(
              wait, [](const char* path, struct stat* status) { return ::stat(path, status); }) {}
};

}  // namespace tarnweld::linux_platform
