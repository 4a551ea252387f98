/*
 * Checks that sessions written to the spool come back complete and in the order written. One test
 * compares the fields of a few unusual records; the other writes thousands and goes on writing
 * after a read. Reading back hands each record to a callback and does not use the records up, so a
 * later read starts again from the first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "report/Entry.h"
#include "report/RecordSpool.h"
#include "report/Session.h"

namespace tarnweld::report {
namespace {

TEST(RecordSpool, ReadsBackWhatItWroteInOrder) {
    RecordSpool<Session> spool;
    std::string error;
    std::vector<Session> read;
    const auto keep = [&](const Session& session) { read.push_back(session); };
    // An empty spool is no error: the read succeeds without calling back, which also leaves the
    // vector empty for the comparison below.
    ASSERT_TRUE(spool.ReadBack(keep, error)) << error;
    EXPECT_TRUE(read.empty());

    // Covers a missing user, a time before 1970, times too large for 32 bits, and a session that
    // starts and ends in the same second.
    const std::vector<Session> written = {
        {1, 2, 3, 4, 100, 200, SessionEnd::Stop},
        {5, 6, kNoName, 7, -1'000'000'000'000, 9'000'000'000'000, SessionEnd::Open},
        {8, 9, 10, 11, 300, 300, SessionEnd::Unknown},
    };
    for (const Session& session : written) {
        spool.Write(session);
    }
    ASSERT_TRUE(spool.ReadBack(keep, error)) << error;
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(std::tie(read[i].computer, read[i].program, read[i].user, read[i].pid,
                           read[i].start, read[i].end, read[i].ending),
                  std::tie(written[i].computer, written[i].program, written[i].user, written[i].pid,
                           written[i].start, written[i].end, written[i].ending));
    }
}

// Past what is held in memory: written to the file a batch at a time, some still held, and more
// written after reading back.
TEST(RecordSpool, ReadsBackManyBatchesInOrder) {
    RecordSpool<Session> spool;
    const auto write = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t pid = from; pid < to; ++pid) {
            // The times are derived from the pid, 42 giving 420 and 425, so a record put together
            // from two others shows up when read.
            spool.Write({pid % 7, pid % 3, pid, pid, pid * 10, pid * 10 + 5, SessionEnd::Stop});
        }
    };
    const auto readBack = [&] {
        std::vector<std::uint32_t> pids;
        std::string error;
        EXPECT_TRUE(spool.ReadBack(
            [&](const Session& session) {
                EXPECT_EQ(session.start, Seconds{session.pid} * 10);
                pids.push_back(session.pid);
            },
            error))
            << error;
        return pids;
    };
    write(0, 5000);
    std::vector<std::uint32_t> pids = readBack();
    ASSERT_EQ(pids.size(), 5000U);
    // These must land after the first 5,000 although a read came between; the next read returns
    // all 5,100, with each pid equal to its position.
    write(5000, 5100);
    pids = readBack();
    ASSERT_EQ(pids.size(), 5100U);
    for (std::uint32_t i = 0; i < pids.size(); ++i) {
        ASSERT_EQ(pids[i], i);
    }
}

}  // namespace
}  // namespace tarnweld::report
