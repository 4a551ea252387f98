/*
 * Drives another program's windows from a test much as a user would: finds them by class and
 * caption, reads their controls through window messages, and sends keyboard and mouse input. The
 * waits poll through one shared helper, so they end soon after their condition holds. Input goes
 * to the desktop rather than to a handle, so the functions that type or click first bring their
 * window to the front.
 */
#include "Desktop.h"

#include <thread>

#include <windows.h>

#include "platform/windows/WideText.h"

namespace tarnweld::desktop_testing {

namespace {

using windows_platform::Utf16Of;
using windows_platform::Utf8Of;

// The condition is tested before the clock, so it runs at least once even with a timeout of zero.
template <typename Condition>
bool Within(std::chrono::milliseconds timeout, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void Send(const INPUT& input) {
    INPUT copy = input;
    SendInput(1, &copy, sizeof copy);
}

}  // namespace

HWND WaitForWindow(const wchar_t* windowClass, const std::string& caption,
                   std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    const std::wstring wide = Utf16Of(caption).value();
    Within(timeout, [&] {
        found = FindWindowW(windowClass, wide.c_str());
        return found != nullptr && IsWindowVisible(found);
    });
    return found;
}

bool WindowExists(const wchar_t* windowClass, const std::string& caption) {
    return FindWindowW(windowClass, Utf16Of(caption).value().c_str()) != nullptr;
}

bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout) {
    return Within(timeout, [window] { return !IsWindow(window); });
}

std::string ControlText(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    // The extra character leaves room for the terminating null; WM_GETTEXT returns the count
    // without it, and the resize drops it.
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    std::wstring lines;
    // CR LF and a lone CR each become one line feed: "a\r\nb\rc" gives "a\nb\nc".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            lines += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return Utf8Of(lines);
}

int FirstVisibleLine(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, EM_GETFIRSTVISIBLELINE, 0, 0));
}

int LineCount(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, EM_GETLINECOUNT, 0, 0));
}

void TypeKey(HWND window, unsigned short virtualKey) {
    SetForegroundWindow(window);
    // A key sent before the switch to the foreground has taken effect would go to another window.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = virtualKey;
    Send(key);
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    Send(key);
}

bool ClickCloseBox(HWND window) {
    SetForegroundWindow(window);
    RECT frame{};
    GetWindowRect(window, &frame);
    // Along the caption from the right, to the first point the window calls its close box.
    for (LONG y = frame.top + 2; y < frame.top + 40; y += 2) {
        for (LONG x = frame.right - 2; x > frame.right - 80; x -= 2) {
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) {
                continue;
            }
            const int width = GetSystemMetrics(SM_CXSCREEN) - 1;
            const int height = GetSystemMetrics(SM_CYSCREEN) - 1;
            INPUT mouse{};
            mouse.type = INPUT_MOUSE;
            // Absolute mouse positions run from 0 to 65535 across the primary screen: with 1024
            // pixels, width is 1023 and x = 512 becomes 32799.
            mouse.mi.dx = x * 65535 / width;
            mouse.mi.dy = y * 65535 / height;
            mouse.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            Send(mouse);
            // The button events carry no move flag, so they land where the pointer already is; the
            // move has to come first.
            mouse.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
            Send(mouse);
            mouse.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
            Send(mouse);
            return true;
        }
    }
    return false;
}

}  // namespace tarnweld::desktop_testing
