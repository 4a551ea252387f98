#pragma once

#include "ui/journal/Journal.h"

namespace tarnweld::ui {

// The journal of this machine, through its native protocol on a socket that never blocks: a
// journal that is alive but not reading (stopped, overwhelmed) says so instead of holding the
// sender. A journal that went away and came back is reconnected to.
class SystemJournal final : public Journal {
public:
    SystemJournal();
    ~SystemJournal() override;
    SystemJournal(const SystemJournal&) = delete;
    SystemJournal& operator=(const SystemJournal&) = delete;

    std::error_code Probe() override;
    std::error_code Send(std::span<const std::string> fields) override;
    void WaitForRoom() override;
    void Interrupt() override;

private:
    std::error_code Connect();
    void Disconnect();

    int socketFd = -1;  // connected to the journal, or -1
    int wakeFd = -1;    // an eventfd that Interrupt makes readable
};

}  // namespace tarnweld::ui
