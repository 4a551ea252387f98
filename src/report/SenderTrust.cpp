/*
 * Decides whether a journal entry counts, from its transport, the executable that sent it and its
 * user id. Distrust applies the tests in that order and returns the first reason against the
 * entry; nullopt means it is accepted. The object is set up once and not changed by asking.
 */
#include "report/SenderTrust.h"

#include <algorithm>
#include <utility>

#include "report/EntryFields.h"
#include "text/EscapedText.h"

#ifndef TARNWELD_INSTALLED_PROGRAM
#define TARNWELD_INSTALLED_PROGRAM "/usr/local/bin/tarnweld"
#endif

namespace tarnweld::report {

std::vector<std::string> SenderTrust::DefaultExecutables() {
    std::vector<std::string> executables{TARNWELD_INSTALLED_PROGRAM, "/usr/bin/tarnweld",
                                         "/usr/local/bin/tarnweld"};
    // unique removes only neighbours, hence the sort. With the fallback macro the same path occurs
    // twice and two remain.
    std::sort(executables.begin(), executables.end());
    executables.erase(std::unique(executables.begin(), executables.end()), executables.end());
    return executables;
}

SenderTrust::SenderTrust(std::vector<std::string> executables, std::vector<std::uint32_t> users,
                         bool anySender)
    : trustedExecutables(std::move(executables)), trustedUsers(std::move(users)), any(anySender) {}

std::optional<std::string> SenderTrust::Distrust(std::optional<std::string_view> transport,
                                                 std::optional<std::string_view> executable,
                                                 std::optional<std::string_view> uid) const {
    if (any) {
        return std::nullopt;
    }
    // The monitor writes through the journal's own protocol; syslog, kernel and standard
    // output entries are somebody else's.
    if (transport != "journal") {
        // A missing transport ends here too, since an empty optional equals no text.
        return "not sent through the journal's own protocol";
    }
    if (!executable) {
        return "sent by a program the journal did not name";
    }
    if (std::find(trustedExecutables.begin(), trustedExecutables.end(), *executable) ==
        trustedExecutables.end()) {
        return "sent by " + text::EscapedText(*executable);
    }
    // A missing or unreadable uid gives no user, which matters only when users were named: then
    // the entry is refused.
    const auto user = uid ? ParseNumber32(*uid) : std::nullopt;
    if (!trustedUsers.empty() && (!user || std::find(trustedUsers.begin(), trustedUsers.end(),
                                                     *user) == trustedUsers.end())) {
        return "sent by user " + (uid ? text::EscapedText(*uid) : std::string("unknown"));
    }
    return std::nullopt;
}

}  // namespace tarnweld::report
