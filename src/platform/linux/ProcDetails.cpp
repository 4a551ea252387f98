/*
 * Tells when a process started and who owns it, from its directory under procRoot. Details takes
 * the start from StartMicroseconds, which adds the ticks of the process's stat line to the boot
 * time of the system's stat file, and the owner from the directory itself. The two free parsers
 * work on text alone. The user names found are kept in the object, so Details changes state even
 * though it only reports.
 */
#include "platform/linux/ProcDetails.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>
#include <vector>

namespace tarnweld::linux_platform {

namespace {

constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;
// A user database entry larger than this is taken as no entry.
constexpr std::size_t kLargestUserEntry = 1 << 20;

// Takes the text only if it is digits from end to end: "12x", "-1", an empty text and a number
// beyond 64 bits all give none.
std::optional<std::uint64_t> Number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> ParseStartTicks(std::string_view stat) {
    // Field 22 is the 20th after the name: state, ppid, ..., starttime.
    constexpr int kFieldsAfterName = 20;
    // The name may hold blanks and ')' itself. In "7 (a) b) S 1" the last ')' is the one after b,
    // so the first field counted is S.
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = stat.substr(close + 1);
    // Each turn skips the blanks and cuts one field: turn 1 is at the state, turn 20 at the start
    // time. A line that runs out earlier gives none.
    for (int field = 1;; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        if (field == kFieldsAfterName) {
            return Number(rest.substr(0, end));
        }
        rest.remove_prefix(end);
    }
}

std::optional<std::uint64_t> ParseBootTime(std::string_view procStat) {
    constexpr std::string_view kKey = "btime ";
    for (std::size_t at = 0; at < procStat.size();) {
        // Where the last line has no newline, find gives npos and min turns that into the end of
        // the text.
        const std::size_t end = std::min(procStat.find('\n', at), procStat.size());
        const std::string_view line = procStat.substr(at, end - at);
        if (line.starts_with(kKey)) {
            return Number(line.substr(kKey.size()));
        }
        at = end + 1;
    }
    return std::nullopt;
}

ProcDetails::ProcDetails(std::string root) : procRoot(std::move(root)) {}

platform::ProcessDetails ProcDetails::Details(std::uint32_t pid) {
    const std::string folder = procRoot + '/' + std::to_string(pid);
    platform::ProcessDetails details;
    details.startMicroseconds = StartMicroseconds(folder);
    struct stat status {};
    // The directory is looked at apart from the stat line, so a process that ends in between can
    // have a start time but no owner.
    if (stat(folder.c_str(), &status) == 0) {
        details.userId = status.st_uid;
        details.userName = UserName(status.st_uid);
    }
    return details;
}

// The boot time is read each time: the kernel moves it when the clock is set, and the start of
// a process is then told as the clock tells it now.
std::optional<std::uint64_t> ProcDetails::StartMicroseconds(const std::string& processFolder) {
    const FileReading stat = reader.ReadOnePiece(AT_FDCWD, (processFolder + "/stat").c_str());
    const std::optional<std::uint64_t> ticks =
        stat.Failed() ? std::nullopt : ParseStartTicks(stat.text);
    if (!ticks) {
        return std::nullopt;
    }
    const FileReading systemStat = reader.Read(AT_FDCWD, (procRoot + "/stat").c_str());
    const std::optional<std::uint64_t> bootTime =
        systemStat.Failed() ? std::nullopt : ParseBootTime(systemStat.text);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!bootTime || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    const auto perSecond = static_cast<std::uint64_t>(ticksPerSecond);
    // Whole seconds and the remaining ticks are converted apart, which keeps the products small
    // and the fraction intact. At 100 ticks a second, 12345 ticks are 123 s and 45 * 1000000 / 100
    // = 450000 microseconds.
    return *bootTime * kMicrosecondsPerSecond + *ticks / perSecond * kMicrosecondsPerSecond +
           *ticks % perSecond * kMicrosecondsPerSecond / perSecond;
}

const std::optional<std::string>& ProcDetails::UserName(std::uint32_t userId) {
    if (const auto known = userNames.find(userId); known != userNames.end()) {
        return known->second;
    }
    std::optional<std::string> name;
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // ERANGE means the buffer was too small. It doubles until the entry fits or the limit is
    // reached: from 1024 bytes, ten doublings give 1 << 20.
    while ((error = getpwuid_r(userId, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLargestUserEntry) {
        buffer.resize(buffer.size() * 2);
    }
    if (error == 0 && found != nullptr) {
        // pw_name points into the buffer, so it is copied before the buffer goes.
        name = found->pw_name;
    }
    // A failed lookup is stored as well and is not tried again. The reference stays good because a
    // std::map does not move its elements on later insertions.
    return userNames.emplace(userId, std::move(name)).first->second;
}

}  // namespace tarnweld::linux_platform
