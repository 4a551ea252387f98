#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "WindowsTesting.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsProcessDetails.h"
#include "platform/windows/WindowsScheduler.h"
#include "platform/windows/WindowsWorkstation.h"

#include <windows.h>

namespace tarnweld::windows_platform {
namespace {

using platform::PriorityClass;

std::string ComputerNameOfTheSystem() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof name;
    GetComputerNameA(name, &length);
    return {name, length};
}

// Restores the variable as it was.
class VariableScope {
public:
    explicit VariableScope(const char* variable) : name(variable) {
        char value[1024] = {};
        if (GetEnvironmentVariableA(name, value, sizeof value) > 0) {
            saved = value;
        }
    }
    ~VariableScope() { SetEnvironmentVariableA(name, saved.empty() ? nullptr : saved.c_str()); }
    VariableScope(const VariableScope&) = delete;
    VariableScope& operator=(const VariableScope&) = delete;

private:
    const char* name;
    std::string saved;
};

TEST(WorkstationTest, ComputerNameIsTheVariableWhereSetElseTheSystemsName) {
    const VariableScope scope("COMPUTERNAME");
    const std::string longName(300, 'N');
    const struct {
        const char* value;  // null: not set
        std::string expected;
    } cases[] = {{"BUILD-HOST", "BUILD-HOST"},
                 {"", ""},
                 {longName.c_str(), longName},
                 {"h\xc3\xb4te-\xe2\x9c\x93", "h\xc3\xb4te-\xe2\x9c\x93"},
                 {nullptr, ComputerNameOfTheSystem()}};
    WindowsWorkstation workstation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(not set)");
        SetEnvironmentVariableA("COMPUTERNAME", c.value);
        EXPECT_EQ(workstation.ComputerName(), c.expected);
    }
}

TEST(WorkstationTest, PriorityClassesReadBackAsSet) {
    WindowsScheduler scheduler;
    for (const PriorityClass wanted :
         {PriorityClass::High, PriorityClass::Idle, PriorityClass::Normal}) {
        scheduler.SetPriorityClass(wanted);
        EXPECT_EQ(scheduler.GetPriorityClass(), wanted);
    }
    // A class the program never sets reads as normal.
    SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(scheduler.GetPriorityClass(), PriorityClass::Normal);
    scheduler.SetPriorityClass(PriorityClass::Normal);
}

// As the clock-speed measurement does: save, raise, restore.
TEST(WorkstationTest, ARaiseAndItsUndoingLeaveEveryClassAsItWas) {
    for (const int systemClass :
         {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
          ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS}) {
        SCOPED_TRACE(systemClass);
        ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(systemClass)));
        WindowsScheduler scheduler;
        const PriorityClass saved = scheduler.GetPriorityClass();
        scheduler.SetPriorityClass(PriorityClass::High);
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD{HIGH_PRIORITY_CLASS});
        scheduler.SetPriorityClass(saved);
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(systemClass));
    }
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

std::uint64_t MicrosecondsNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return MicrosecondsSince1970((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                                 now.dwLowDateTime)
        .value();
}

// The creation time of a helper lies between the moments before and after it was started, and
// its owner is this test's account, with the session it runs in.
TEST(ProcessDetailsTest, AHelpersCreationTimeAccountAndSession) {
    const std::uint64_t before = MicrosecondsNow();
    windows_testing::ChildProcess helper(
        windows_testing::TestProgramsFolder() + "tarnweld_test_sleeper.exe", {});
    const std::uint64_t after = MicrosecondsNow();
    ASSERT_TRUE(helper);
    WindowsProcessDetails source;
    const platform::ProcessDetails details = source.Details(helper.Pid());
    ASSERT_TRUE(details.startMicroseconds);
    // FILETIME counts in 100 ns; the clock the test reads may tick coarser.
    EXPECT_GE(*details.startMicroseconds + 20'000, before);
    EXPECT_LE(*details.startMicroseconds, after + 20'000);
    EXPECT_EQ(source.Details(helper.Pid()).startMicroseconds, details.startMicroseconds);

    wchar_t user[256] = L"";
    DWORD length = 256;
    ASSERT_TRUE(GetUserNameW(user, &length));
    ASSERT_TRUE(details.userName);
    EXPECT_TRUE(details.userName->ends_with("\\" + Utf8Of(user))) << *details.userName;
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(details.session, session);
    EXPECT_FALSE(details.userId) << "Windows has no POSIX user id";
    helper.Terminate();
}

// A process that cannot be opened (the idle process, pid 0, never can) has no details at all.
TEST(ProcessDetailsTest, NothingIsKnownOfAProcessThatCannotBeOpened) {
    const platform::ProcessDetails details = WindowsProcessDetails().Details(0);
    EXPECT_FALSE(details.startMicroseconds);
    EXPECT_FALSE(details.userName);
    EXPECT_FALSE(details.session);
}

// The kernel's boot time, the same whoever asks and whenever: before now, and not before the
// tick count says the system started (the tick count may run behind it by a little).
TEST(WorkstationTest, TheBootIsTheKernelsBootTimeTheSameForEveryReader) {
    const std::string boot = WindowsWorkstation().BootId();
    ASSERT_FALSE(boot.empty());
    EXPECT_EQ(WindowsWorkstation().BootId(), boot);
    const std::uint64_t bootTime = std::stoull(boot);
    const std::uint64_t now = MicrosecondsNow();
    EXPECT_LT(bootTime, now);
    EXPECT_LE(now - bootTime, GetTickCount64() * 1000 + 60'000'000);
}

// The same reading as the time of day, in whole seconds since 1970.
TEST(WorkstationTest, TheSystemTimeCarriesItsSecondsSince1970) {
    const std::int64_t before = static_cast<std::int64_t>(MicrosecondsNow() / 1'000'000);
    const platform::UtcTimeOfDay time = WindowsWorkstation().GetSystemTime();
    const std::int64_t after = static_cast<std::int64_t>(MicrosecondsNow() / 1'000'000);
    EXPECT_GE(time.sinceEpoch, before);
    EXPECT_LE(time.sinceEpoch, after);
    EXPECT_EQ(time.sinceEpoch % 86'400, time.hour * 3600 + time.minute * 60 + time.second);
}

}  // namespace
}  // namespace tarnweld::windows_platform
