/*
 * Runs the real dialog on a fake platform and checks what a user would meet: pane texts,
 * scrolling, column positions, painting, icons, tooltips, focus and the ways to end it. A test
 * first sets up the fake's processes, drives or processor, then mostly goes through RunWindow,
 * which keeps the modal loop on the calling thread while the test's steps work from a second one.
 * The steps act by window messages and start a refresh with Tick instead of waiting for the timer.
 * What they collect by reference is compared after RunWindow has joined their thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
    // A dialog can't be created while the window class of one of its controls is unregistered, so
    // the rich-edit library is set up before a test opens one.
    WatchWindowTest() : backend(ui::WindowFrontEnd().start()) { backend->InitRichEdit(); }

    // Blocks until the dialog has ended and the steps are done, and returns the dialog's result.
    // The caption must be the one that the command line leads to, such as "3000 ms" for the
    // argument "3000", because the steps find the dialog by it.
    int RunWindow(const std::vector<std::string>& commandLine, const std::string& caption,
                  const std::function<void(HWND dialog)>& whileShown) {
        std::thread steps([&] {
            HWND dialog = WaitForWindow(L"#32770", caption);
            ASSERT_NE(dialog, nullptr);
            whileShown(dialog);
            // The steps may have ended the dialog themselves; otherwise it is closed here so that
            // DoModal can return. The message is posted, so this thread doesn't wait for the
            // dialog to handle it.
            if (IsWindow(dialog)) {
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            }
        });
        CWatchDlg window(*backend, platform, commandLine);
        const int result = window.DoModal();
        // The thread uses this call's arguments and the test's locals by reference, so it must
        // finish before they go out of scope.
        steps.join();
        return result;
    }

    // SendMessageW returns only when the dialog's thread has handled the message, so the panes can
    // be read straight after a tick.
    static void Tick(HWND dialog) { SendMessageW(dialog, WM_TIMER, 1, 0); }

    // Adds a running process to the fake. It gets into the log only if the command line names the
    // program too.
    void Watch(std::uint32_t pid, const std::string& name) {
        processes.processes.push_back({name, pid});
    }

    std::unique_ptr<ui::Backend> backend;
};

TEST_F(WatchWindowTest, EachTickTurnsTheSpinnerAndLogsWatchedPrograms) {
    // The argument differs from the process name in case and still matches; the log shows the name
    // as the process list spells it.
    processes.processes = {{"System", 4}, {"sleep.exe", 4242}};
    std::vector<std::string> spinner;
    RunWindow({"tarnweld", "3000", "SLEEP.EXE"}, "Tarnweld Refresh 3000 ms", [&](HWND dialog) {
        // One sample before the first tick and one after each of four ticks make five, the last
        // back at the first sign.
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
        // Shows that the pane really scrolled, and that the newest line isn't in view merely
        // because everything fits.
        EXPECT_GT(desktop_testing::FirstVisibleLine(dialog, kIdLogPane), 0);
    });
}

// Enter typed with the focus in this pane.
std::function<void(HWND)> EnterIn(int id) {
    return [id](HWND dialog) {
        // TRUE makes the first parameter the handle of the control to focus. Going through the
        // dialog moves the focus on the dialog's own thread, which a SetFocus call from the steps'
        // thread would not do.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
        desktop_testing::TypeKey(dialog, VK_RETURN);
    };
}

TEST_F(WatchWindowTest, EscapeTheCloseBoxAndEnterEndTheDialog) {
    // The result tells the ways apart: Escape and the close box cancel, while Enter gives IDOK
    // wherever the focus is, even in a pane that could take the key for itself.
    const struct {
        const char* how;
        std::function<void(HWND)> end;
        int result;
    } cases[] = {
        {"Escape", [](HWND d) { desktop_testing::TypeKey(d, VK_ESCAPE); }, IDCANCEL},
        {"close box", [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"Enter where the focus starts", [](HWND d) { desktop_testing::TypeKey(d, VK_RETURN); },
         IDOK},
        {"Enter in the log pane", EnterIn(kIdLogPane), IDOK},
        {"Enter in the CPU and memory line", EnterIn(kIdCpuMemoryPane), IDOK},
        {"Enter in the drive line", EnterIn(kIdDrivePane), IDOK},
        {"Enter in the spinner pane", EnterIn(kIdSpinnerPane), IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(RunWindow({"tarnweld", "2000"}, "Tarnweld Refresh 2000 ms",
                            [&](HWND dialog) {
                                c.end(dialog);
                                // Waited for within the steps, because RunWindow closes a dialog
                                // that is still open after them and would hide a key that did
                                // nothing.
                                EXPECT_TRUE(desktop_testing::WaitUntilGone(dialog));
                            }),
                  c.result);
    }
}

// Where the pane draws the character at this index, in its client area.
POINTL PositionOf(HWND dialog, int id, std::size_t index) {
    POINTL at{};
    // Rich-edit controls take the point to fill in the first parameter and the character index in
    // the second, unlike plain edit controls.
    SendDlgItemMessageW(dialog, id, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at),
                        static_cast<LPARAM>(index));
    return at;
}

// Where each cell after a tab starts, in pixels from the left of the pane.
std::vector<LONG> CellStarts(HWND dialog, int id, int line) {
    const auto lineStart = static_cast<std::size_t>(
        SendDlgItemMessageW(dialog, id, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    const std::string text = desktop_testing::ControlText(dialog, id);
    std::string_view rest(text);
    for (int skipped = 0; skipped < line; ++skipped) {
        // Drops one line for each turn, up to and including its line feed, so that the rest begins
        // at the wanted line.
        rest.remove_prefix(rest.find('\n') + 1);
    }
    rest = rest.substr(0, rest.find('\n'));
    std::vector<LONG> starts;
    for (std::size_t tab = rest.find('\t'); tab != std::string_view::npos;
         tab = rest.find('\t', tab + 1)) {
        starts.push_back(PositionOf(dialog, id, lineStart + tab + 1).x);
    }
    return starts;
}

// Pixels between the end of a tab's cell and the start of the next one.
LONG GapAfterTab(HWND dialog, int id, std::size_t tab) {
    // The tab itself is drawn where the text before it ends, and the character after it is where
    // the next cell starts.
    return PositionOf(dialog, id, tab + 1).x - PositionOf(dialog, id, tab).x;
}

// Two average characters of the dialog's font.
LONG TwoCharacters(HWND dialog) {
    // Four horizontal dialog units are one average character, so eight units map to the width of
    // two.
    RECT units{0, 0, 8, 8};
    MapDialogRect(dialog, &units);
    return units.right;
}

// The first case is the line of the Windows machine where they ran together.
TEST_F(WatchWindowTest, TheHalvesOfTheStatusLineStandApartAtOnePlace) {
    // The numbers differ in digits, so the first halves differ in width; the second half must
    // start at the same pixel in all three.
    const struct {
        std::uint32_t processors;
        std::uint64_t cyclesPerSecond;
    } cases[] = {{2, 2'095'000'000}, {1, 800'000'000}, {128, 3'400'000'000}};
    // A processor whose clock speed is measured: "GenuineIntel", family 6.
    processor.leaves = {{0, {1, 0x756e6547, 0x6c65746e, 0x49656e69}}, {1, {0x600, 0, 0, 0}}};
    std::vector<LONG> secondHalf;
    for (const auto& c : cases) {
        processor.processorCount = c.processors;
        processor.cyclesPerSecond = c.cyclesPerSecond;
        RunWindow({"tarnweld", "2000"}, "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
            Tick(dialog);
            const std::string line = ControlText(dialog, kIdCpuMemoryPane);
            SCOPED_TRACE(line);
            const std::size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos);
            EXPECT_GE(GapAfterTab(dialog, kIdCpuMemoryPane, tab), TwoCharacters(dialog));
            // Not the control's default stops, which may fall just past the first half.
            PARAFORMAT format{};
            // The control reads the size to tell which version of the structure it was given, so
            // it is set before the call.
            format.cbSize = sizeof format;
            SendDlgItemMessageW(dialog, kIdCpuMemoryPane, EM_GETPARAFORMAT, 0,
                                reinterpret_cast<LPARAM>(&format));
            EXPECT_GE(format.cTabCount, 1);
            secondHalf.push_back(PositionOf(dialog, kIdCpuMemoryPane, tab + 1).x);
        });
    }
    // An assertion that fails inside the steps leaves only the steps, so a missing position is
    // caught here before the indexing below.
    ASSERT_EQ(secondHalf.size(), 3U);
    EXPECT_EQ(secondHalf[1], secondHalf[0]);
    EXPECT_EQ(secondHalf[2], secondHalf[0]);
}

TEST_F(WatchWindowTest, TheLogColumnsLineUpAndOnlyAnUnusualNamePushesItsOwnLine) {
    workstation.computerName = "DESKTOP-1A2B3C4";
    // Sixty wide letters are meant to reach past the tab stop after the name column.
    const std::string unusual(60, 'w');
    Watch(7, "a.exe");
    Watch(123456, "SearchProtocolHost.exe");
    Watch(9, unusual + ".exe");
    Watch(8, "b.exe");
    RunWindow({"tarnweld", "2000", "a.exe", "SearchProtocolHost.exe", unusual + ".exe", "b.exe"},
              "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
                  Tick(dialog);
                  // Four log lines and the empty one after the last line break.
                  ASSERT_EQ(desktop_testing::LineCount(dialog, kIdLogPane), 5);
                  const std::vector<LONG> common = CellStarts(dialog, kIdLogPane, 0);
                  ASSERT_EQ(common.size(), 4U);
                  EXPECT_EQ(CellStarts(dialog, kIdLogPane, 1), common);
                  EXPECT_EQ(CellStarts(dialog, kIdLogPane, 3), common);
                  const std::vector<LONG> pushed = CellStarts(dialog, kIdLogPane, 2);
                  // The cells up to the name start where they do on the other lines; only those
                  // after the long name move right.
                  EXPECT_EQ(pushed[0], common[0]);
                  EXPECT_EQ(pushed[1], common[1]);
                  EXPECT_GT(pushed[2], common[2]);
                  // The widest common cells still leave a gap before the next column.
                  const std::string log = ControlText(dialog, kIdLogPane);
                  const std::size_t secondLine = log.find('\n') + 1;
                  // Goes through the tabs of the second line alone, the one with the longest
                  // ordinary name and process number. A tab of a later line, or none at all, is
                  // not below the line feed's offset and ends the loop.
                  for (std::size_t tab = log.find('\t', secondLine);
                       tab < log.find('\n', secondLine); tab = log.find('\t', tab + 1)) {
                      // Half of two characters: a gap of at least one average character.
                      EXPECT_GE(GapAfterTab(dialog, kIdLogPane, tab), TwoCharacters(dialog) / 2)
                          << log.substr(secondLine, tab - secondLine);
                  }
              });
}

// The line count of a pane at each of its paints, whichever thread it belongs to.
class PaintWatch {
public:
    // Puts its own window procedure in front of the control's and keeps the old one to pass
    // messages on to. One watch at a time, since the procedure finds its object through a single
    // static pointer.
    explicit PaintWatch(HWND control)
        : window(control),
          original(SetWindowLongPtrW(control, GWLP_WNDPROC,
                                     reinterpret_cast<LONG_PTR>(&PaintWatch::Procedure))) {
        watch = this;
    }
    ~PaintWatch() {
        SetWindowLongPtrW(window, GWLP_WNDPROC, original);
        watch = nullptr;
    }
    // A copy would put the old procedure back a second time, and the static pointer knows only the
    // object that was constructed.
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Returns a copy made under the lock, because paints are recorded on the dialog's thread while
    // the test reads from another.
    std::vector<LRESULT> LinesAtPaints() const {
        const std::lock_guard lock(guard);
        return linesAtPaints;
    }

private:
    static LRESULT CALLBACK Procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) {
            // Sent to the same window, so it comes back through this procedure as another message.
            // It is asked before the lock is taken, which keeps the lock to the push alone.
            const LRESULT lines = SendMessageW(control, EM_GETLINECOUNT, 0, 0);
            const std::lock_guard lock(watch->guard);
            watch->linesAtPaints.push_back(lines);
        }
        // The paint is passed on as well, otherwise the area would stay marked for painting. The
        // old procedure may be a handle and not an address, which CallWindowProcW allows for.
        return CallWindowProcW(reinterpret_cast<WNDPROC>(watch->original), control, message, wParam,
                               lParam);
    }

    // A window procedure is a plain function without an object, hence the static pointer.
    static inline PaintWatch* watch = nullptr;
    HWND window;
    LONG_PTR original;
    // Protects linesAtPaints, and is mutable so that the const reader can lock it.
    mutable std::mutex guard;
    std::vector<LRESULT> linesAtPaints;
};

TEST_F(WatchWindowTest, ARefreshOfManyLinesPaintsTheLogOnceWhenItHasAppendedThem) {
    for (std::uint32_t pid = 1; pid <= 60; ++pid) {
        Watch(pid, "worker.exe");
    }
    RunWindow({"tarnweld", "2000", "worker.exe"}, "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
        const HWND log = GetDlgItem(dialog, kIdLogPane);
        // Gets paints still due from the opening of the dialog done before the watch begins, so
        // they aren't counted.
        UpdateWindow(log);
        const PaintWatch paints(log);
        Tick(dialog);
        // The paint comes from the dialog's message loop some time after the tick, so it is polled
        // for, up to 20 seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Painted, and nothing left to paint.
        while ((paints.LinesAtPaints().empty() || GetUpdateRect(log, nullptr, FALSE)) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // One entry means one paint, and 61 is the 60 lines plus the empty last one. A paint
        // halfway through the appending would add an entry with a lower count.
        EXPECT_EQ(paints.LinesAtPaints(), std::vector<LRESULT>{61});
        EXPECT_GT(desktop_testing::FirstVisibleLine(dialog, kIdLogPane), 0);
    });
}

TEST_F(WatchWindowTest, TheLogPaneTakesTheTextOfItsNewestLines) {
    for (std::uint32_t pid = 1; pid <= 60; ++pid) {
        Watch(pid, "worker.exe");
    }
    RunWindow({"tarnweld", "2000", "worker.exe"}, "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
        Tick(dialog);
        const std::string log = ControlText(dialog, kIdLogPane);
        // The length of the first line with its line feed; the control must accept that much for
        // each of the kLogLineLimit lines.
        const auto lineLength = static_cast<LRESULT>(log.find('\n') + 1);
        EXPECT_GE(SendDlgItemMessageW(dialog, kIdLogPane, EM_GETLIMITTEXT, 0, 0),
                  static_cast<LRESULT>(kLogLineLimit) * lineLength);
    });
}

TEST_F(WatchWindowTest, TheBigAndTheSmallIconAreOneHandleOfTheSystemsIconSize) {
    RunWindow({"tarnweld", "2000"}, "Tarnweld Refresh 2000 ms", [&](HWND dialog) {
        const auto big = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0)), big);
        ICONINFO info{};
        // GetIconInfo makes new bitmaps that belong to the caller, so both are deleted below. The
        // mask is measured because an icon has one even when it has no colour bitmap.
        ASSERT_TRUE(GetIconInfo(big, &info));
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, GetSystemMetrics(SM_CXICON));
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    });
}

// Collects the texts of the tooltips that belong to this dialog. Tooltip windows are top-level and
// owned, not children, so the search goes through all top-level windows of the class and picks by
// owner.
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
            // The size without the structure's newest field, which older versions of the common
            // controls also accept.
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            // The tooltip control writes the text into this buffer; it was zeroed, so a tool
            // without text gives an empty string.
            tool.lpszText = text;
            SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&tool));
            tips.emplace_back(text);
        }
    }
    return tips;
}

TEST_F(WatchWindowTest, TheDrivePaneHasANoteOnlyWhereItSaysMore) {
    // A drive mounted at "/" gets a note with its mount point and file system; one mounted at its
    // own root "C:\" has nothing to add, so no tooltip may exist.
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

// The dialog gives the focus back to the pane that had it, and a pane that asked for it would
// have its whole text selected there.
TEST_F(WatchWindowTest, AMinimisedAndRestoredWindowKeepsTheLogsCaretAndSelection) {
    processes.processes = {{"a.exe", 1}, {"b.exe", 2}, {"c.exe", 3}};
    RunWindow(
        {"tarnweld", "3000", "a.exe", "b.exe", "c.exe"}, "Tarnweld Refresh 3000 ms",
        [&](HWND dialog) {
            Tick(dialog);
            for (const int id : {kIdLogPane, kIdCpuMemoryPane, kIdDrivePane, kIdSpinnerPane}) {
                // A control that reports this flag gets all its text selected when the dialog
                // manager moves the focus to it.
                const LRESULT codes = SendMessageW(GetDlgItem(dialog, id), WM_GETDLGCODE, 0, 0);
                EXPECT_EQ(codes & DLGC_HASSETSEL, 0) << id;
            }
            HWND log = GetDlgItem(dialog, kIdLogPane);
            SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(log), TRUE);
            // Neither empty nor the whole text, so that both a lost selection and a select-all
            // would be noticed.
            CHARRANGE chosen{12, 20};
            SendMessageW(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&chosen));
            // Both commands are sent, not posted, so the window is restored by the time the
            // selection is read.
            SendMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            SendMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
            CHARRANGE kept{};
            SendMessageW(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
            EXPECT_EQ(kept.cpMin, 12);
            EXPECT_EQ(kept.cpMax, 20);
        });
}

TEST_F(WatchWindowTest, WithoutArgumentsTheUsageBoxComesFirst) {
    // Runs its own thread instead of using RunWindow, because the whole application is started
    // here and two windows appear one after the other.
    std::thread steps([] {
        HWND box = WaitForWindow(L"#32770", kUsageCaption);
        ASSERT_NE(box, nullptr);
        // The main dialog must not exist while the usage box is still open; Enter then dismisses
        // the box and lets the program go on.
        EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld Refresh 2000 ms"));
        desktop_testing::TypeKey(box, VK_RETURN);
        // With no interval given the caption says 2000 ms, which is how the dialog is found.
        HWND dialog = WaitForWindow(L"#32770", "Tarnweld Refresh 2000 ms");
        ASSERT_NE(dialog, nullptr);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    CWatchApp app(platform);
    app.Run(*backend, {"tarnweld"});
    steps.join();
    // Looks at the first priority class that was set, whatever may have followed it.
    EXPECT_EQ(scheduler.history.front(), platform::PriorityClass::Idle);
}

}  // namespace
}  // namespace tarnweld
