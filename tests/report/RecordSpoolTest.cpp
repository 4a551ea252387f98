#include <gtest/gtest.h>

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
    ASSERT_TRUE(spool.ReadBack(keep, error)) << error;
    EXPECT_TRUE(read.empty());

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

}  // namespace
}  // namespace tarnweld::report
