#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ProcessDetails.h"

namespace tarnweld::fakes {

// Details of the processes a test names; nothing known of the others. Keeps the pids asked for.
class FakeProcessDetails : public platform::ProcessDetailSource {
public:
    platform::ProcessDetails Details(std::uint32_t pid) override {
        asked.push_back(pid);
        const auto found = known.find(pid);
        return found != known.end() ? found->second : platform::ProcessDetails{};
    }

    std::map<std::uint32_t, platform::ProcessDetails> known;
    std::vector<std::uint32_t> asked;
};

}  // namespace tarnweld::fakes
