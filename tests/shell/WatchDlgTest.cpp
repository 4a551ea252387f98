/*
 * Drives the real main window and application object through scripted runs and checks what a user
 * would see. A test sets up the fakes in a harness, then Run opens the dialog on a command line
 * and calls the script while the dialog is modal. Nothing moves on its own: a refresh happens when
 * the script calls FireTimers, so fakes changed between two calls are seen by the later one. The
 * application tests at the end call Run on the application object directly, to check the order of
 * priority class, usage box, rich edit set-up and dialog.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ShellHarness.h"
#include "shell/WatchApp.h"

namespace tarnweld::testing {
namespace {

using platform::DriveType;

// An argument of 3000 is kept, while 1500, -5 and text that is no number all end at 2000. Caption
// and timer are checked against the same value so that they cannot drift apart.
TEST(WatchDlg, CaptionCarriesTheIntervalAndTimerOneRunsAtIt) {
    const struct {
        const char* argument;
        unsigned interval;
    } cases[] = {{"3000", 3000}, {"2000", 2000}, {"1500", 2000}, {"-5", 2000}, {"abc", 2000}};
    for (const auto& c : cases) {
        ShellHarness harness;
        harness.Run({"tarnweld", c.argument, "sleep"}, [&](ui::MemoryDialogWindow& window) {
            EXPECT_EQ(window.GetCaption(),
                      "Tarnweld Refresh " + std::to_string(c.interval) + " ms");
            EXPECT_EQ(window.TimerInterval(1), c.interval);
            // No tick has fired yet: the spinner shows its starting character, and the log and CPU
            // panes stay empty until the first refresh.
            EXPECT_EQ(window.PaneText(kIdSpinnerPane), "|");
            EXPECT_EQ(window.PaneText(kIdLogPane), "");
            EXPECT_EQ(window.PaneText(kIdCpuMemoryPane), "");
        });
    }
}

TEST(WatchDlg, SpinnerTurnsOnEveryTickKeepingWhatFollowsTheFirstCharacter) {
    ShellHarness harness;
    harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
        // One full turn is four ticks, so the fifth expectation repeats the first. The third
        // string is a single backslash.
        for (const char* expected : {"/", "-", "\\", "|", "/"}) {
            window.FireTimers();
            EXPECT_EQ(window.PaneText(kIdSpinnerPane), expected);
        }
        // Only the first character turns; the rest of what the user typed must survive a whole
        // turn.
        window.TypeInPane(kIdSpinnerPane, "|abc");
        for (const char* expected : {"/abc", "-abc", "\\abc", "|abc"}) {
            window.FireTimers();
            EXPECT_EQ(window.PaneText(kIdSpinnerPane), expected);
        }
        // A first character outside the cycle stops the spinner, even with a cycle character after
        // it.
        window.TypeInPane(kIdSpinnerPane, "x|");
        window.FireTimers();
        EXPECT_EQ(window.PaneText(kIdSpinnerPane), "x|");
        // An empty pane has no first character to turn, and the tick must leave it empty.
        window.TypeInPane(kIdSpinnerPane, "");
        window.FireTimers();
        EXPECT_EQ(window.PaneText(kIdSpinnerPane), "");
    });
}

TEST(WatchDlg, CloseBoxStopsTheTimerBeforeTheDialogEnds) {
    ShellHarness harness;
    harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
        ASSERT_TRUE(window.HasTimer(1));
        window.ClickClose();
        // The memory window keeps its timers when a dialog ends, so a missing timer here shows
        // that the dialog killed it itself.
        EXPECT_FALSE(window.HasTimer(1));
        EXPECT_TRUE(window.ended());
    });
}

TEST(WatchDlg, CpuAndMemoryLine) {
    ShellHarness harness;
    harness.memory.status.totalPhys = 267'894'784;
    harness.memory.status.availPhys = 123'456'789;
    harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
        window.FireTimers();
        const std::string line = window.PaneText(kIdCpuMemoryPane);
        EXPECT_EQ(line.substr(0, 6), "CPU : ");
        EXPECT_NE(line.find("x"), std::string::npos);
        EXPECT_EQ(line.substr(line.find('\t')), "\tMEM 256 MB:118.36 MB");
        harness.memory.status.availPhys = 1'000'000;
        window.FireTimers();
        // The tab position comes from the first line, so this check relies on the CPU part being
        // equally long in both lines.
        EXPECT_EQ(window.PaneText(kIdCpuMemoryPane).substr(line.find('\t')),
                  "\tMEM 256 MB:1.58 MB");
    });
}

// 40,015,757,312 bytes with 12,345,678,901 free, and 10 GiB with 2 GiB free.
void AddDrive(ShellHarness& harness, char letter, DriveType type, bool large = true) {
    auto& drive = harness.drives.Add(letter, type);
    drive.mountPoint = letter == 'C' ? "/" : std::string("/mnt/") + letter;
    // The first field, the bytes available to the caller, is 0, so a line built from it instead of
    // the free bytes would fail. In units of 1,073,741,824 bytes the large drive gives 37.27 GB
    // with 11.50 GB free.
    drive.spaceEx = large ? platform::DiskFreeSpaceEx{0, 40'015'757'312, 12'345'678'901}
                          : platform::DiskFreeSpaceEx{0, 10'737'418'240, 2'147'483'648};
    drive.volume = platform::VolumeInformation{"", 1, "ext4"};
}

// Free space comes before the total, and each entry ends in two spaces, so two entries simply join
// up. A CD-ROM at D: or a network drive at C: drops out without hiding the other letter, and a
// list that starts at E: gives an empty line.
TEST(WatchDlg, DriveLineShowsCAndDUntilTheFirstOtherLetter) {
    const std::string c = "C:(11.50 GB/37.27 GB)  ";
    const std::string d = "D:(2.00 GB/10.00 GB)  ";
    const struct {
        std::vector<std::pair<char, DriveType>> drives;
        std::string line;
    } cases[] = {
        {{{'C', DriveType::Fixed}, {'D', DriveType::Fixed}}, c + d},
        {{{'C', DriveType::Fixed}, {'D', DriveType::CdRom}}, c},
        {{{'C', DriveType::Fixed}}, c},
        {{{'C', DriveType::Fixed}, {'E', DriveType::Fixed}, {'F', DriveType::Fixed}}, c},
        {{{'C', DriveType::Remote}, {'D', DriveType::Fixed}}, d},
        {{{'D', DriveType::Fixed}}, d},
        {{{'E', DriveType::Fixed}, {'F', DriveType::Fixed}}, ""},
        {{}, ""},
    };
    for (const auto& test : cases) {
        ShellHarness harness;
        for (const auto& [letter, type] : test.drives) {
            // Only C: gets the large sizes, so figures shown under the wrong letter would be
            // noticed.
            AddDrive(harness, letter, type, letter == 'C');
        }
        harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
            window.FireTimers();
            EXPECT_EQ(window.PaneText(kIdDrivePane), test.line);
        });
    }
}

// A letter handed out over mount points is explained; one that is the system's own name for the
// drive (as on Windows, where C: is C:) would only be repeated, so it is not.
TEST(WatchDlg, DriveLineToolTipSaysWhatTheLettersStandForWhereTheyAreNotTheirOwn) {
    // Explained letters are joined by a semicolon, and one that stands alone gets no separator.
    // With neither C: nor D: present the tip says so, although E: is the system's own name.
    const struct {
        std::vector<std::pair<char, std::string>> drives;  // letter, mount point
        std::string tip;
    } cases[] = {
        {{{'C', "/"}, {'D', "/mnt/D"}}, "C: is / (ext4); D: is /mnt/D (ext4)"},
        {{{'C', "C:\\"}, {'D', "D:\\"}}, ""},
        {{{'C', "C:\\"}, {'D', "/mnt/D"}}, "D: is /mnt/D (ext4)"},
        {{{'E', "E:\\"}}, "No fixed drive stands for C: or D:"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tip);
        ShellHarness harness;
        for (const auto& [letter, mountPoint] : test.drives) {
            AddDrive(harness, letter, DriveType::Fixed);
            // Replaces the mount point AddDrive derived from the letter. This must happen before
            // Run, as the first tick already reads it.
            harness.drives.drives[letter].mountPoint = mountPoint;
        }
        harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
            window.FireTimers();
            EXPECT_EQ(window.ToolTip(kIdDrivePane), test.tip);
        });
    }
}

// A drive list that cannot be read (no /proc/self on Linux) would leave the line empty or
// stale without a word: it is said once, and so is the end of it.
TEST(WatchDlg, ADriveListThatCannotBeReadIsSaidOnceAndSoIsItsEnd) {
    ShellHarness harness;
    AddDrive(harness, 'C', DriveType::Fixed);
    // Set before the window opens, so no list has ever been read and the drive line has nothing
    // older to show.
    harness.drives.loadFails = true;
    harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
        window.FireTimers();
        window.FireTimers();
        EXPECT_EQ(window.PaneText(kIdDrivePane), "");
        EXPECT_EQ(window.notices,
                  std::vector<std::string>{"the drive list cannot be read; until it can, the "
                                           "drive line is not updated"});
        harness.drives.loadFails = false;
        window.FireTimers();
        window.FireTimers();
        window.FireTimers();
        EXPECT_EQ(window.PaneText(kIdDrivePane), "C:(11.50 GB/37.27 GB)  ");
        // Three good ticks add just two entries to the first notice: the recovery text and an
        // empty one. A notice on every tick would make this list longer.
        EXPECT_EQ(window.notices, (std::vector<std::string>{
                                      window.notices[0], "the drive list can be read again", ""}));
    });
}

TEST(WatchDlg, AppendLogKeepsTheNewestLineInView) {
    ShellHarness harness;
    std::vector<fakes::FakeProcess> many;
    // Each worker gets its own pid and matches the watched name, so the first tick should log 300
    // lines.
    for (std::uint32_t pid = 1; pid <= 300; ++pid) {
        many.push_back({"worker", pid});
    }
    harness.processes.processes = many;
    harness.Run({"tarnweld", "2000", "worker"}, [&](ui::MemoryDialogWindow& window) {
        window.FireTimers();
        // Top line plus lines in view must reach the end of the log: if 20 lines fit, the top line
        // has to be 280.
        EXPECT_EQ(window.TopLine(kIdLogPane) + window.VisibleLines(kIdLogPane), 300);
    });
}

// Adds nothing to the base class but its constructors, so the tests below exercise the base's own
// behaviour.
class WatchApp : public CWatchApp {
public:
    using CWatchApp::CWatchApp;
};

TEST(WatchApp, UsageBoxComesFirstOnlyWithoutArgumentsThenTheWindowOpensAtTheIdleClass) {
    for (const auto& commandLine : {std::vector<std::string>{"tarnweld"}, {"tarnweld", "500"}}) {
        ShellHarness harness;
        bool windowOpened = false;
        harness.backend.whileModal = [&](ui::MemoryDialogWindow& window) {
            windowOpened = true;
            EXPECT_EQ(window.GetCaption(), "Tarnweld Refresh 2000 ms");
            // The script runs once the dialog is up, so a box already counted here must have come
            // before the window.
            EXPECT_EQ(harness.backend.messageBoxes.size(), commandLine.size() == 1 ? 1U : 0U);
            window.ClickClose();
        };
        WatchApp app(harness.platform);
        EXPECT_EQ(app.Run(harness.backend, commandLine), 0);
        // Without this flag a window that never opened would skip the script's checks and still
        // pass.
        EXPECT_TRUE(windowOpened);
        ASSERT_FALSE(harness.scheduler.history.empty());
        // The first class ever set and the one left at the end must both be idle.
        EXPECT_EQ(harness.scheduler.history.front(), platform::PriorityClass::Idle);
        EXPECT_EQ(harness.scheduler.current, platform::PriorityClass::Idle);
        if (commandLine.size() == 1) {
            ASSERT_EQ(harness.backend.messageBoxes.size(), 1U);
            EXPECT_EQ(harness.backend.messageBoxes[0].second, "Parameters error");
            EXPECT_EQ(harness.backend.messageBoxes[0].first,
                      "Please use Tarnweld.exe like this:\n"
                      "Tarnweld.exe RefreshTime(ms) prog1.exe prog2.exe prog3.exe ...\n"
                      "Exemple: Tarnweld.exe 2000 iexplore.exe msinm.exe msdev.exe");
        }
    }
}

// The box shows the class in force when it came up.
class BoxAfterClass final : public ui::MemoryBackend {
public:
    explicit BoxAfterClass(fakes::FakeScheduler& watched) : scheduler(watched) {}
    void MessageBox(std::string_view text, std::string_view caption) override {
        // Read before the base class records the box, so it holds the class at that moment. It
        // stays empty if no box is shown, which also fails the comparison with the idle class.
        classAtTheBox = scheduler.current;
        MemoryBackend::MessageBox(text, caption);
    }

    // Held by reference: the scheduler must outlive this backend.
    fakes::FakeScheduler& scheduler;
    std::optional<platform::PriorityClass> classAtTheBox;
};

TEST(WatchApp, TheIdleClassComesBeforeTheUsageBoxAndTheRichEditLibraryAfterIt) {
    ShellHarness harness;
    BoxAfterClass backend(harness.scheduler);
    backend.whileModal = [](ui::MemoryDialogWindow& window) { window.ClickClose(); };
    WatchApp app(harness.platform);
    app.Run(backend, {"tarnweld"});
    EXPECT_EQ(backend.classAtTheBox, platform::PriorityClass::Idle);
    EXPECT_EQ(backend.events, (std::vector<ui::MemoryEvent>{ui::MemoryEvent::MessageBoxShown,
                                                            ui::MemoryEvent::RichEditInitialised,
                                                            ui::MemoryEvent::DialogCreated}));
}

}  // namespace
}  // namespace tarnweld::testing
