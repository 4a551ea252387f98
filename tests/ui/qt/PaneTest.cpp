/*
 * Drives the panes of a dialog built from WatchDlgTemplate through PaneWindow and compares the
 * results with the text read back or with the Qt widgets underneath. Control 1000 is the log, a
 * QPlainTextEdit of many lines, and 1001 a QLineEdit. Checks that depend on scrolling or layout
 * run inside WhileShown, while those on text alone use the dialog without showing it.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/WatchDlgTemplate.h"
#include "ui/qt/WindowTesting.h"

namespace tarnweld::ui {
namespace {

using fakes::ControlWidget;
using fakes::RunShown;
using fakes::ScriptedEvents;
using fakes::WindowBackend;

class PaneTest : public ::testing::Test {
protected:
    // Runs `body` while the dialog is shown, as the log scrolls and lays out only then.
    void WhileShown(const std::function<void(QDialog& frame)>& body) {
        ScriptedEvents events;
        RunShown(*dialog, events, body);
    }

    PaneWindow& Log() { return *dialog->Control(1000); }
    PaneWindow& Line() { return *dialog->Control(1001); }

    // Made anew for each test, so texts and line limits carry over within a test but not into the
    // next.
    std::unique_ptr<DialogWindow> dialog = WindowBackend().CreateDialogWindow(WatchDlgTemplate());
};

// What the main window does with every log line.
void AppendLog(PaneWindow& log, const std::string& line) {
    log.AppendText(line);
    log.LineScroll(log.LineFromChar(log.GetTextLength() - 1));
}

// Compares block numbers at the first and last pixel rows of the viewport with the newest line's.
// Without a limit, 200 finished lines make 201 blocks, the last one empty, so the newest line is
// block 199.
bool NewestLineVisible(const QPlainTextEdit& log) {
    const int newest = log.document()->blockCount() - 2;  // the last block follows a line feed
    const int top = log.cursorForPosition(QPoint(0, 0)).blockNumber();
    const int bottom = log.cursorForPosition(QPoint(0, log.viewport()->height() - 1)).blockNumber();
    return top <= newest && newest <= bottom;
}

TEST_F(PaneTest, NewestLogLineStaysVisibleWithAndWithoutALineLimit) {
    for (const std::size_t limit : {0U, 50U}) {
        SCOPED_TRACE(limit);
        WhileShown([&](QDialog& frame) {
            auto& log = *qobject_cast<QPlainTextEdit*>(ControlWidget(frame, 1000));
            // Both passes share one dialog, so the lines of the pass before have to go first.
            Log().SetText("");
            Log().LimitLines(limit);
            for (int line = 0; line < 200; ++line) {
                AppendLog(Log(), "12:00:00\thost\tsleep (" + std::to_string(line) + ")\n");
            }
            EXPECT_TRUE(NewestLineVisible(log));

            // Moves the view away from the end, so that the next check can pass only if the append
            // itself scrolls back down.
            log.verticalScrollBar()->setValue(0);  // the user reads old lines
            AppendLog(Log(), "12:00:02\thost\tsleep (200)\n");
            EXPECT_TRUE(NewestLineVisible(log));
            EXPECT_EQ(log.document()->lastBlock().previous().text(), "12:00:02\thost\tsleep (200)");
        });
    }
}

// Byte lengths and line numbers must agree with the text read back, however it was built.
TEST_F(PaneTest, LengthAndLineOfEveryCharacterAgreeWithTheText) {
    // The first text of each script is set and the others are appended. The second has characters
    // of two, three and four bytes, for which a count of Qt's UTF-16 units would differ from the
    // byte count.
    const std::vector<std::vector<std::string>> scripts = {
        {"", "one\n", "two\tcolumns\n"},
        {"caf\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x91\x81 tail\n", "unfinished"},
        {"\n\n", "\n", "x"},
        {"dos\r\nlines\r\n", "mac\rline\n"},
    };
    for (const auto& script : scripts) {
        for (const int id : {1000, 1001}) {
            PaneWindow& pane = *dialog->Control(id);
            pane.SetText(script.front());
            std::for_each(script.begin() + 1, script.end(),
                          [&](const std::string& text) { pane.AppendText(text); });
            const std::string text = pane.GetText();
            SCOPED_TRACE(::testing::Message() << id << " \"" << text << '"');
            ASSERT_EQ(pane.GetTextLength(), text.size());
            if (id == 1001) {
                continue;  // one line: nothing more to find
            }
            int line = 0;
            for (std::size_t index = 0; index < text.size(); ++index) {
                ASSERT_EQ(pane.LineFromChar(index), line) << "at " << index;
                line += text[index] == '\n' ? 1 : 0;
            }
            // The index just past the end is valid too and gives the last line.
            EXPECT_EQ(pane.LineFromChar(text.size()), line);
        }
    }
}

TEST_F(PaneTest, TextReadsBackAsWritten) {
    const std::string text = "caf\xc3\xa9\t\xe6\x97\xa5\n<b>not bold</b>\n";
    for (const int id : {1000, 1001}) {
        PaneWindow& pane = *dialog->Control(id);
        // Nine bytes end just after the three-byte character (5 + 1 + 3), so the cut splits no
        // character.
        pane.SetText(text.substr(0, 9));
        pane.AppendText(text.substr(9));
        EXPECT_EQ(pane.GetText(), text) << id;
    }
}

TEST_F(PaneTest, LogKeepsOnlyTheNewestLines) {
    Log().LimitLines(3);
    for (const char* line : {"1\n", "2\n", "3\n", "4\n", "5\n"}) {
        Log().AppendText(line);
    }
    EXPECT_EQ(Log().GetText(), "3\n4\n5\n");
    // A lower limit trims the text already there, without waiting for an append.
    Log().LimitLines(2);
    EXPECT_EQ(Log().GetText(), "4\n5\n");
    // An unfinished line counts towards the limit: "4\n5\n6" is three lines, so the 4 goes.
    Log().AppendText("6");
    EXPECT_EQ(Log().GetText(), "5\n6");
    Log().SetText("a\nb\nc\nd");
    EXPECT_EQ(Log().GetText(), "c\nd");
    EXPECT_EQ(Log().GetTextLength(), 3U);
    // Zero lifts the limit, so all five lines stay.
    Log().LimitLines(0);
    Log().AppendText("\ne\nf\ng\n");
    EXPECT_EQ(Log().GetText(), "c\nd\ne\nf\ng\n");
}

TEST_F(PaneTest, TabsLineUpTheLogColumns) {
    const std::vector<std::string> lines = {
        "12:34:56\tpc\tsleep (7)\t00:00:00\t00:00:00\n",
        "12:34:58\ta-much-longer-host-name\tx (1234567)\t00:00:02\t00:00:00\n",
        "12:35:00\tpc\tan-even-longer-program (1)\t00:00:00\t01:02:03\n",
    };
    WhileShown([&](QDialog& frame) {
        auto& log = *qobject_cast<QPlainTextEdit*>(ControlWidget(frame, 1000));
        Log().SetText(lines[0]);
        Log().AppendText(lines[1]);
        Log().AppendText(lines[2]);
        // Four tabs a line make five columns; the first starts at the margin and needs no check.
        for (int column = 1; column < 5; ++column) {
            SCOPED_TRACE(column);
            std::vector<int> starts;
            int widestEnd = 0;
            for (QTextBlock block = log.document()->firstBlock(); !block.text().isEmpty();
                 block = block.next()) {
                // Starting at -1 lets the first search begin at 0; each further one begins just
                // past the tab found before.
                int tab = -1;
                for (int seen = 0; seen < column; ++seen) {
                    tab = static_cast<int>(block.text().indexOf('\t', tab + 1));
                }
                QTextCursor cursor(block);
                cursor.setPosition(block.position() + tab);
                // The cursor in front of the tab marks where the previous column's text ends, and
                // the one behind it where this column starts.
                widestEnd = std::max(widestEnd, log.cursorRect(cursor).left());
                cursor.setPosition(block.position() + tab + 1);
                starts.push_back(log.cursorRect(cursor).left());
            }
            ASSERT_EQ(starts.size(), lines.size());
            EXPECT_EQ(std::count(starts.begin(), starts.end(), starts.front()), 3);
            EXPECT_GT(starts.front(), widestEnd);
        }
    });
}

TEST_F(PaneTest, ToolTipsShowTextNotMarkup) {
    const std::string note = "C: is /srv/<b>data</b> (ext4) & D: is /mnt\n  two";
    for (const int id : {1000, 1002}) {
        QWidget* widget = nullptr;
        WhileShown([&](QDialog& frame) { widget = ControlWidget(frame, id); });
        dialog->Control(id)->SetToolTip(note);
        QTextDocument shown;
        // Reads the tip as HTML, as Qt does with one that looks like rich text; tags, ampersand,
        // line feed and leading blanks must all come back as written.
        shown.setHtml(widget->toolTip());
        EXPECT_EQ(shown.toPlainText().toStdString(), note) << id;
        // An empty note must leave no tip at all, not markup around nothing.
        dialog->Control(id)->SetToolTip("");
        EXPECT_TRUE(widget->toolTip().isEmpty()) << id;
    }
}

TEST_F(PaneTest, StatusLineShowsItsStart) {
    WhileShown([&](QDialog& frame) {
        const auto& line = *qobject_cast<QLineEdit*>(ControlWidget(frame, 1001));
        Line().SetText(std::string(300, 'x'));
        // QLineEdit puts the cursor at the end of a newly set text and scrolls there, so a long
        // status would show its tail unless the cursor is moved back to 0.
        EXPECT_EQ(line.cursorPosition(), 0);
    });
}

}  // namespace
}  // namespace tarnweld::ui
