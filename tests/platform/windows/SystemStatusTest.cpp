#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/NativePlatform.h"
#include "platform/windows/WindowsDriveSystem.h"
#include "platform/windows/WindowsMemorySource.h"
#include "platform/windows/WindowsProcessor.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "support/MemoryBackend.h"
#include "system/DriveList.h"
#include "system/FormatByteCount.h"

#include <windows.h>
#undef GetDriveType

namespace tarnweld::windows_platform {
namespace {

using platform::DriveType;

constexpr std::uint64_t kMebibyte = 1024 * 1024;

MEMORYSTATUSEX SystemMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    return status;
}

TEST(SystemStatusTest, MemoryIsWhatTheSystemAnswers) {
    WindowsMemorySource source;
    const MEMORYSTATUSEX before = SystemMemory();
    platform::MemoryStatus status;
    source.GlobalMemoryStatus(status);
    const MEMORYSTATUSEX after = SystemMemory();

    EXPECT_EQ(status.length, sizeof(MEMORYSTATUSEX));
    EXPECT_EQ(status.totalPhys, before.ullTotalPhys);
    EXPECT_EQ(status.totalPageFile, before.ullTotalPageFile);
    EXPECT_EQ(status.totalVirtual, before.ullTotalVirtual);
    // What is free moves on a shared machine; it lies within what the system said around it.
    const auto [low, high] = std::minmax(before.ullAvailPhys, after.ullAvailPhys);
    EXPECT_GE(status.availPhys, low - 64 * kMebibyte);
    EXPECT_LE(status.availPhys, high + 64 * kMebibyte);
    EXPECT_GT(status.totalPhys, std::uint64_t{4096} * kMebibyte) << "more than 32 bits can hold";
}

TEST(SystemStatusTest, RecordedSpeedIsTheRegistryValue) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0,
                      KEY_QUERY_VALUE, &key),
        ERROR_SUCCESS);
    DWORD expected = 0;
    DWORD size = sizeof expected;
    ASSERT_EQ(
        RegQueryValueExA(key, "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&expected), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);

    WindowsProcessor processor;
    std::uint32_t megahertz = 0;
    ASSERT_TRUE(processor.ReadRecordedSpeed(megahertz));
    EXPECT_EQ(megahertz, expected);
    EXPECT_GT(megahertz, 0U);
}

TEST(SystemStatusTest, TheProcessorHasCpuid) {
    WindowsProcessor processor;
    EXPECT_TRUE(processor.IdFlagToggles());
    EXPECT_GE(processor.Cpuid(0).eax, 1U) << "highest standard leaf";
}

// The drive list's size texts, read between two answers of the system that agree.
TEST(SystemStatusTest, DriveCSizesAreWhatTheSystemAnswers) {
    WindowsDriveSystem drives;
    // Other tests write to the same disk: wait, for as long as a busy machine may need, for a
    // moment when its free space holds still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        ULARGE_INTEGER available{};
        ULARGE_INTEGER total{};
        ULARGE_INTEGER totalFree{};
        ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &totalFree));
        const CDriveList list(drives, DriveKindFixed);
        ULARGE_INTEGER freeAfter{};
        GetDiskFreeSpaceExA("C:\\", &available, &total, &freeAfter);
        const std::string freeText =
            FormatByteCount(static_cast<std::int64_t>(totalFree.QuadPart), 2);
        // Another program wrote to the disk meanwhile, perhaps and then freed as much again.
        if (totalFree.QuadPart != freeAfter.QuadPart ||
            (!list.drives.empty() && list.drives.front().freeText != freeText)) {
            Sleep(20);
            continue;
        }
        ASSERT_FALSE(list.drives.empty());
        const DriveInfo& c = list.drives.front();
        EXPECT_EQ(c.rootPath, "C:\\");
        EXPECT_EQ(c.typeName, "Fixed drive");
        EXPECT_EQ(c.totalText, FormatByteCount(static_cast<std::int64_t>(total.QuadPart), 2));
        EXPECT_EQ(c.freeText, freeText);
        EXPECT_FALSE(c.fileSystemName.empty());
        return;
    }
    FAIL() << "the free space of C: never held still, or the list never showed it";
}

// The test prefix has D: as a CD-ROM and E: as a network share (scripts/wine-prefix).
TEST(SystemStatusTest, ACdRomAndANetworkDriveAreClassedAndKeptOffTheDriveLine) {
    WindowsDriveSystem drives;
    ASSERT_EQ(drives.GetDriveType("D:\\"), DriveType::CdRom) << "the prefix lacks its test drives";
    ASSERT_EQ(drives.GetDriveType("E:\\"), DriveType::Remote) << "the prefix lacks its test drives";

    const CDriveList atStart(drives, DriveKindFixed | DriveKindNetwork);
    std::string letters;
    for (const DriveInfo& drive : atStart.drives) {
        letters += drive.rootPath.substr(0, 1);
    }
    EXPECT_NE(letters.find('E'), std::string::npos) << letters;
    EXPECT_EQ(letters.find('D'), std::string::npos) << letters;

    platform::NativePlatform native;
    platform::Platform system = native.Interfaces();
    ui::MemoryBackend backend;
    backend.whileModal = [](ui::MemoryDialogWindow& window) {
        window.FireTimers();
        const std::string line = window.PaneText(kIdDrivePane);
        EXPECT_TRUE(line.starts_with("C:(")) << line;
        EXPECT_EQ(line.find("D:"), std::string::npos) << line;
        EXPECT_EQ(line.find("E:"), std::string::npos) << line;
        // A letter stands for itself here: a note would only repeat it.
        EXPECT_EQ(window.ToolTip(kIdDrivePane), "");
        window.ClickClose();
    };
    CWatchDlg dialog(backend, system, {"tarnweld", "2000"});
    dialog.DoModal();
}

}  // namespace
}  // namespace tarnweld::windows_platform
