#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tarnweld::windows_platform
