#include "ui/win32/RichEditPane.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include "ui/win32/WideText.h"

namespace tarnweld::ui {

namespace {

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(window, message, wParam, lParam);
}

// Line breaks as the program writes them: one line feed, whatever the control gave.
std::string WithLineFeeds(std::string text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            result += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string ReadControl(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(GetWindowTextW(control, wide.data(), length + 1)));
    return WithLineFeeds(ToUtf8(wide));
}

long Utf16Length(std::string_view text) {
    return static_cast<long>(ToUtf16(text).size());
}

// What a pane tells the dialog about itself. It asks for no selection of its whole text when
// the dialog gives it the focus, so that the caret and the selection stay where they were when
// the window comes back from being minimised or another window. A read-only multi-line rich
// edit keeps Enter for itself while it has the focus, unless it is told, when the dialog asks
// about that key, that it does not want it: the reference data says whether it passes Enter.
LRESULT CALLBACK TellDialogCodes(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR passesEnter) {
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message != WM_GETDLGCODE) {
        return result;
    }
    result &= ~static_cast<LRESULT>(DLGC_HASSETSEL);
    if (passesEnter != 0 && lParam != 0) {
        const auto& key = *reinterpret_cast<const MSG*>(lParam);
        if (key.message == WM_KEYDOWN && key.wParam == VK_RETURN) {
            result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
        }
    }
    return result;
}

constexpr UINT_PTR kDialogCodesSubclass = 1;

bool IsReadOnlyMultiline(HWND control) {
    const auto style = GetWindowLongPtrW(control, GWL_STYLE);
    return (style & ES_MULTILINE) != 0 && (style & ES_READONLY) != 0;
}

// The last line, the empty one after a final line feed included.
int LastLine(const PaneText& text) {
    return text.LineFromChar(text.Length());
}

}  // namespace

RichEditPane::RichEditPane(HWND__* window, HWND__* tips)
    : control(window), toolTips(tips), textLimit(static_cast<long>(Send(window, EM_GETLIMITTEXT))) {
    // A line of the control is a line of the text: long lines scroll, they never wrap.
    Send(control, EM_SETTARGETDEVICE, 0, 1);
    text.Set(ReadControl(control));
    MarkUnchanged();
    subclassed = SetWindowSubclass(control, TellDialogCodes, kDialogCodesSubclass,
                                   IsReadOnlyMultiline(control) ? 1 : 0) != FALSE;
}

RichEditPane::~RichEditPane() {
    if (subclassed) {
        RemoveWindowSubclass(control, TellDialogCodes, kDialogCodesSubclass);
    }
}

std::string RichEditPane::GetText() const {
    CatchUp();
    return text.Get();
}

void RichEditPane::SetText(std::string_view newText) {
    pending.clear();
    pendingTop.reset();
    MakeRoom(0, newText);
    text.Set(newText);
    SetWindowTextW(control, ToUtf16(text.Get()).c_str());
    MarkUnchanged();
}

void RichEditPane::AppendText(std::string_view added) {
    CatchUp();
    if (pending.empty()) {
        pendingAt = EndIndex();
    }
    text.Append(added);
    pending += added;
    if (!held) {
        Flush();
    }
}

void RichEditPane::LimitLines(std::size_t lines) {
    CatchUp();
    lineLimit = lines;
    MakeRoom(EndIndex(), {});
    text.LimitLines(lines);
    DropLinesTheTextDropped();
    MarkUnchanged();
}

std::size_t RichEditPane::GetTextLength() const {
    CatchUp();
    return text.Length();
}

// Text the control has yet to be given has the lines of the control's text all the same: lines
// never wrap.
int RichEditPane::LineFromChar(std::size_t index) const {
    CatchUp();
    if (!pending.empty()) {
        return text.LineFromChar(index);
    }
    return static_cast<int>(Send(control, EM_EXLINEFROMCHAR, 0, ControlIndex(index)));
}

// Never past the last line, whatever the control would allow.
void RichEditPane::LineScroll(int lines) {
    if (!pending.empty()) {
        const long long first = pendingTop.value_or(FirstVisibleLineOfText());
        pendingTop = static_cast<int>(std::clamp(first + lines, 0LL, LastLine(text) + 0LL));
        return;
    }
    const auto first = static_cast<long long>(Send(control, EM_GETFIRSTVISIBLELINE));
    const auto count = static_cast<long long>(Send(control, EM_GETLINECOUNT));
    const long long target = std::clamp(first + lines, 0LL, std::max(0LL, count - 1));
    Send(control, EM_LINESCROLL, 0, static_cast<LPARAM>(target - first));
}

void RichEditPane::HoldUpdates() {
    held = true;
    Send(control, WM_SETREDRAW, FALSE);
}

void RichEditPane::ReleaseUpdates() {
    held = false;
    Flush();
    Send(control, WM_SETREDRAW, TRUE);
    RedrawWindow(control, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void RichEditPane::SetToolTip(std::string_view tip) {
    if (toolTips == nullptr) {
        return;
    }
    std::wstring wide = ToUtf16(tip);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    if (wide.empty()) {
        if (hasToolTip) {
            Send(toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            hasToolTip = false;
        }
    } else if (hasToolTip) {
        Send(toolTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        hasToolTip = Send(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    }
}

void RichEditPane::SetTabStops(const std::vector<long>& twips) {
    PARAFORMAT format{};
    format.cbSize = sizeof format;
    format.dwMask = PFM_TABSTOPS;
    const auto count = std::min<std::size_t>(twips.size(), MAX_TAB_STOPS);
    format.cTabCount = static_cast<SHORT>(count);
    std::copy_n(twips.begin(), count, format.rgxTabs);
    CHARRANGE kept{};
    Send(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    Send(control, EM_SETSEL, 0, -1);
    Send(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    Send(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
}

// Only a user's edit leaves the control marked as changed; none comes while text waits.
void RichEditPane::CatchUp() const {
    if (pending.empty() && Send(control, EM_GETMODIFY) != 0) {
        text.Set(ReadControl(control));
        Send(control, EM_SETMODIFY, FALSE);
    }
}

// The text appended since the control was last written, in one piece, then the scroll asked for
// meanwhile.
void RichEditPane::Flush() {
    if (pending.empty()) {
        return;
    }
    MakeRoom(pendingAt, pending);
    Send(control, EM_SETSEL, static_cast<WPARAM>(pendingAt), pendingAt);
    Send(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(ToUtf16(pending).c_str()));
    pending.clear();
    DropLinesTheTextDropped();
    MarkUnchanged();
    if (const std::optional<int> top = std::exchange(pendingTop, std::nullopt)) {
        const auto first = static_cast<int>(Send(control, EM_GETFIRSTVISIBLELINE));
        Send(control, EM_LINESCROLL, 0, *top - first);
    }
}

// The control's first visible line, counted in the lines of the text, which may have dropped
// lines from its front that the control still shows.
int RichEditPane::FirstVisibleLineOfText() const {
    const auto controlLines = static_cast<long long>(Send(control, EM_GETLINECOUNT)) +
                              std::count(pending.begin(), pending.end(), '\n');
    const long long dropped = std::max(0LL, controlLines - (LastLine(text) + 1));
    return static_cast<int>(
        std::max(0LL, static_cast<long long>(Send(control, EM_GETFIRSTVISIBLELINE)) - dropped));
}

// Lines the text dropped from its front go from the control's front too.
void RichEditPane::DropLinesTheTextDropped() {
    const auto excess =
        static_cast<long long>(Send(control, EM_GETLINECOUNT)) - (LastLine(text) + 1);
    if (excess <= 0) {
        return;
    }
    const LRESULT end = Send(control, EM_LINEINDEX, static_cast<WPARAM>(excess));
    Send(control, EM_SETSEL, 0, end);
    Send(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

void RichEditPane::MarkUnchanged() {
    Send(control, EM_SETMODIFY, FALSE);
}

// The same character counted as the control counts: from the start of its line, which the
// control knows, by the UTF-16 units before it in that line.
long RichEditPane::ControlIndex(std::size_t index) const {
    const std::size_t at = std::min(index, text.Length());
    const int line = text.LineFromChar(at);
    const std::string_view before = text.Line(line).substr(0, at - text.LineIndex(line));
    return static_cast<long>(Send(control, EM_LINEINDEX, static_cast<WPARAM>(line))) +
           Utf16Length(before);
}

// A rich edit refuses text beyond its limit, 32,767 characters until it is raised: room for what
// it holds and is given, and for as many of the longest lines it has been given as it keeps.
// A line break is counted as two characters, as some controls count it.
void RichEditPane::MakeRoom(long heldText, std::string_view added) {
    long long needed = heldText;
    for (std::size_t start = 0; start < added.size();) {
        const std::size_t end = std::min(added.find('\n', start), added.size());
        const long line = Utf16Length(added.substr(start, end - start)) + 2;
        longestLine = std::max(longestLine, line);
        needed += line;
        start = end + 1;
    }
    const long long room = std::max(needed, static_cast<long long>(lineLimit) * longestLine);
    const long limit =
        static_cast<long>(std::min<long long>(room, std::numeric_limits<long>::max()));
    if (limit > textLimit) {
        textLimit = limit;
        Send(control, EM_EXLIMITTEXT, 0, textLimit);
    }
}

long RichEditPane::EndIndex() const {
    const int line = LastLine(text);
    return static_cast<long>(Send(control, EM_LINEINDEX, static_cast<WPARAM>(line))) +
           Utf16Length(text.Line(line));
}

}  // namespace tarnweld::ui
