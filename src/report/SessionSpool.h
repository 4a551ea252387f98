#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "report/EntrySpool.h"
#include "report/Session.h"
#include "report/SessionBuilder.h"

namespace tarnweld::report {

// What a builder told its sink, kept in a spool, so that the process which merges several
// builders' sessions can tell it to its own sink.
class SessionSpoolWriter final : public SessionSink {
public:
    explicit SessionSpoolWriter(EntrySpool& into) : spool(into) {}

    void Begun(SessionId id, const Session& begun) override;
    void Foreseen(SessionId id, const std::optional<Session>& session) override;
    void Ended(SessionId id, const std::optional<Session>& session) override;
    void Settled(Seconds before) override;
    // False once the spool could not take what it was told.
    bool Good() const { return good; }

private:
    EntrySpool& spool;
    bool good = true;
};

// One builder's stretch of a spool, told again a moment at a time. Its sessions' ids are
// offset by a number of its own, so that several builders' ids stay apart.
class SessionSpoolCursor {
public:
    SessionSpoolCursor(const EntrySpool& spool, off_t offset, off_t end, SessionId idsFrom);

    // Tells sink what the builder told up to its next Settled, and gives that moment; nullopt
    // once all is told, or when the spool cannot be read (Failed).
    std::optional<Seconds> TellNext(SessionSink& sink);
    bool Failed() const { return damaged || stretch.Failed(); }

private:
    SpoolStretch stretch;
    SessionId idsFrom;
    bool damaged = false;
};

// Tells sink what several builders told, each builder's in its order, the builders taken in
// turn by how far each has settled, and settles sink as far as all of them have: as one builder
// of all their computers tells it, but for the order of sessions between two Settled. False
// when a spool cannot be read.
bool TellSettled(std::vector<SessionSpoolCursor>& builders, SessionSink& sink);

}  // namespace tarnweld::report
