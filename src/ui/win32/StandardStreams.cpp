/*
 * Turns a standard handle into a sink for log text, and tells consoles from redirected handles.
 * The sink looks its handle up once and keeps it with the answer whether it is a console, so a
 * later change of the standard handles does not reach it. Each write goes out as plain bytes
 * through WriteFile or as UTF-16 through WriteConsoleWhole; both count what was written in bytes
 * of the UTF-8 text, which may be fewer than were given.
 */
#include "ui/win32/StandardStreams.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ui/win32/WideText.h"

#include <windows.h>

namespace tarnweld::ui {

namespace {

HANDLE HandleOf(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// ERROR_NO_DATA is what a write gets while the pipe is being closed, so it counts with the broken
// pipe.
bool IsGoneForGood(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
           error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_INVALID_HANDLE;
}

std::string Describe(DWORD error) {
    // The W form: the A form gives the ANSI code page where the system ignores the program's.
    wchar_t text[256] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, static_cast<DWORD>(std::size(text)), nullptr);
    std::string described = ToUtf8({text, length});
    // System messages end in a full stop and a line break, which go so that the number can follow:
    // code 5 gives "Access is denied (error 5)" in English. With no message found, "error 5" is
    // left.
    while (!described.empty() && (described.back() == '\n' || described.back() == '\r' ||
                                  described.back() == ' ' || described.back() == '.')) {
        described.pop_back();
    }
    return described.empty() ? "error " + std::to_string(error)
                             : described + " (error " + std::to_string(error) + ")";
}

WriteOutcome Failed(DWORD error) {
    return {IsGoneForGood(error) ? WriteOutcome::Kind::Gone : WriteOutcome::Kind::Failing, 0,
            Describe(error)};
}

// The call succeeds for console handles alone; the file type would not do, as NUL is a character
// device too.
bool IsConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

WriteOutcome WriteSome(HANDLE handle, bool console, std::string_view text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return {WriteOutcome::Kind::Gone, 0, "no handle"};
    }
    // An empty write reaches a pipe's reader as a read of nothing, which readers take for the
    // end of the output.
    if (text.empty()) {
        return {WriteOutcome::Kind::Written, 0, {}};
    }
    if (console) {
        // A console takes its bytes in its own code page, seldom UTF-8; its characters it
        // takes as they are.
        return WriteConsoleWhole(text, [handle](const wchar_t* wide, DWORD length, DWORD* written) {
            return WriteConsoleW(handle, wide, length, written, nullptr) != 0;
        });
    }
    const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), MAXDWORD));
    DWORD written = 0;
    if (WriteFile(handle, text.data(), size, &written, nullptr)) {
        return {WriteOutcome::Kind::Written, written, {}};
    }
    return Failed(GetLastError());
}

}  // namespace

LogOutput::Sink StandardHandleSink(StandardStream stream) {
    const HANDLE handle = HandleOf(stream);
    const bool console = IsConsoleHandle(handle);
    return [handle, console](std::string_view text) { return WriteSome(handle, console, text); };
}

bool IsConsole(StandardStream stream) {
    return IsConsoleHandle(HandleOf(stream));
}

bool IsRedirected(StandardStream stream) {
    const HANDLE handle = HandleOf(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && !IsConsoleHandle(handle) &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

WriteOutcome WriteConsoleWhole(std::string_view text, const ConsoleWriteFunction& write) {
    const std::wstring wide = ToUtf16(text);
    std::size_t done = 0;
    while (done < wide.size()) {
        const auto left = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, MAXDWORD));
        DWORD written = 0;
        if (!write(wide.data() + done, left, &written)) {
            if (done == 0) {
                return Failed(GetLastError());
            }
            break;
        }
        // A success that took nothing would otherwise keep the loop going for ever.
        if (written == 0) {
            break;
        }
        done += std::min<std::size_t>(written, left);
    }
    // A partial write is counted in UTF-16 units and has to be turned back into bytes: of "aéb",
    // two units written are three bytes.
    const std::size_t bytes =
        done == wide.size() ? text.size() : ToUtf8(wide.substr(0, done)).size();
    return {WriteOutcome::Kind::Written, bytes, {}};
}

}  // namespace tarnweld::ui
