/*
 * These tests pin the text store behind a pane: appending, replacing, finding the line of a
 * character, limiting the number of lines and scrolling. Single cases fix the edges, a long run
 * checks that the newest lines survive the limit, and a random run compares the store with a plain
 * string after each step. Two line counts are kept apart throughout: LineCount leaves out the
 * empty line after a final line feed, while LineFromChar can still name it.
 */
#include "ui/PaneText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tarnweld::ui {
namespace {

TEST(PaneTextTest, LineFromCharCountsLineFeedsBeforeTheIndex) {
    PaneText text;
    text.Append("ab\ncd\n");
    text.Append("\nef");
    struct Case {
        std::size_t index;
        int line;
    };
    for (const Case c :
         {Case{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 3}, {9, 3}, {10, 3}, {1000, 3}}) {
        EXPECT_EQ(text.LineFromChar(c.index), c.line) << "index " << c.index;
    }
    EXPECT_EQ(text.LineCount(), 4);
    EXPECT_EQ(text.Line(0), "ab");
    EXPECT_EQ(text.Line(2), "");
    EXPECT_EQ(text.Line(3), "ef");
    EXPECT_EQ(text.Line(4), "");
}

TEST(PaneTextTest, FinalLineFeedOpensAnEmptyLineThatHoldsNoText) {
    PaneText text;
    text.Set("one\ntwo\n");
    EXPECT_EQ(text.LineFromChar(text.Length() - 1), 1);
    EXPECT_EQ(text.LineFromChar(text.Length()), 2);
    EXPECT_EQ(text.LineCount(), 2);
    text.Set("");
    EXPECT_EQ(text.LineCount(), 0);
    EXPECT_EQ(text.LineFromChar(0), 0);
}

TEST(PaneTextTest, LimitDropsTheOldestWholeLines) {
    PaneText text;
    text.Set("1\n2\n3\n4");
    text.LimitLines(2);
    EXPECT_EQ(text.Get(), "3\n4");
    text.Append("5\n");  // completes the open line: still two lines
    EXPECT_EQ(text.Get(), "3\n45\n");
    text.Append("6\n7");
    EXPECT_EQ(text.Get(), "6\n7");
    EXPECT_EQ(text.LineFromChar(2), 1);
    // Zero lifts the limit, so the next append may leave three lines.
    text.LimitLines(0);
    text.Append("\n8\n");
    EXPECT_EQ(text.Get(), "6\n7\n8\n");
}

TEST(PaneTextTest, VeryLongLogKeepsItsNewestLinesWithinTheBound) {
    // The argument is the number of lines in view, which the last check subtracts from the line
    // count.
    PaneText text(19);
    text.LimitLines(10'000);
    std::string expected;
    constexpr int kLines = 250'000;
    for (int i = 0; i < kLines; ++i) {
        const std::string line = "12:00:00\thost\tsleep (" + std::to_string(i) + ")\n";
        text.Append(line);
        // Only the last 10,000 lines are collected, from number 240,000 on, since the limit must
        // have dropped the rest.
        if (i >= kLines - 10'000) {
            expected += line;
        }
        text.LineScroll(text.LineFromChar(text.Length() - 1));
    }
    EXPECT_EQ(text.LineCount(), 10'000);
    EXPECT_EQ(text.Get(), expected);
    EXPECT_EQ(text.Line(9'999), "12:00:00\thost\tsleep (249999)");
    EXPECT_EQ(text.TopLine(), 10'000 - 19);
}

// Every operation against a plain string that is rewritten in full, as a text control would.
TEST(PaneTextTest, MatchesAPlainStringModel) {
    // The fixed seed makes each run take the same steps, so a failing step number can be
    // reproduced.
    auto random = [engine = std::mt19937(7)]() mutable {
        return static_cast<std::uint32_t>(engine());
    };
    PaneText text;
    std::string model;
    std::size_t limit = 0;
    const auto lineCount = [](const std::string& s) {
        const auto feeds = std::count(s.begin(), s.end(), '\n');
        // An unfinished last line counts as a line: "a\nb" has one feed but two lines, and "a\n"
        // has one of each.
        return static_cast<std::size_t>(feeds) + (!s.empty() && s.back() != '\n' ? 1 : 0);
    };
    const auto trim = [&] {
        while (limit != 0 && lineCount(model) > limit) {
            // The limit is at least 1 here, so the model holds two lines or more and a line feed
            // is sure to be found.
            model.erase(0, model.find('\n') + 1);
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned action = random() % 20;
        if (action == 0) {
            limit = random() % 6;
            text.LimitLines(limit);
            trim();
        } else {
            std::string piece(random() % 7, 'x');
            for (char& c : piece) {
                // A third of the characters are line feeds, so short and empty lines and feeds at
                // the seams between pieces come up often.
                c = "ab\n"[random() % 3];
            }
            if (action == 1) {
                text.Set(piece);
                model = piece;
            } else {
                text.Append(piece);
                model += piece;
            }
            trim();
        }
        ASSERT_EQ(text.Get(), model) << "step " << step;
        ASSERT_EQ(text.Length(), model.size());
        ASSERT_EQ(static_cast<std::size_t>(text.LineCount()), lineCount(model));
        int line = 0;
        // Runs one past the last character, so the position after a final line feed is compared
        // too.
        for (std::size_t i = 0; i <= model.size(); ++i) {
            ASSERT_EQ(text.LineFromChar(i), line) << "step " << step << " index " << i;
            line += i < model.size() && model[i] == '\n' ? 1 : 0;
        }
    }
}

TEST(PaneTextTest, ScrollKeepsTheNewestLineInViewAndStaysInRange) {
    PaneText text(3);
    for (int i = 0; i < 10; ++i) {
        text.Append(std::to_string(i) + "\n");
        text.LineScroll(text.LineFromChar(text.Length() - 1));
        const int newest = text.LineCount() - 1;
        EXPECT_GE(newest, text.TopLine());
        EXPECT_LT(newest, text.TopLine() + text.VisibleLines());
    }
    EXPECT_EQ(text.TopLine(), 7);
    text.LineScroll(-100);
    EXPECT_EQ(text.TopLine(), 0);
    text.LineScroll(1 << 30);
    EXPECT_EQ(text.TopLine(), 7);

    text.LimitLines(5);  // five lines left, the view moves with the lines it showed
    EXPECT_EQ(text.TopLine(), 2);
    EXPECT_EQ(text.Line(text.TopLine()), "7");

    text.Set("a\nb\nc\nd\ne\n");
    EXPECT_EQ(text.TopLine(), 0);
}

}  // namespace
}  // namespace tarnweld::ui
