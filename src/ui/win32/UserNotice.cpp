#include "ui/win32/UserNotice.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "ui/AnswerOutput.h"
#include "ui/BoxText.h"
#include "ui/eventlog/EventLogEntry.h"
#include "ui/win32/StandardStreams.h"
#include "ui/win32/WideText.h"

#include <windows.h>

namespace tarnweld::ui {

namespace {

constexpr const wchar_t* kCaption = L"Tarnweld";

// The runtime's text mode writes each line feed as CR LF, as Windows' programs read lines.
bool WriteToStandardOutput(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// The console the program was started from: the one it already has (as a program started
// from a console under Wine has), else its parent's, which it joins for the answer.
bool WriteToConsole(std::string_view text) {
    const bool joined = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!joined && GetLastError() != ERROR_ACCESS_DENIED) {
        return false;
    }
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = false;
    if (console != INVALID_HANDLE_VALUE) {
        const WriteOutcome outcome =
            WriteConsoleWhole(text, [console](const wchar_t* wide, DWORD length, DWORD* count) {
                return WriteConsoleW(console, wide, length, count, nullptr) != 0;
            });
        written = outcome.kind == WriteOutcome::Kind::Written && outcome.bytes == text.size();
        CloseHandle(console);
    }
    if (joined) {
        FreeConsole();
    }
    return written;
}

// A box shows lines, and a last line feed would be an empty line at its foot.
bool ShowBox(std::string_view text, UINT icon) {
    while (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    return MessageBoxW(nullptr, ToUtf16(text).c_str(), kCaption, MB_OK | icon) != 0;
}

}  // namespace

bool ShowAnswer(std::string_view text) {
    if (IsRedirected(StandardStream::Output)) {
        return WriteToStandardOutput(text);
    }
    if (WriteToConsole(text)) {
        return true;
    }
    return ShowBox(LaidOutForABox(text), MB_ICONINFORMATION);
}

void TellFailure(std::string_view text) {
    if (IsRedirected(StandardStream::Error)) {
        std::cerr << text << std::flush;
        return;
    }
    ShowBox(text, MB_ICONERROR);
}

void TellWithoutStandardHandles(std::string_view text, EventLog& eventLog) {
    if (eventLog.SourceRegistered()) {
        // The entry's sentence names the program already.
        std::string_view notice = text;
        if (notice.starts_with("tarnweld: ")) {
            notice.remove_prefix(std::string_view("tarnweld: ").size());
        }
        while (notice.ends_with('\n')) {
            notice.remove_suffix(1);
        }
        if (!eventLog.Report(NoticeEntry(notice))) {
            return;
        }
    }
    ShowBox(text, MB_ICONERROR);
}

}  // namespace tarnweld::ui
