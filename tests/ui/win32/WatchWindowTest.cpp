#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Desktop.h"
#include "fakes/FakePlatform.h"
#include "shell/WatchApp.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "ui/win32/WindowBackend.h"

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

namespace tarnweld {
namespace {

using desktop_testing::ControlText;
using desktop_testing::WaitForWindow;

// The program on a fake platform in the real dialog. The test's own steps run on a thread of
// their own while the dialog runs modally; they reach it as another program would.
class WatchWindowTest : public ::testing::Test, public fakes::FakePlatform {
protected:
    WatchWindowTest() : backend(ui::WindowFrontEnd().start()) {}

    int RunWindow(const std::vector<std::string>& commandLine, const std::string& caption,
                  const std::function<void(HWND dialog)>& whileShown) {
        std::thread steps([&] {
            HWND dialog = WaitForWindow(L"#32770", caption);
            ASSERT_NE(dialog, nullptr);
            whileShown(dialog);
            if (IsWindow(dialog)) {
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            }
        });
        CWatchDlg window(*backend, platform, commandLine);
        const int result = window.DoModal();
        steps.join();
        return result;
    }

    static void Tick(HWND dialog) { SendMessageW(dialog, WM_TIMER, 1, 0); }

    std::unique_ptr<ui::Backend> backend;
};

TEST_F(WatchWindowTest, EachTickTurnsTheSpinnerAndLogsWatchedPrograms) {
    processes.processes = {{"System", 4}, {"sleep.exe", 4242}};
    std::vector<std::string> spinner;
    RunWindow({"tarnweld", "3000", "SLEEP.EXE"}, "Tarnweld Refresh 3000 ms", [&](HWND dialog) {
        spinner.push_back(ControlText(dialog, kIdSpinnerPane));
        for (int tick = 0; tick < 4; ++tick) {
            Tick(dialog);
            spinner.push_back(ControlText(dialog, kIdSpinnerPane));
        }
        EXPECT_NE(ControlText(dialog, kIdLogPane).find("\tsleep.exe (4242)\t00:00:00\t00:00:00\n"),
                  std::string::npos);
        EXPECT_TRUE(ControlText(dialog, kIdCpuMemoryPane).starts_with("CPU : "));
    });
    EXPECT_EQ(spinner, (std::vector<std::string>{"|", "/", "-", "\\", "|"}));
}

TEST_F(WatchWindowTest, TheNewestLogLineStaysInViewOfTheLogPane) {
    for (std::uint32_t pid = 1; pid <= 60; ++pid) {
        processes.processes.push_back({"worker.exe", pid});
    }
    RunWindow({"tarnweld", "2000", "worker.exe"}, "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
        Tick(dialog);
        const HWND log = GetDlgItem(dialog, kIdLogPane);
        const auto newest = SendMessageW(log, EM_LINEINDEX, 59, 0);
        POINTL at{};
        SendMessageW(log, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), newest);
        RECT client{};
        GetClientRect(log, &client);
        EXPECT_GE(at.y, 0);
        EXPECT_LT(at.y, client.bottom);
        EXPECT_GT(desktop_testing::FirstVisibleLine(dialog, kIdLogPane), 0);
    });
}

TEST_F(WatchWindowTest, EscapeTheCloseBoxAndEnterEndTheDialog) {
    const struct {
        const char* how;
        std::function<void(HWND)> end;
        int result;
    } cases[] = {
        {"Escape", [](HWND d) { desktop_testing::TypeKey(d, VK_ESCAPE); }, IDCANCEL},
        {"close box", [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"Enter in the spinner pane",
         [](HWND d) {
             SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, kIdSpinnerPane)),
                          TRUE);
             desktop_testing::TypeKey(d, VK_RETURN);
         },
         IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(RunWindow({"tarnweld", "2000"}, "Tarnweld Refresh 2000 ms",
                            [&](HWND dialog) {
                                c.end(dialog);
                                EXPECT_TRUE(desktop_testing::WaitUntilGone(dialog));
                            }),
                  c.result);
    }
}

std::vector<std::wstring> ToolTipsOf(HWND dialog) {
    std::vector<std::wstring> tips;
    for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
         tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
        if (GetWindow(tip, GW_OWNER) != dialog) {
            continue;
        }
        const auto count = SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            wchar_t text[256] = {};
            TOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.lpszText = text;
            SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&tool));
            tips.emplace_back(text);
        }
    }
    return tips;
}

TEST_F(WatchWindowTest, TheDrivePaneHasANoteOnlyWhereItSaysMore) {
    const struct {
        const char* mountPoint;
        std::vector<std::wstring> tips;
    } cases[] = {{"/", {L"C: is / (ext4)"}}, {"C:\\", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mountPoint);
        auto& drive = drives.Add('C', platform::DriveType::Fixed);
        drive.mountPoint = c.mountPoint;
        drive.volume = platform::VolumeInformation{"", 1, "ext4"};
        RunWindow({"tarnweld", "2000"}, "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
            Tick(dialog);
            EXPECT_EQ(ToolTipsOf(dialog), c.tips);
        });
    }
}

TEST_F(WatchWindowTest, WithoutArgumentsTheUsageBoxComesFirst) {
    std::thread steps([] {
        HWND box = WaitForWindow(L"#32770", kUsageCaption);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld Refresh 2000 ms"));
        desktop_testing::TypeKey(box, VK_RETURN);
        HWND dialog = WaitForWindow(L"#32770", "Tarnweld Refresh 2000 ms");
        ASSERT_NE(dialog, nullptr);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    CWatchApp app(platform);
    app.Run(*backend, {"tarnweld"});
    steps.join();
    EXPECT_EQ(scheduler.history.front(), platform::PriorityClass::Idle);
}

}  // namespace
}  // namespace tarnweld
