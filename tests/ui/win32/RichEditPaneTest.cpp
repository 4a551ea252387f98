/*
 * Checks RichEditPane against real rich-edit controls of two kinds, each test running once per
 * kind. The fixture loads the control's library, creates a visible window and wraps it in a pane.
 * Tests write through the pane, then compare what the pane reports, in UTF-8 bytes and line feeds,
 * with what the control itself answers to window messages. A mistake in translating between the
 * two ways of counting therefore shows up as a wrong line, a wrong text or a newest line out of
 * view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/win32/RichEditPane.h"

#include <windows.h>

#include <richedit.h>

namespace tarnweld::ui {
namespace {

// A log pane of each kind of rich-edit control: 1.0 counts a line break as the window text
// does, the later ones count one character where the window text has two.
struct ControlKind {
    const wchar_t* library;
    const wchar_t* windowClass;
};
const ControlKind kKinds[] = {{L"RICHED32.DLL", L"RICHEDIT"}, {L"RICHED20.DLL", L"RichEdit20W"}};

class RichEditPaneTest : public ::testing::TestWithParam<ControlKind> {
protected:
    RichEditPaneTest()
        : library(LoadLibraryW(GetParam().library)),
          control(CreateWindowExW(0, GetParam().windowClass, L"",
                                  WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE |
                                      ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                                  0, 0, 460, 230, nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr)),
          pane(std::make_unique<RichEditPane>(control, nullptr)) {}
    ~RichEditPaneTest() override {
        // Undone in the reverse of the order of creation: the pane refers to the control, and the
        // control's window procedure lives in the library, so the library goes last.
        pane.reset();
        DestroyWindow(control);
        FreeLibrary(library);
    }

    // As the main window appends a log line.
    void AppendLog(const std::string& line) {
        pane->AppendText(line);
        // The last character is the line feed that ends the new line, so its offset gives that
        // line and not the empty one after it.
        pane->LineScroll(pane->LineFromChar(pane->GetTextLength() - 1));
    }

    // The control's own text, its line breaks as line feeds.
    std::wstring ShownText() const {
        // One more than the length, because GetWindowTextW counts the terminating null in the
        // buffer size; the resize then cuts the text to what was copied.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        std::erase(text, L'\r');
        return text;
    }

    // Asks the control where the line's first character is drawn. The line counts as in view when
    // at least 8 pixels below that point still fit: in a client area 200 high, a top of 192 passes
    // and 193 fails.
    bool InView(int line) const {
        const auto start = SendMessageW(control, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        POINTL at{};
        SendMessageW(control, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), start);
        RECT client{};
        GetClientRect(control, &client);
        const LONG lineHeight = 8;
        return at.y >= 0 && at.y + lineHeight <= client.bottom;
    }

    // Members are initialised in this order: the library registers the window class that the
    // control needs, and the pane needs the control.
    HMODULE library;
    HWND control;
    std::unique_ptr<RichEditPane> pane;
};

TEST_P(RichEditPaneTest, AppendLogKeepsTheNewestLineInViewAsTheLogGrows) {
    ASSERT_NE(control, nullptr);
    for (int lines = 1; lines <= 45; ++lines) {
        SCOPED_TRACE(lines);
        // The accented letter is two bytes in UTF-8 but one character in the control, so an offset
        // passed on unconverted would drift by one more with each line.
        AppendLog("14:02:07\tVM\tw\xc3\xa9rk.exe (" + std::to_string(lines) + ")\t00:00:00\n");
        EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), lines - 1);
        EXPECT_TRUE(InView(lines - 1));
    }
    EXPECT_GT(SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the pane scrolled";
}

// A rich edit takes 32,767 characters until its limit is raised; a log goes far beyond.
TEST_P(RichEditPaneTest, ALogBeyondTheControlsFirstLimitGrowsWithItsNewestLineInView) {
    pane->LimitLines(10'000);
    std::string lines;
    for (int line = 1; line <= 100; ++line) {
        lines += "14:02:07\tDESKTOP-1A2B3C4\tSearchProtocolHost.exe (" + std::to_string(line) +
                 ")\t00:00:00\t00:00:00\n";
    }
    for (int batch = 0; batch < 6; ++batch) {
        AppendLog(lines);
    }
    // Makes sure the test goes past the first limit: a batch is 7,092 characters, so six are
    // 42,552.
    ASSERT_GT(lines.size() * 6, 32'767U);
    EXPECT_EQ(ShownText().size(), lines.size() * 6) << "the control refused text";
    EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), 599);
    EXPECT_TRUE(InView(599));
    // The first line with its break counted as two characters: 69 + 2 = 71, so the limit must be
    // at least 710,000.
    const auto longest = static_cast<LRESULT>(lines.find('\n') + 2);
    EXPECT_GE(SendMessageW(control, EM_GETLIMITTEXT, 0, 0), 10'000 * longest)
        << "room for as many of the longest lines as the pane keeps";
}

TEST_P(RichEditPaneTest, TextIsUtf8InsideWithLineFeedsWhateverTheControlKeeps) {
    const std::string text = "a\xc3\xa9\xe2\x9c\x93\xd0\xb6\xf0\x9f\x98\x80\n";
    pane->SetText(text);
    pane->AppendText("b\n");
    EXPECT_EQ(pane->GetText(), text + "b\n");
    EXPECT_EQ(pane->GetTextLength(), text.size() + 2);
    EXPECT_EQ(pane->LineFromChar(text.size() - 1), 0);
    EXPECT_EQ(pane->LineFromChar(text.size()), 1);
    wchar_t shown[64] = {};
    GetWindowTextW(control, shown, 64);
    // Six UTF-16 units: four single ones and the surrogate pair of the last character.
    EXPECT_EQ(std::wstring(shown).substr(0, 6), L"a\u00e9\u2713\u0436\U0001F600");
}

TEST_P(RichEditPaneTest, OldLinesGoFromTheControlAsFromTheText) {
    pane->LimitLines(3);
    for (int line = 1; line <= 5; ++line) {
        AppendLog("line " + std::to_string(line) + "\n");
    }
    EXPECT_EQ(pane->GetText(), "line 3\nline 4\nline 5\n");
    // Three lines kept, plus the empty one after the last line break.
    EXPECT_EQ(SendMessageW(control, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), 2);
}

TEST_P(RichEditPaneTest, HeldLinesReachTheControlInOnePieceWithTheScrollAskedFor) {
    pane->LimitLines(50);
    std::string expected;
    for (int line = 1; line <= 70; ++line) {
        if (line == 41) {
            pane->HoldUpdates();
        }
        const std::string text = "line " + std::to_string(line) + "\n";
        AppendLog(text);
        if (line > 20) {
            expected += text;
        }
        if (line == 45) {
            // The control still has the 40 lines from before the hold and the empty last one,
            // while the pane already answers for all 45.
            EXPECT_EQ(SendMessageW(control, EM_GETLINECOUNT, 0, 0), 41) << "written while held";
            EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), 44);
        }
    }
    pane->ReleaseUpdates();
    EXPECT_EQ(ShownText(), std::wstring(expected.begin(), expected.end()));
    EXPECT_EQ(pane->GetText(), expected);
    EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), 49);
    EXPECT_TRUE(InView(49));
    EXPECT_FALSE(InView(0));
}

TEST_P(RichEditPaneTest, WhatAUserTypedIsReadBack) {
    pane->SetText("|");
    SetWindowTextW(control, L"|abc");
    // Typing sets the modify flag; here the text is put in directly, so the flag is set by hand.
    SendMessageW(control, EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(pane->GetText(), "|abc");
    EXPECT_EQ(pane->GetTextLength(), 4U);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RichEditPaneTest, ::testing::ValuesIn(kKinds),
                         [](const auto& kind) {
                             // The character at index 6 is the first digit of the library's name,
                             // which is enough to tell the two apart.
                             return std::string(kind.param.library[6] == L'3' ? "Version1"
                                                                              : "Version2");
                         });

}  // namespace
}  // namespace tarnweld::ui
