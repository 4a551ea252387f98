#pragma once

#include <span>
#include <string>
#include <system_error>

namespace tarnweld::ui {

// Where the journal front-end sends its entries. An entry is a list of fields, each
// "NAME=value" with the value as bytes. Nothing here waits for the journal, save WaitForRoom,
// which Interrupt ends.
class Journal {
public:
    virtual ~Journal() = default;

    // Whether an entry sent now would reach the journal; if not, why.
    virtual std::error_code Probe() = 0;
    // Sends one entry: std::errc::resource_unavailable_try_again when the journal is there but
    // has no room for it now, another error when it cannot be reached.
    virtual std::error_code Send(std::span<const std::string> fields) = 0;
    // Returns once the journal may have room again, or once Interrupt was called (also before).
    virtual void WaitForRoom() = 0;
    // Callable from any thread.
    virtual void Interrupt() = 0;
};

}  // namespace tarnweld::ui
