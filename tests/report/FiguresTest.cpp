#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "report/Entry.h"
#include "report/Figures.h"

namespace tarnweld::report {
namespace {

struct Span {
    Seconds start;
    Seconds end;
    NameId computer;
    NameId user;
};

// The spans swept in time order, each moment's begins before its ends.
Figures Of(const std::vector<Span>& spans, bool byUser = false) {
    FiguresAccumulator figures(byUser);
    std::vector<std::tuple<Seconds, bool, std::size_t>> moments;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        figures.Count(spans[i].start, spans[i].end, false);
        moments.emplace_back(spans[i].start, false, i);
        moments.emplace_back(spans[i].end, true, i);
    }
    std::sort(moments.begin(), moments.end());
    for (const auto& [at, isEnd, i] : moments) {
        if (isEnd) {
            figures.End(at, spans[i].computer, spans[i].user);
        } else {
            figures.Begin(at, spans[i].computer, spans[i].user);
        }
    }
    return figures.Result();
}

TEST(Figures, TimeInUseIsTheUnionOnEachComputer) {
    // Two overlapping and one touching on computer 1; computer 2 beside them.
    const Figures figures = Of({{0, 10, 1, 7}, {5, 20, 1, 7}, {20, 30, 1, 8}, {0, 4, 2, 7}});
    EXPECT_EQ(figures.runTime, 10 + 15 + 10 + 4);
    EXPECT_EQ(figures.inUse, 30 + 4);
    // Grouped by user, computer 1's users are apart: user 7 has 0-20, user 8 20-30.
    EXPECT_EQ(Of({{0, 10, 1, 7}, {5, 20, 1, 7}, {20, 30, 1, 8}, {0, 4, 2, 7}}, true).inUse,
              20 + 10 + 4);
}

TEST(Figures, PeaksCountDistinctComputersAndUsers) {
    // Nine processes of one user on one computer: one computer, one user.
    std::vector<Span> browser;
    for (NameId i = 0; i < 9; ++i) {
        browser.push_back({100 + i % 3, 112, 1, 7});
    }
    Figures figures = Of(browser);
    EXPECT_EQ(figures.instances.count, 9U);
    EXPECT_EQ(figures.instances.at, 102);
    EXPECT_EQ(figures.computers.count, 1U);
    EXPECT_EQ(figures.users.count, 1U);
    EXPECT_EQ(figures.inUse, 12);

    // One user on two computers is one user; unknown owners are one user per computer. A
    // session that ends in the second another starts ran beside it.
    figures = Of({{0, 60, 1, 7}, {10, 60, 2, 7}, {60, 70, 3, kNoName}, {65, 80, 4, kNoName}});
    EXPECT_EQ(figures.computers.count, 3U);
    EXPECT_EQ(figures.computers.at, 60);
    EXPECT_EQ(figures.users.count, 2U);  // user 7 and computer 3's unknown, then two unknowns
    EXPECT_EQ(figures.users.at, 60);
    EXPECT_EQ(Of({{0, 50, 1, 7}, {10, 60, 2, 7}}).users.count, 1U);
}

}  // namespace
}  // namespace tarnweld::report
