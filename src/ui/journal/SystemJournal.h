#pragma once

#include "ui/journal/Journal.h"

namespace tarnweld::ui {

// The journal of this machine, through its native interface.
class SystemJournal final : public Journal {
public:
    std::error_code Probe() override;
    // Probes first: where no journal listens, the native interface drops an entry and reports
    // success.
    std::error_code Send(std::span<const std::string> fields) override;
};

}  // namespace tarnweld::ui
