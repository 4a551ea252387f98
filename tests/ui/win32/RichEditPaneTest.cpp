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
        pane.reset();
        DestroyWindow(control);
        FreeLibrary(library);
    }

    // As the main window appends a log line.
    void AppendLog(const std::string& line) {
        pane->AppendText(line);
        pane->LineScroll(pane->LineFromChar(pane->GetTextLength() - 1));
    }

    bool InView(int line) const {
        const auto start = SendMessageW(control, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        POINTL at{};
        SendMessageW(control, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), start);
        RECT client{};
        GetClientRect(control, &client);
        const LONG lineHeight = 8;
        return at.y >= 0 && at.y + lineHeight <= client.bottom;
    }

    HMODULE library;
    HWND control;
    std::unique_ptr<RichEditPane> pane;
};

TEST_P(RichEditPaneTest, AppendLogKeepsTheNewestLineInViewAsTheLogGrows) {
    ASSERT_NE(control, nullptr);
    for (int lines = 1; lines <= 45; ++lines) {
        SCOPED_TRACE(lines);
        AppendLog("14:02:07\tVM\tw\xc3\xa9rk.exe (" + std::to_string(lines) + ")\t00:00:00\n");
        EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), lines - 1);
        EXPECT_TRUE(InView(lines - 1));
    }
    EXPECT_GT(SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the pane scrolled";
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
    EXPECT_EQ(std::wstring(shown).substr(0, 6), L"a\u00e9\u2713\u0436\U0001F600");
}

TEST_P(RichEditPaneTest, OldLinesGoFromTheControlAsFromTheText) {
    pane->LimitLines(3);
    for (int line = 1; line <= 5; ++line) {
        AppendLog("line " + std::to_string(line) + "\n");
    }
    EXPECT_EQ(pane->GetText(), "line 3\nline 4\nline 5\n");
    EXPECT_EQ(SendMessageW(control, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(pane->LineFromChar(pane->GetTextLength() - 1), 2);
}

TEST_P(RichEditPaneTest, WhatAUserTypedIsReadBack) {
    pane->SetText("|");
    SetWindowTextW(control, L"|abc");
    SendMessageW(control, EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(pane->GetText(), "|abc");
    EXPECT_EQ(pane->GetTextLength(), 4U);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RichEditPaneTest, ::testing::ValuesIn(kKinds),
                         [](const auto& kind) {
                             return std::string(kind.param.library[6] == L'3' ? "Version1"
                                                                              : "Version2");
                         });

}  // namespace
}  // namespace tarnweld::ui
