#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnweld::report {

// Whom the report believes: an entry counts when the fields its store sets itself, which the
// sender cannot (the journal's _TRANSPORT, _EXE and _UID), say that a monitor sent it.
class SenderTrust {
public:
    // The monitor's executables that count by default: where it is installed.
    static std::vector<std::string> DefaultExecutables();

    SenderTrust(std::vector<std::string> executables, std::vector<std::uint32_t> users,
                bool anySender);

    // Why an entry with these trusted fields is left out, in words; nullopt when it counts.
    // A field the store did not set is nullopt.
    std::optional<std::string> Distrust(std::optional<std::string_view> transport,
                                        std::optional<std::string_view> executable,
                                        std::optional<std::string_view> uid) const;

private:
    std::vector<std::string> trustedExecutables;
    std::vector<std::uint32_t> trustedUsers;  // empty: any user
    bool any;
};

}  // namespace tarnweld::report
