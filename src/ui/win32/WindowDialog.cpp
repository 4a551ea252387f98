/*
 * Runs a modal dialog of the system and turns its messages into calls on DialogEvents. RunModal
 * hands its own address to DialogBoxParamW; the dialog procedure stores it when WM_INITDIALOG
 * comes and passes messages to Receive from then on. Open then wraps the controls in panes, and
 * Close drops them when the window is destroyed. Outside that span window is null and panes is
 * empty, so the methods that need them do nothing or return an empty answer.
 */
#include "ui/win32/WindowDialog.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include <windows.h>

#include <commctrl.h>

#include "ui/win32/PaneTabStops.h"
#include "ui/win32/WideText.h"

namespace tarnweld::ui {

namespace {

constexpr int kIconResource = 128;

// The system sends some messages before WM_INITDIALOG. DWLP_USER is still zero for them, so they
// get FALSE and the default handling.
INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    auto* const owner = reinterpret_cast<WindowDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return owner != nullptr ? owner->Receive(dialog, message, wParam, lParam) : FALSE;
}

// One handle, the image of the system's icon size, for the big and the small icon alike: the
// system draws the small one from it.
HICON ProgramIcon() {
    // LoadIconW returns a shared icon, so nobody has to destroy it, however often this is called.
    return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource));
}

HWND CreateToolTips(HWND dialog) {
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The panes are written to the controls, and painted, once a refresh is done: a rich edit costs
// far more for each write and each paint than for the lines it takes.
class HeldUpdates {
public:
    // The guard borrows the panes and does not own them: they must outlive it, or the release in
    // the destructor would reach a dead pane.
    explicit HeldUpdates(std::vector<RichEditPane*> held) : panes(std::move(held)) {
        for (RichEditPane* const pane : panes) {
            pane->HoldUpdates();
        }
    }
    ~HeldUpdates() {
        for (RichEditPane* const pane : panes) {
            pane->ReleaseUpdates();
        }
    }
    // A copy would release the same panes a second time.
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;

private:
    std::vector<RichEditPane*> panes;
};

}  // namespace

WindowDialog::WindowDialog(const DialogTemplate& dialog, std::shared_ptr<DialogFailure> failure)
    : dialogTemplate(dialog), failed(std::move(failure)) {}

WindowDialog::~WindowDialog() = default;

PaneWindow* WindowDialog::Control(int id) {
    const auto found =
        std::find_if(panes.begin(), panes.end(), [id](const Pane& p) { return p.id == id; });
    return found != panes.end() ? found->pane.get() : nullptr;
}

std::string WindowDialog::GetCaption() const {
    if (window == nullptr) {
        return {};
    }
    const int length = GetWindowTextLengthW(window);
    // GetWindowTextW counts the closing null in the size it is given but not in what it returns. A
    // caption of 3 characters needs a buffer of 4 and is cut back to 3; if the read gives nothing,
    // the caption is empty.
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(window, caption.data(), length + 1)));
    return ToUtf8(caption);
}

void WindowDialog::SetCaption(std::string_view caption) {
    if (window != nullptr) {
        SetWindowTextW(window, ToUtf16(caption).c_str());
    }
}

void WindowDialog::SetIcon(IconSize size) {
    if (window != nullptr) {
        SendMessageW(window, WM_SETICON, size == IconSize::Big ? ICON_BIG : ICON_SMALL,
                     reinterpret_cast<LPARAM>(ProgramIcon()));
    }
}

// The dialog has no place for it; whoever started the program with an error output sees it.
void WindowDialog::ShowNotice(std::string_view notice) {
    if (!notice.empty()) {
        std::cerr << "tarnweld: " << notice << std::endl;
    }
}

bool WindowDialog::SetTimer(unsigned id, unsigned milliseconds) {
    // With no callback, the ticks arrive as WM_TIMER with the id in wParam, and Receive passes
    // them to OnTimer.
    return window != nullptr && ::SetTimer(window, id, milliseconds, nullptr) != 0;
}

void WindowDialog::KillTimer(unsigned id) {
    if (window != nullptr) {
        ::KillTimer(window, id);
    }
}

// Blocks until the dialog has ended. events must be set before the call, as WM_INITDIALOG arrives
// inside DialogBoxParamW and Receive uses events without a check.
int WindowDialog::RunModal(DialogEvents& dialogEvents) {
    events = &dialogEvents;
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialogTemplate.id), nullptr,
                        DialogProcedure, reinterpret_cast<LPARAM>(this));
    // The error is read at once, before another system call can replace it. The caller gets the -1
    // as well.
    if (result == -1) {
        failed->error = GetLastError();
    }
    Close();
    events = nullptr;
    return static_cast<int>(result);
}

// The system only marks the dialog as ended here and destroys it after the current message
// returns, so a handler may call this and still use the panes.
void WindowDialog::EndDialog(int result) {
    if (window != nullptr) {
        ::EndDialog(window, result);
    }
}

// TRUE tells the system that the message was handled, FALSE asks for the default handling.
// WM_INITDIALOG and WM_QUERYDRAGICON differ: their return value is itself the answer.
std::intptr_t WindowDialog::Receive(HWND__* dialog, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t) {
    switch (message) {
        case WM_INITDIALOG:
            Open(dialog);
            // TRUE lets the system focus the first control; FALSE keeps the focus that
            // OnInitDialog set.
            return events->OnInitDialog() ? TRUE : FALSE;
        case WM_TIMER: {
            const HeldUpdates held(Panes());
            events->OnTimer(static_cast<unsigned>(wParam));
            return TRUE;
        }
        case WM_CLOSE:
            events->OnClose();
            return TRUE;
        // The session may end: the dialog does not stand in its way. Once it ends, the process
        // goes as soon as this returns, so the dialog ends here as at the close box.
        case WM_QUERYENDSESSION:
            // A dialog procedure's return value says only that this message was handled; the
            // answer itself is read from DWLP_MSGRESULT.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_ENDSESSION:
            // FALSE in wParam means that the session goes on after all, so the dialog stays.
            if (wParam != FALSE) {
                events->OnClose();
            }
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                events->OnOK();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                events->OnCancel();
                return TRUE;
            }
            return FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<std::intptr_t>(ProgramIcon());
        case WM_DESTROY:
            // The parent gets WM_DESTROY before its child windows go, so the panes are released
            // while their controls still exist.
            Close();
            return FALSE;
        default:
            return FALSE;
    }
}

void WindowDialog::Open(HWND__* dialog) {
    window = dialog;
    // The tooltip window comes first because each pane is given its handle.
    toolTips = CreateToolTips(dialog);
    for (const ControlTemplate& control : dialogTemplate.controls) {
        // A template control that the resource lacks gets no pane, and Control returns null for
        // its id.
        if (HWND item = GetDlgItem(dialog, control.id)) {
            auto pane = std::make_unique<RichEditPane>(item, toolTips);
            pane->SetTabStops(PaneTabStops(item, control));
            panes.push_back({control.id, std::move(pane)});
        }
    }
}

std::vector<RichEditPane*> WindowDialog::Panes() const {
    std::vector<RichEditPane*> all;
    for (const Pane& pane : panes) {
        all.push_back(pane.pane.get());
    }
    return all;
}

// Runs at WM_DESTROY and again at the end of RunModal; the second run finds nothing left to clear.
void WindowDialog::Close() {
    panes.clear();
    toolTips = nullptr;
    window = nullptr;
}

}  // namespace tarnweld::ui
