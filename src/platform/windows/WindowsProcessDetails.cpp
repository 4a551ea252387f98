/*
 * Gathers the start time, account name and logon session of one process. Details opens the
 * process, reads its times and passes it to ReadToken, which asks AccountName for the token's
 * user. Each part is read on its own, so one that fails stays unset without stopping the others.
 * Account names are kept from one call to the next.
 */
#include "platform/windows/WindowsProcessDetails.h"

#include <vector>

#include <windows.h>

#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace tarnweld::windows_platform {

namespace {

// 1970-01-01 as a FILETIME count.
constexpr std::uint64_t kFileTimeOf1970 = 116'444'736'000'000'000ULL;

std::uint64_t CountOf(const FILETIME& time) {
    // The high half counts units of 2^32: high 1 and low 5 give 4,294,967,301.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The limited right is enough for the times of any process, other users' included, from Vista
// on; earlier versions know only the full query right.
HANDLE OpenForQuery(std::uint32_t pid) {
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        return process;
    }
    return OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
}

// A token's information of one class, or nothing.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    // Called without a buffer only to learn the size; its failure is expected and its result
    // ignored.
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> information(size);
    if (size == 0 || !GetTokenInformation(token, kind, information.data(), size, &size)) {
        return {};
    }
    return information;
}

}  // namespace

std::optional<std::uint64_t> MicrosecondsSince1970(std::uint64_t fileTime) {
    // The subtraction below is unsigned and would wrap to a huge number for an earlier time.
    if (fileTime < kFileTimeOf1970) {
        return std::nullopt;
    }
    // Ten counts of 100 ns make a microsecond and the rest is dropped: 25 counts after 1970 give
    // 2.
    return (fileTime - kFileTimeOf1970) / 10;
}

platform::ProcessDetails WindowsProcessDetails::Details(std::uint32_t pid) {
    platform::ProcessDetails details;
    const Handle process(OpenForQuery(pid));
    if (!process) {
        return details;
    }
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(process.get(), &creation, &exit, &kernel, &user)) {
        details.startMicroseconds = MicrosecondsSince1970(CountOf(creation));
    }
    ReadToken(process.get(), details);
    return details;
}

void WindowsProcessDetails::ReadToken(void* process, platform::ProcessDetails& details) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) {
        return;
    }
    const Handle token(opened);
    const std::vector<BYTE> user = TokenInformation(opened, TokenUser);
    if (!user.empty()) {
        // The SID pointer leads into the user buffer, which must therefore live until AccountName
        // returns.
        details.userName = AccountName(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
    }
    DWORD session = 0;
    DWORD size = 0;
    if (GetTokenInformation(opened, TokenSessionId, &session, sizeof session, &size)) {
        details.session = session;
    }
}

std::optional<std::string> WindowsProcessDetails::AccountName(void* sid) {
    // Checked first because GetLengthSid is defined only for a valid SID.
    if (!IsValidSid(sid)) {
        return std::nullopt;
    }
    const auto* const bytes = static_cast<const char*>(sid);
    // Built with an explicit length, since a SID's bytes may include zeros that would end a C
    // string early.
    std::string key(bytes, GetLengthSid(sid));
    if (const auto known = accountNames.find(key); known != accountNames.end()) {
        return known->second;
    }
    DWORD nameLength = 0;
    DWORD domainLength = 0;
    SID_NAME_USE use{};
    // This call only reports the two lengths, each with its terminating zero.
    LookupAccountSidW(nullptr, sid, nullptr, &nameLength, nullptr, &domainLength, &use);
    std::optional<std::string> account;
    if (nameLength != 0) {
        std::wstring name(nameLength, L'\0');
        std::wstring domain(domainLength, L'\0');
        if (LookupAccountSidW(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength,
                              &use)) {
            // On success the lengths come back without the zero, so a five-letter name shrinks
            // from six units to five.
            name.resize(nameLength);
            domain.resize(domainLength);
            account = domain.empty() ? Utf8Of(name) : Utf8Of(domain + L'\\' + name);
        }
    }
    // A failed lookup is stored too, as nothing, and that account is not asked for again.
    return accountNames.emplace(std::move(key), std::move(account)).first->second;
}

}  // namespace tarnweld::windows_platform
