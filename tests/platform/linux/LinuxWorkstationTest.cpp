#include "platform/linux/LinuxWorkstation.h"

#include <gtest/gtest.h>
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

TEST(LinuxWorkstation, TickCountIsMonotonicMillisecondsCutTo32Bits) {
    LinuxWorkstation workstation;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto expected =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                   static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
    // Both readings are a few microseconds apart; a difference is taken modulo 2^32.
    EXPECT_LT(workstation.GetTickCount() - expected, 1000U);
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
