#pragma once

#include <chrono>
#include <string>

struct HWND__;

namespace tarnweld::desktop_testing {

// A top-level window of this desktop by class and caption, waited for; null when none came.
HWND__* WaitForWindow(const wchar_t* windowClass, const std::string& caption,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
bool WindowExists(const wchar_t* windowClass, const std::string& caption);
// Waits until the window has gone; false when it is still there.
bool WaitUntilGone(HWND__* window, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A pane's whole text, read as the system hands it to another program: UTF-8, line feeds.
std::string ControlText(HWND__* dialog, int id);
int FirstVisibleLine(HWND__* dialog, int id);
int LineCount(HWND__* dialog, int id);

// A key typed on the keyboard, to whichever window has it: the window is brought to the front
// first.
void TypeKey(HWND__* window, unsigned short virtualKey);
// A click on the window's close box, found where the window says it is.
bool ClickCloseBox(HWND__* window);

}  // namespace tarnweld::desktop_testing
