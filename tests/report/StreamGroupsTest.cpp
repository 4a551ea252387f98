/*
 * Each case gives StreamGroups a list of streams and compares the groups of stream indices it
 * returns. Streams belong together when they share a computer or a run, directly or through
 * others, or when both are marked as not used. Indices rise within a group, and groups stand in
 * the order of their first stream.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "report/StreamGroups.h"

namespace tarnweld::report {
namespace {

Id128 RunId(std::uint8_t last) {
    Id128 run{};
    // Ids differ in their last byte alone, so a comparison has to reach the end of the array.
    run.back() = last;
    return run;
}

TEST(StreamGroups, GroupsStreamsByWhatTiesThem) {
    using Groups = std::vector<std::vector<std::size_t>>;
    struct Case {
        std::string name;
        std::vector<StreamKeys> streams;
        Groups expected;
    };
    // In the chain, streams 0 and 2 share computer 2, streams 2 and 3 share 7, and streams 3 and 1
    // share 5, so 0 and 1 meet only through the others. In the last case stream 3 joins the groups
    // begun by 0 and 2.
    const std::vector<Case> cases = {
        {"nothing shared: each apart, in order", {{{0}, {}, false}, {{1}, {}, false}}, {{0}, {1}}},
        {"a computer in two sources",
         {{{0}, {}, false}, {{1}, {}, false}, {{0}, {}, false}},
         {{0, 2}, {1}}},
        {"a chain of computers ties the first to the last",
         {{{2}, {}, false}, {{5}, {}, false}, {{2, 7}, {}, false}, {{7, 5}, {}, false}},
         {{0, 1, 2, 3}}},
        {"one run on two computers",
         {{{0}, {RunId(1)}, false}, {{1}, {RunId(2)}, false}, {{3}, {RunId(1)}, false}},
         {{0, 2}, {1}}},
        {"entries not used, whatever their computers",
         {{{0}, {}, true}, {{1}, {}, false}, {{}, {}, true}},
         {{0, 2}, {1}}},
        {"a later stream ties two groups begun apart",
         {{{0}, {}, false}, {{1}, {}, false}, {{2}, {}, false}, {{2, 0}, {}, false}},
         {{0, 2, 3}, {1}}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(StreamGroups(test.streams), test.expected) << test.name;
    }
}

}  // namespace
}  // namespace tarnweld::report
