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
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        // A low limit, so that filling it is quick.
        lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, kLimit);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            held.push_back(fd);
        }
        for (int i = 0; i < leaveFree && !held.empty(); ++i) {
            close(held.back());
            held.pop_back();
        }
    }
    DescriptorExhaustion(const DescriptorExhaustion&) = delete;
    DescriptorExhaustion& operator=(const DescriptorExhaustion&) = delete;
    ~DescriptorExhaustion() {
        for (const int fd : held) {
            close(fd);
        }
        setrlimit(RLIMIT_NOFILE, &saved);
    }

    // False when the process had none to take in the first place.
    bool Holding() const { return !held.empty(); }

private:
    static constexpr rlim_t kLimit = 1024;

    rlimit saved{};
    std::vector<int> held;
};

}  // namespace tarnweld::testing
