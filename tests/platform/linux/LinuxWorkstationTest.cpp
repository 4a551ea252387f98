#include "platform/linux/LinuxWorkstation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <string>

namespace tarnweld::linux_platform {
namespace {

TEST(LinuxWorkstation, ComputerNameIsTheVariableWhenSetElseTheHostName) {
    LinuxWorkstation workstation;
    ASSERT_EQ(setenv("COMPUTERNAME", "BUILD-07", 1), 0);
    EXPECT_EQ(workstation.ComputerName(), "BUILD-07");
    ASSERT_EQ(unsetenv("COMPUTERNAME"), 0);
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(workstation.ComputerName(), host);
}

std::uint32_t Milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

// Both readings are a few microseconds apart; a difference is taken modulo 2^32.
bool IsTickCountOf(clockid_t clock) {
    const std::uint32_t expected = Milliseconds(clock);
    return LinuxWorkstation().GetTickCount() - expected < 1000U;
}

TEST(LinuxWorkstation, TickCountIsBootTimeMillisecondsCutTo32Bits) {
    EXPECT_TRUE(IsTickCountOf(CLOCK_BOOTTIME));
}

// As the tick count of Windows, it goes on while the machine sleeps. A time namespace whose
// boot-time clock is a day ahead of its monotonic one stands for a day of suspend.
TEST(LinuxWorkstation, TickCountGoesOnThroughSuspend) {
    constexpr int kNoNamespace = 77;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char offset[] = "boottime 86400 0\n";
        const int offsets = unshare(CLONE_NEWUSER | CLONE_NEWTIME) == 0
                                ? open("/proc/self/timens_offsets", O_WRONLY | O_CLOEXEC)
                                : -1;
        if (offsets < 0 || write(offsets, offset, sizeof offset - 1) < 0) {
            _exit(kNoNamespace);
        }
        close(offsets);
        // Only the children of the process that made it live in the new namespace.
        const pid_t inside = fork();
        if (inside == 0) {
            const bool suspendCounted =
                Milliseconds(CLOCK_BOOTTIME) - Milliseconds(CLOCK_MONOTONIC) > 86'000'000U;
            _exit(suspendCounted && IsTickCountOf(CLOCK_BOOTTIME) ? 0 : 1);
        }
        int status = 0;
        _exit(inside > 0 && waitpid(inside, &status, 0) == inside && WIFEXITED(status)
                  ? WEXITSTATUS(status)
                  : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) {
        GTEST_SKIP() << "no time namespace of our own (kernel 5.6 and user namespaces needed)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Whatever the zone: a "right/" zone file counts leap seconds, which the count of seconds since
// the epoch leaves out.
TEST(LinuxWorkstation, SystemTimeIsTheUtcTimeOfDayInEveryZone) {
    const char* const saved = std::getenv("TZ");
    const std::string previous = saved != nullptr ? saved : "";
    for (const char* zone : {"UTC", "right/UTC", "right/Asia/Tokyo", "Pacific/Kiritimati"}) {
        ASSERT_EQ(setenv("TZ", zone, 1), 0);
        tzset();
        LinuxWorkstation workstation;
        const std::time_t before = std::time(nullptr);
        const platform::UtcTimeOfDay time = workstation.GetSystemTime();
        const int secondOfDay = time.hour * 3600 + time.minute * 60 + time.second;
        const int expected = static_cast<int>(before % 86400);
        EXPECT_TRUE(secondOfDay == expected || secondOfDay == (expected + 1) % 86400)
            << zone << ": " << secondOfDay << " for " << expected;
    }
    if (saved != nullptr) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// The same reading as the time of day, in seconds since 1970.
TEST(LinuxWorkstationTest, TheSystemTimeCarriesItsSecondsSince1970) {
    const std::time_t before = std::time(nullptr);
    const platform::UtcTimeOfDay time = LinuxWorkstation().GetSystemTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(time.sinceEpoch, before);
    EXPECT_LE(time.sinceEpoch, after);
    EXPECT_EQ(time.sinceEpoch % 86'400, time.hour * 3600 + time.minute * 60 + time.second);
}

// The kernel's boot id as the journal writes _BOOT_ID: 32 lower-case hex digits, no dashes.
TEST(LinuxWorkstationTest, TheBootIsTheKernelsBootIdWithoutDashes) {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string kernel;
    std::getline(file, kernel);
    ASSERT_EQ(kernel.size(), 36U) << kernel;
    std::erase(kernel, '-');
    const std::string boot = LinuxWorkstation().BootId();
    EXPECT_EQ(boot, kernel);
    EXPECT_EQ(boot.size(), 32U);
    EXPECT_EQ(boot.find_first_not_of("0123456789abcdef"), std::string::npos) << boot;
}

}  // namespace
}  // namespace tarnweld::linux_platform
