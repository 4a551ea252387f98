#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tarnweld::testing {

// Takes every file descriptor the process may still open but a given number, for as long as it
// lives, as a leak elsewhere in the process or a full system table would.
class DescriptorExhaustion {
public:
    explicit DescriptorExhaustion(int leaveFree) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        // A low limit, so that filling it is quick.
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, kLimit);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            held_.push_back(fd);
        }
        for (int i = 0; i < leaveFree && !held_.empty(); ++i) {
            close(held_.back());
            held_.pop_back();
        }
    }
    DescriptorExhaustion(const DescriptorExhaustion&) = delete;
    DescriptorExhaustion& operator=(const DescriptorExhaustion&) = delete;
    ~DescriptorExhaustion() {
        for (const int fd : held_) {
            close(fd);
        }
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

    // False when the process had none to take in the first place.
    bool Holding() const { return !held_.empty(); }

private:
    static constexpr rlim_t kLimit = 1024;

    rlimit saved_{};
    std::vector<int> held_;
};

}  // namespace tarnweld::testing
