#pragma once

#include <sys/statvfs.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarnweld::linux_platform {

// statvfs with a bounded wait, for network file systems whose server may be gone. The call
// runs on a worker thread; when it has not returned in time the query fails, and while it
// stays stuck, further queries of the same path fail at once instead of piling up threads.
class BoundedStatvfs {
public:
    using StatFunction = std::function<int(const char*, struct statvfs*)>;

    explicit BoundedStatvfs(std::chrono::milliseconds timeout = std::chrono::seconds(1),
                            StatFunction stat = ::statvfs);

    std::optional<struct statvfs> Query(const std::string& path);

private:
    struct Call;

    std::chrono::milliseconds timeout;
    StatFunction stat;
    std::map<std::string, std::shared_ptr<Call>> stuck;
};

}  // namespace tarnweld::linux_platform
