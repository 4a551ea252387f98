#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "ui/eventlog/EventLog.h"

namespace tarnweld::ui {

// The Application log of this machine under one source, registered by the installer with the
// program as its message file.
class SystemEventLog final : public EventLog {
public:
    explicit SystemEventLog(std::string_view sourceName);
    ~SystemEventLog() override;
    SystemEventLog(const SystemEventLog&) = delete;
    SystemEventLog& operator=(const SystemEventLog&) = delete;

    bool SourceRegistered() override;
    std::error_code Report(const EventLogEntry& entry) override;

private:
    std::wstring source;
    void* handle = nullptr;  // the event source's HANDLE once it is opened
};

}  // namespace tarnweld::ui
