/*
 * Replaces a file's text by writing a new file in the same folder and moving it over the target,
 * so a failure on the way leaves the old text standing.
 */
#include "report/ReplacedFile.h"

#include <windows.h>

#include <filesystem>
#include <optional>

#include "platform/windows/WideText.h"

namespace tarnweld::report {

namespace {

bool WriteWhole(HANDLE file, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        DWORD wrote = 0;
        // WriteFile takes its length as a DWORD, so a text is written in pieces of at most 1 GiB;
        // 2.5 GiB takes at least three calls.
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1U << 30));
        if (!WriteFile(file, text.data() + written, chunk, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        written += wrote;
    }
    return true;
}

}  // namespace

// A new file beside the path, then moved over it in one step.
bool WriteReplacing(const std::string& path, const std::string& text) {
    const std::optional<std::wstring> target = windows_platform::Utf16Of(path);
    if (!target || std::filesystem::path(*target).filename().empty()) {
        return false;
    }
    const std::wstring fresh = *target + L".new-" + std::to_wstring(GetCurrentProcessId());
    // CREATE_NEW fails if the name is taken, so a file already there is neither overwritten nor
    // deleted.
    const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = WriteWhole(file, text);
    // The file was opened without sharing, so it must be closed before it can be moved.
    const bool closed = CloseHandle(file) != FALSE;
    if (!written || !closed ||
        !MoveFileExW(fresh.c_str(), target->c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace tarnweld::report
