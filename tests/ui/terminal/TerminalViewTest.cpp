/*
 * Tests the dialog and message box layouts without a terminal: text and keys go into a DialogView,
 * which is drawn on a GridCanvas and compared row by row. The window has 26 rows of 80 columns,
 * with the frame outside, the focus mark in column 1 and pane text from column 2. The log takes
 * rows 1 to 19, the two status panes rows 21 and 22, and the spinner row 24.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "GridCanvas.h"
#include "MainTemplate.h"
#include "ui/terminal/DialogView.h"
#include "ui/terminal/MessageBoxView.h"

namespace tarnweld::ui {
namespace {

class TerminalViewTest : public testing::Test {
protected:
    // Character widths and the conversion of UTF-8 text depend on this locale; TearDown sets "C"
    // again for the tests that follow.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    GridCanvas Drawn() const {
        // The canvas takes the view's present grid, which SetScreenSize can make smaller than the
        // window.
        GridCanvas canvas(view.Grid().rows, view.Grid().cols);
        view.Draw(canvas);
        return canvas;
    }
    // Adds a line the way the main window does and brings the newest line into view.
    void AppendLog(const std::string& line) {
        PaneWindow& log = *view.Pane(1000);
        log.AppendText(line);
        // The last character is the line's own line feed, so minus one finds the newest line and
        // not the empty one after it.
        log.LineScroll(log.LineFromChar(log.GetTextLength() - 1));
    }
    static void Press(DialogView& view, KeyName name, int times = 1) {
        for (int i = 0; i < times; ++i) {
            view.HandleKey({name});
        }
    }
    static void Type(DialogView& view, char32_t character) {
        view.HandleKey({KeyName::Character, character});
    }

    DialogView view{MainTemplate()};
};

TEST_F(TerminalViewTest, DialogIsFramedWithItsCaptionAndPanesInTheirRows) {
    view.SetCaption("Tarnweld Refresh 2000 ms");
    view.Pane(1001)->SetText("CPU : 1x2394 MHz\tMEM 256 MB:118.36 MB");
    view.Pane(1002)->SetText("C:\\ (10 GB/20 GB)  ");
    view.Pane(1003)->SetText("|");
    const GridCanvas canvas = Drawn();
    EXPECT_EQ(canvas.Rows(), 26);
    EXPECT_EQ(canvas.Row(0).substr(0, 29), L"+- Tarnweld Refresh 2000 ms -");
    EXPECT_EQ(canvas.Row(0).back(), L'+');
    EXPECT_EQ(canvas.Row(25), L"+" + std::wstring(78, L'-') + L"+");
    // The text before the tab is 16 columns wide, so the tab goes on to column 24 and leaves eight
    // blanks.
    EXPECT_EQ(canvas.Row(21).substr(0, 43), L"| CPU : 1x2394 MHz        MEM 256 MB:118.36");
    EXPECT_EQ(canvas.Row(22).substr(2, 19), L"C:\\ (10 GB/20 GB)  ");
    EXPECT_EQ(canvas.Row(24).substr(0, 4), L"| | ");
    EXPECT_EQ(canvas.Row(1).substr(0, 2), L"|>") << "the log pane has the first focus";
}

TEST_F(TerminalViewTest, NewestLogLineStaysInViewAtTheBottomWithAScrollBar) {
    for (int i = 0; i < 40; ++i) {
        AppendLog("12:00:00\thost\tsleep (" + std::to_string(i) + ")\t00:00:00\n");
    }
    const GridCanvas canvas = Drawn();
    EXPECT_EQ(canvas.Row(19).substr(2, 40), L"12:00:00  host  sleep (39)  00:00:00    ");
    EXPECT_EQ(canvas.Row(1).substr(2, 26), L"12:00:00  host  sleep (21)");
    EXPECT_EQ(canvas.Row(19)[78], L'#');
    EXPECT_EQ(canvas.Row(1)[78], L'|');
    EXPECT_EQ(canvas.Row(20).substr(0, 3), L"|  ") << "nothing below the log pane";

    Press(view, KeyName::PageUp, 5);
    EXPECT_EQ(Drawn().Row(1).substr(2, 25), L"12:00:00  host  sleep (0)");
    EXPECT_EQ(Drawn().Row(1)[78], L'#');
    // Appending scrolls down again, even from the very top.
    AppendLog("12:00:01\thost\tsleep (40)\n");
    EXPECT_EQ(Drawn().Row(19).substr(2, 26), L"12:00:01  host  sleep (40)");
}

// As in the window, each column of the log is as wide as its widest cell seen, so that a long
// name pushes neither its own line out of step nor the last column out of the box; the status
// line keeps its stops. Sideways, the log scrolls with Left and Right.
TEST_F(TerminalViewTest, LogColumnsWidenToTheWidestCellSeen) {
    AppendLog("14:02:07\tbuild-host\tsleep (7)\t00:00:00\t00:00:00\n");
    EXPECT_EQ(Drawn().Row(1).substr(2, 51), L"14:02:07  build-host  sleep (7)  00:00:00  00:00:00");
    AppendLog("14:02:08\tbuild-host\th1-very-long-program-name (30507)\t00:00:00\t00:00:01\n");
    view.Pane(1001)->SetText("CPU : 1x2394 MHz\tMEM 256 MB:118.36 MB");
    const GridCanvas canvas = Drawn();
    // The longest name takes 33 columns, so "sleep (7)" with its 9 is followed by 24 blanks and
    // the gap of 2. The whole line is 75 columns wide and just fits the pane's 76.
    EXPECT_EQ(canvas.Row(1).substr(2, 76),
              L"14:02:07  build-host  sleep (7)                          00:00:00  00:00:00 ");
    EXPECT_EQ(canvas.Row(2).substr(2, 76),
              L"14:02:08  build-host  h1-very-long-program-name (30507)  00:00:00  00:00:01 ");
    EXPECT_EQ(canvas.Row(2)[79], L'|');
    EXPECT_EQ(canvas.Row(21).substr(2, 34), L"CPU : 1x2394 MHz        MEM 256 MB");

    // A cell of 84 columns is wider than the pane, which gives the log something to scroll
    // sideways.
    AppendLog("14:02:09\tbuild-host\t" + std::string(80, 'x') + " (1)\t00:00:00\t00:00:00\n");
    Press(view, KeyName::Right, 3);
    // Each Right moves by one column, so three presses hide "14:".
    EXPECT_EQ(Drawn().Row(1).substr(2, 7), L"02:07  ");
    Press(view, KeyName::Home);
    EXPECT_EQ(Drawn().Row(1).substr(2, 8), L"14:02:07");
}

// In a terminal smaller than the window the bottom border is out of sight: what is in sight
// gets a frame, whose bottom border says why the status lines are missing.
TEST_F(TerminalViewTest, ATerminalTooSmallIsSaidInTheBottomBorderOfWhatIsInSight) {
    const std::wstring said = L" the terminal is too small: 70x20 of the 80x26 the window needs ";
    view.SetCaption("Tarnweld Refresh 2000 ms");
    // Rows come first here, while the message gives columns first: 20 rows of 70 columns are shown
    // as 70x20.
    view.SetScreenSize(20, 70);
    GridCanvas canvas = Drawn();
    EXPECT_EQ(canvas.Row(0).substr(0, 29), L"+- Tarnweld Refresh 2000 ms -");
    EXPECT_EQ(canvas.Row(19).substr(0, 2 + said.size()), L"+-" + said);
    EXPECT_EQ(canvas.Row(19)[69], L'+');
    EXPECT_EQ(canvas.Row(5)[69], L'|') << "what is in sight has a frame of its own";
    view.SetScreenSize(30, 60);
    // Only the width is too small now, so the message stands in the window's own last row, cut to
    // 56 columns. The size starts at character 28 of the text.
    EXPECT_EQ(Drawn().Row(25).substr(2, 56),
              std::wstring(said.begin(), said.begin() + 56).replace(28, 5, L"60x30"));
    // Exactly the needed size is enough, and the message goes away.
    view.SetScreenSize(26, 80);
    EXPECT_EQ(Drawn().Row(25), L"+" + std::wstring(78, L'-') + L"+");
}

TEST_F(TerminalViewTest, OutsideTextIsDrawnWithItsControlsEscaped) {
    view.SetCaption("Tarnweld\x1b]0;pwned\x07");
    // The tabs still part the columns and the last line feed ends the line, but the carriage
    // return is escaped. The lone byte 0x9b is not valid UTF-8 and becomes U+FFFD.
    AppendLog("12:00:00\tHOST\x1b[2J\tevil\r\x9b (7)\n");
    view.Pane(1002)->SetText("C:\\ (1 GB/2 GB)\nD:\x7f");
    view.Pane(1000)->SetToolTip("tip\x1b[5m");
    const GridCanvas canvas = Drawn();
    EXPECT_EQ(canvas.Row(0).substr(2, 26), L" Tarnweld\\x1b]0;pwned\\x07 ");
    EXPECT_EQ(canvas.Row(1).substr(2, 36), L"12:00:00  HOST\\x1b[2J  evil\\x0d\uFFFD (7)");
    // In this pane a line feed is escaped like any other control, so the text stays on one row.
    EXPECT_EQ(canvas.Row(22).substr(2, 25), L"C:\\ (1 GB/2 GB)\\x0aD:\\x7f");
    EXPECT_EQ(canvas.Row(25).substr(2, 12), L" tip\\x1b[5m ");
}

TEST_F(TerminalViewTest, TabMovesTheFocusInTemplateOrderAndShowsItsToolTip) {
    view.Pane(1002)->SetToolTip("C: is /");
    Press(view, KeyName::Tab, 2);
    GridCanvas canvas = Drawn();
    EXPECT_EQ(canvas.Row(22)[1], L'>');
    EXPECT_EQ(canvas.Row(1)[1], L' ');
    EXPECT_EQ(canvas.Row(25).substr(2, 9), L" C: is / ");
    EXPECT_FALSE(view.Cursor().has_value()) << "no cursor in a read-only pane";
    // From pane 1002, three steps back pass 1001 and 1000 and wrap to 1003.
    Press(view, KeyName::BackTab, 3);
    EXPECT_EQ(Drawn().Row(24)[1], L'>') << "Shift-Tab wraps to the last pane";
    Press(view, KeyName::Tab);
    EXPECT_EQ(Drawn().Row(1)[1], L'>');
    EXPECT_EQ(view.HandleKey({KeyName::Enter}), DialogView::Command::Ok);
    EXPECT_EQ(view.HandleKey({KeyName::Escape}), DialogView::Command::Cancel);
}

TEST_F(TerminalViewTest, SpinnerPaneIsEditedAtItsCursor) {
    TerminalPane& spinner = *view.Pane(1003);
    spinner.SetText("|");
    Press(view, KeyName::BackTab);
    ASSERT_TRUE(view.Cursor().has_value());
    EXPECT_EQ(view.Cursor()->row, 24);
    EXPECT_EQ(view.Cursor()->col, 2);
    Press(view, KeyName::End);
    for (const char32_t c : U"abc\u00e9") {
        // The loop runs over the whole array of the literal, including its closing zero, which is
        // not a key.
        if (c != 0) {
            Type(view, c);
        }
    }
    EXPECT_EQ(spinner.GetText(), "|abc\xC3\xA9");
    // Five characters after the start at column 2 put the cursor in column 7, though the last one
    // takes two bytes.
    EXPECT_EQ(view.Cursor()->col, 7);
    Press(view, KeyName::Backspace);  // a whole character, not one byte
    Press(view, KeyName::Home);
    Press(view, KeyName::Delete);
    // The text is "abc" by now with the cursor at its start. 'x' makes it "xabc", Right steps over
    // the 'a' and Backspace removes it.
    Type(view, U'x');
    Press(view, KeyName::Right);
    Press(view, KeyName::Backspace);
    EXPECT_EQ(spinner.GetText(), "xbc");
    spinner.SetText("/");  // the next refresh writes a shorter text
    // The cursor keeps its place after the first character, which is now the end of the text.
    EXPECT_EQ(view.Cursor()->col, 3);
    Press(view, KeyName::Backspace);
    EXPECT_EQ(spinner.GetText(), "");
    // On an empty text both keys do nothing.
    Press(view, KeyName::Backspace);
    Press(view, KeyName::Delete);
    EXPECT_EQ(spinner.GetText(), "");
}

TEST_F(TerminalViewTest, LongEditKeepsTheCursorInView) {
    TerminalPane& spinner = *view.Pane(1003);
    Press(view, KeyName::BackTab);
    for (int i = 0; i < 100; ++i) {
        Type(view, U'0' + static_cast<char32_t>(i % 10));
    }
    // The pane has 76 columns and the cursor needs one after the last character, so the final 75
    // of the 100 are shown, from number 25 on.
    EXPECT_EQ(view.Cursor()->col, 2 + 75);
    std::wstring shown;
    for (int i = 25; i < 100; ++i) {
        shown += static_cast<wchar_t>(L'0' + i % 10);
    }
    EXPECT_EQ(Drawn().Row(24).substr(2, 76), shown + L" ");
    Press(view, KeyName::Home);
    EXPECT_EQ(view.Cursor()->col, 2);
    EXPECT_EQ(Drawn().Row(24).substr(2, 3), L"012");
    EXPECT_EQ(spinner.GetTextLength(), 100u);
}

TEST_F(TerminalViewTest, UsageBoxShowsCaptionLinesAndOk) {
    const std::string text = "Please use Tarnweld.exe like this:\nTarnweld.exe RefreshTime(ms)";
    const CellRect box = MessageBoxCells(text, "Parameters error");
    // The longest line has 34 characters; a frame and a blank on each side make 38. The 7 rows are
    // two of frame, two of text, the button and a blank row on each side of the text.
    EXPECT_EQ(box, (CellRect{0, 0, 7, 38}));
    GridCanvas canvas(box.rows, box.cols);
    DrawMessageBox(canvas, text, "Parameters error");
    EXPECT_EQ(canvas.Row(0), L"+- Parameters error " + std::wstring(17, L'-') + L"+");
    EXPECT_EQ(canvas.Row(1), L"|                                    |");
    EXPECT_EQ(canvas.Row(2), L"| Please use Tarnweld.exe like this: |");
    EXPECT_EQ(canvas.Row(3), L"| Tarnweld.exe RefreshTime(ms)       |");
    EXPECT_EQ(canvas.Row(5), L"|               [ OK ]               |");
    // The button is 6 columns wide, so in the middle of 38 it starts at column 16.
    EXPECT_EQ(canvas.Style(5, 16), CellStyle::Reverse);
    EXPECT_EQ(canvas.Row(6), L"+" + std::wstring(36, L'-') + L"+");
}

}  // namespace
}  // namespace tarnweld::ui
