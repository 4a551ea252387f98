#pragma once

#include <span>
#include <string>
#include <system_error>

namespace tarnweld::ui {

// Where the journal front-end sends its entries. An entry is a list of fields, each
// "NAME=value" with the value as bytes.
class Journal {
public:
    virtual ~Journal() = default;

    // Whether an entry sent now would reach the journal; if not, why.
    virtual std::error_code Probe() = 0;
    // Sends one entry; an error when it did not reach the journal.
    virtual std::error_code Send(std::span<const std::string> fields) = 0;
};

}  // namespace tarnweld::ui
