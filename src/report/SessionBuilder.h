#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "report/Session.h"

namespace tarnweld::report {

// Pairs the starts and stops of each instance (computer, program, pid) into sessions, read in
// the journal's order, and hands each session that touches the window, cut to it, to the sink.
// A stop carries the run time, so a stop without its start still makes a whole session; a
// start without a stop stays open until Finish. An entry that comes again from the same origin
// counts once. Memory grows with the instances open, and with those stopped in the last hour
// of entries, where a copy of a stop may still come.
class SessionBuilder {
public:
    using Sink = std::function<void(const Session&)>;

    SessionBuilder(Window covered, Sink sessions);

    void Add(const Event& event);
    // The instances still open count up to the window's end.
    void Finish();

    std::size_t Duplicates() const { return duplicates; }
    std::size_t OpenInstances() const { return openInstances; }

private:
    struct Key {
        NameId computer;
        NameId program;
        std::uint32_t pid;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Instance {
        bool open = false;
        Seconds start = 0;
        Seconds lastTime = 0;
        EntryOrigin startOrigin;
        EntryOrigin stopOrigin;
    };

    void Start(const Key& key, const Event& event);
    void Stop(const Key& key, const Event& event);
    void Emit(const Key& key, Seconds start, Seconds end, bool open);
    void ForgetOldStops(Seconds now);

    Window window;
    Sink sink;
    std::unordered_map<Key, Instance, KeyHash> instances;
    std::size_t duplicates = 0;
    std::size_t openInstances = 0;
    std::size_t pruneAt = 1024;
};

}  // namespace tarnweld::report
