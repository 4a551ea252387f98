#include "report/SessionBuilder.h"

#include <algorithm>
#include <utility>

namespace tarnweld::report {
namespace {

// A copy of an entry comes soon after the entry itself: the upload service sends its last
// entry again when it restarts.
constexpr Seconds kCopyHorizon = 3600;

}  // namespace

std::size_t SessionBuilder::KeyHash::operator()(const Key& key) const {
    std::uint64_t value = (std::uint64_t{key.computer} << 32) ^ key.program;
    value = value * 0x9E3779B97F4A7C15ULL ^ key.pid;
    return std::hash<std::uint64_t>{}(value * 0x9E3779B97F4A7C15ULL);
}

SessionBuilder::SessionBuilder(Window covered, Sink sessions)
    : window(covered), sink(std::move(sessions)) {}

void SessionBuilder::Add(const Event& event) {
    const Key key{event.computer, event.program, event.pid};
    if (event.isStart) {
        Start(key, event);
    } else {
        Stop(key, event);
    }
    if (instances.size() >= pruneAt) {
        ForgetOldStops(event.time);
    }
}

void SessionBuilder::Start(const Key& key, const Event& event) {
    Instance& instance = instances[key];
    if (instance.open || instance.startOrigin == event.origin) {
        // The same start again, or the monitor started anew while the instance ran on: it is
        // one instance, from its first start.
        if (instance.startOrigin == event.origin) {
            ++duplicates;
        }
        return;
    }
    instance = {true, event.time, event.time, event.origin, {}};
    ++openInstances;
}

void SessionBuilder::Stop(const Key& key, const Event& event) {
    Instance& instance = instances[key];
    if (!instance.open && instance.stopOrigin == event.origin) {
        ++duplicates;
        return;
    }
    if (instance.open) {
        Emit(key, instance.start, instance.start + event.runSeconds, false);
        --openInstances;
    } else {
        Emit(key, event.time - event.runSeconds, event.time, false);
    }
    instance.open = false;
    instance.lastTime = event.time;
    instance.stopOrigin = event.origin;
}

void SessionBuilder::Emit(const Key& key, Seconds start, Seconds end, bool open) {
    if (start >= window.until || end < window.since) {
        return;
    }
    sink({key.computer, key.program, key.pid, std::max(start, window.since),
          std::min(end, window.until), open});
}

void SessionBuilder::ForgetOldStops(Seconds now) {
    std::erase_if(instances, [now](const auto& entry) {
        return !entry.second.open && entry.second.lastTime < now - kCopyHorizon;
    });
    pruneAt = std::max<std::size_t>(1024, instances.size() * 2);
}

void SessionBuilder::Finish() {
    for (const auto& [key, instance] : instances) {
        if (instance.open) {
            Emit(key, instance.start, window.until, true);
        }
    }
    instances.clear();
    openInstances = 0;
}

}  // namespace tarnweld::report
