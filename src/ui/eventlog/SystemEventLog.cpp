/*
 * Writes entries to the Windows Application log under one source. The source is opened by the
 * first report and kept until the destructor closes it.
 */
#include "ui/eventlog/SystemEventLog.h"

#include <vector>

#include "ui/win32/WideText.h"

#include <windows.h>

namespace tarnweld::ui {

SystemEventLog::SystemEventLog(std::string_view sourceName) : source(ToUtf16(sourceName)) {}

SystemEventLog::~SystemEventLog() {
    if (handle != nullptr) {
        DeregisterEventSource(handle);
    }
}

// The key alone is not enough: it must also hold a message file value, whose content is not looked
// at.
bool SystemEventLog::SourceRegistered() {
    const std::wstring path =
        L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + source;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    const bool hasMessages = RegQueryValueExW(key, L"EventMessageFile", nullptr, nullptr, nullptr,
                                              nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return hasMessages;
}

std::error_code SystemEventLog::Report(const EventLogEntry& entry) {
    // A failed opening leaves the handle null, so the next report tries again.
    if (handle == nullptr) {
        handle = RegisterEventSourceW(nullptr, source.c_str());
        if (handle == nullptr) {
            return {static_cast<int>(GetLastError()), std::system_category()};
        }
    }
    std::vector<std::wstring> strings;
    for (const std::string& text : entry.strings) {
        strings.push_back(ToUtf16(text));
    }
    // Pointers are taken only once all strings are in place: a growing vector moves its strings,
    // which would leave earlier pointers dangling.
    std::vector<LPCWSTR> pointers;
    for (const std::wstring& text : strings) {
        pointers.push_back(text.c_str());
    }
    const WORD type = entry.type == EventLogEntry::Type::Warning ? EVENTLOG_WARNING_TYPE
                                                                 : EVENTLOG_INFORMATION_TYPE;
    // The strings need to live only until this call returns. It gives zero on failure, and the
    // error is read at once, before another call can change it.
    if (!ReportEventW(handle, type, 0, entry.id, nullptr, static_cast<WORD>(pointers.size()), 0,
                      pointers.data(), nullptr)) {
        return {static_cast<int>(GetLastError()), std::system_category()};
    }
    return {};
}

}  // namespace tarnweld::ui
