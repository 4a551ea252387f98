#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProcessSource.h"

namespace tarnweld::fakes {

struct FakeProcess {
    std::string name;
    std::uint32_t pid = 0;
};

// Reports a fixed list of processes in order; can fail, after reporting the first few if asked.
class FakeProcessSource : public platform::ProcessSource {
public:
    bool UseProcessStatusApi() const override { return useProcessStatusApi; }
    bool LoadProcessLibraries() override {
        ++loadCalls;
        return loadSucceeds;
    }
    void ReleaseProcessLibraries() override { ++releaseCalls; }
    bool EnumerateProcesses(platform::ProcessVisitor& visitor) override {
        ++enumerateCalls;
        for (std::size_t index = 0; index < processes.size(); ++index) {
            if (failAfter && index == *failAfter) {
                return false;
            }
            if (!visitor.OnProcessFound(processes[index].name, processes[index].pid)) {
                return true;
            }
        }
        return !failAfter;
    }
    std::string_view CutName(std::string_view name) const override {
        return cutLength != 0 && name.size() > cutLength ? name.substr(0, cutLength)
                                                         : std::string_view{};
    }

    std::vector<FakeProcess> processes;
    // Fail the walk once this many processes have been reported.
    std::optional<std::size_t> failAfter;
    // Where nonzero, a longer name is also shown cut to this many bytes.
    std::size_t cutLength = 0;
    bool useProcessStatusApi = false;
    bool loadSucceeds = true;
    int loadCalls = 0;
    int releaseCalls = 0;
    int enumerateCalls = 0;

protected:
    // Letter case of ASCII only: other bytes stay as they are.
    void CaselessKeyBeyondAscii(std::string_view, std::string&) const override {}
};

}  // namespace tarnweld::fakes
