/*
 * Session events are written to a spool through SessionSpoolWriter, read back through one
 * SessionSpoolCursor for each builder's byte range, and replayed by TellSettled into a Recorder,
 * whose list is compared whole and in order. A cursor takes the spool, where its range starts and
 * stops, and a number added to its ids. The spool has to be flushed before the cursors are told,
 * and the range ends come from Written() at the moment a builder is done.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/EntrySpool.h"
#include "report/SessionSpool.h"

namespace tarnweld::report {
namespace {

// What a sink was told, in order.
struct Told {
    char what;  // b(egun), f(oreseen), e(nded), s(ettled)
    SessionId id = 0;
    std::optional<Session> session;
    Seconds settled = 0;
    // Compares all four members, so a settled moment in a session event, or a session in a
    // settling, would fail the test too.
    bool operator==(const Told&) const = default;
};

class Recorder final : public SessionSink {
public:
    // The session is copied into the record, which is read long after the call is over.
    void Begun(SessionId id, const Session& begun) override { told.push_back({'b', id, begun}); }
    void Foreseen(SessionId id, const std::optional<Session>& session) override {
        told.push_back({'f', id, session});
    }
    void Ended(SessionId id, const std::optional<Session>& session) override {
        told.push_back({'e', id, session});
    }
    void Settled(Seconds before) override { told.push_back({'s', 0, std::nullopt, before}); }

    std::vector<Told> told;
};

Session At(Seconds start, Seconds end, NameId user = kNoName) {
    return {1, 2, user, 7, start, end, SessionEnd::Stop};
}

EntrySpool Spool() {
    std::string error;
    auto spool = EntrySpool::Create(error);
    EXPECT_TRUE(spool) << error;
    return std::move(*spool);
}

TEST(SessionSpool, TellsWhatEachBuilderToldWithItsOwnIds) {
    EntrySpool spool = Spool();
    SessionSpoolWriter writer(spool);
    // Both moments lie far outside 32 bits and the start is negative, so a narrowed or unsigned
    // field would not come back equal.
    const Session open{3, 4, 5, 6, -1'000'000'000'000, 9'000'000'000'000, SessionEnd::Open};
    writer.Begun(1, open);
    writer.Foreseen(1, std::nullopt);
    writer.Ended(1, open);
    writer.Ended(2, std::nullopt);
    ASSERT_TRUE(writer.Good() && spool.Flush());
    std::vector<SessionSpoolCursor> builders;
    builders.emplace_back(spool, 0, spool.Written(), SessionId{1} << 40);
    Recorder sink;
    ASSERT_TRUE(TellSettled(builders, sink));
    // The writer's id 1 is told as 2^40 + 1 and its id 2 as 2^40 + 2, which keeps builders that
    // both count from 1 apart.
    const SessionId first = (SessionId{1} << 40) + 1;
    EXPECT_EQ(sink.told, (std::vector<Told>{{'b', first, open},
                                            {'f', first, std::nullopt},
                                            {'e', first, open},
                                            {'e', first + 1, std::nullopt}}));
}

// The sink is settled only as far as every builder has, and in steps of a quarter of an hour
// at least, each builder's sessions after the moments settled before them.
TEST(SessionSpool, SettlesAsFarAsAllBuildersHave) {
    EntrySpool spool = Spool();
    SessionSpoolWriter writer(spool);
    writer.Ended(1, At(100, 200));
    writer.Settled(100);
    writer.Ended(2, At(1000, 1100));
    writer.Settled(2000);
    // Taken between the two builders' records: it is the end of the first range and the start of
    // the second.
    const off_t between = spool.Written();
    writer.Settled(50);
    writer.Ended(3, At(60, 3000));
    writer.Settled(3000);
    ASSERT_TRUE(writer.Good() && spool.Flush());
    std::vector<SessionSpoolCursor> builders;
    builders.emplace_back(spool, 0, between, 0);
    builders.emplace_back(spool, between, spool.Written(), SessionId{1} << 40);
    Recorder sink;
    ASSERT_TRUE(TellSettled(builders, sink));
    const SessionId other = SessionId{1} << 40;
    // The first settling is 50, the lesser of 100 and 50. The first builder's 100 is not told,
    // being only 50 seconds on and short of 900; 2000 and 3000 are 1950 and 1000 seconds further.
    EXPECT_EQ(sink.told, (std::vector<Told>{{'e', 1, At(100, 200)},
                                            {'s', 0, std::nullopt, 50},
                                            {'e', other + 3, At(60, 3000)},
                                            {'e', 2, At(1000, 1100)},
                                            {'s', 0, std::nullopt, 2000},
                                            {'s', 0, std::nullopt, 3000}}));
}

TEST(SessionSpool, ARecordCutShortIsAFailure) {
    EntrySpool spool = Spool();
    SessionSpoolWriter writer(spool);
    writer.Ended(1, At(100, 200));
    writer.Ended(2, At(100, 200));
    ASSERT_TRUE(writer.Good() && spool.Flush());
    std::vector<SessionSpoolCursor> builders;
    // The range stops one byte before the end of the second record, so the first is still told and
    // the reading then fails.
    builders.emplace_back(spool, 0, spool.Written() - 1, 0);
    Recorder sink;
    EXPECT_FALSE(TellSettled(builders, sink));
    EXPECT_EQ(sink.told.size(), 1U);
}

}  // namespace
}  // namespace tarnweld::report
