#include "ui/terminal/CellText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tarnweld::ui {
namespace {

class CellTextTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(CellTextTest, TabsExpandToEightColumnStops) {
    struct Case {
        std::string text;
        int columns;
    };
    for (const Case& c : {Case{"", 0},
                          {"\t", 8},
                          {"a\tb", 9},
                          {"abcdefgh\t", 16},
                          {"abcdefg\t", 8},
                          {"\xE6\x97\xA5\xE6\x9C\xAC", 4}}) {
        EXPECT_EQ(ColumnsOf(c.text), c.columns) << c.text;
    }
    // Log columns line up whatever the length of the field before the tab.
    EXPECT_EQ(CellLine("12:00:00\thost\tsleep (7)", 0, 40), L"12:00:00        host    sleep (7)");
    EXPECT_EQ(CellLine("12:00:00\tlonghost\tsleep (8)", 0, 48),
              L"12:00:00        longhost        sleep (8)");
}

// Stops of a pane's own columns; a tab beyond them, or past its stop, goes on to every eighth.
TEST_F(CellTextTest, TabsGoToTheGivenStopsFirst) {
    const TabStops stops{3, 7};
    EXPECT_EQ(CellLine("a\tbb\tc", 0, 20, stops), L"a  bb  c");
    EXPECT_EQ(CellLine("a\tb\tc\td", 0, 20, stops), L"a  b   c        d");
    EXPECT_EQ(CellLine("abcd\tx", 0, 20, stops), L"abcd    x");
    EXPECT_EQ(ColumnsOf("a\tbb\tc", stops), 8);
}

TEST_F(CellTextTest, LineIsCutToItsColumnsWithWideCharactersBlankedAtTheEdges) {
    struct Case {
        std::string text;
        int first;
        int columns;
        std::wstring cells;
    };
    const Case cases[] = {
        {"abcdef", 2, 3, L"cde"},
        {"abc", 0, 10, L"abc"},
        {"abc", 5, 3, L""},
        {"a\tb", 3, 3, L"   "},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 1, 2, L"  "},  // both halves cut
        {"\xE6\x97\xA5\xE6\x9C\xAC", 0, 3, L"\u65E5 "},
        {"e\xCC\x81x", 0, 1, L"e\u0301"},  // a combining mark stays with its letter
        {"\xCD\xB8", 0, 2, L"\uFFFD"},     // unassigned: nothing to show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellLine(c.text, c.first, c.columns), c.cells) << c.text;
    }
}

}  // namespace
}  // namespace tarnweld::ui
