/*
 * Runs a TerminalBackend with real curses on a pseudo-terminal, inside the test process. A test
 * types keys, changes the size, hangs up or raises a signal, often from a dialog's timer tick,
 * while a reader thread collects what is drawn. The results are read from the dialog, from the
 * terminal's modes and from the collected screen. The backend has to be destroyed before Close,
 * which closes the streams it was given.
 */
#include "ui/terminal/TerminalBackend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MainTemplate.h"
#include "ui/Dialog.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace tarnweld::ui {
namespace {

// A pseudo-terminal that a test types into and whose screen output it collects.
class PseudoTerminal {
public:
    PseudoTerminal(int rows, int cols) {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            std::abort();
        }
        // Each stream gets its own duplicate, so closing it leaves the slave descriptor open for
        // Modes.
        out = fdopen(dup(slave), "w");
        in = fdopen(dup(slave), "r");
        if (pipe(stopReading) != 0) {
            std::abort();
        }
        // Started last, because it uses the master and the pipe. Without a reader the terminal's
        // buffer could fill up and block the program's drawing.
        reader = std::thread([this] { ReadScreen(); });
    }
    ~PseudoTerminal() {
        // Joins the reader if it still runs: it must not be left polling a closed master, and
        // destroying a joinable thread would end the process.
        Close();
        if (master >= 0) {
            close(master);
        }
        close(stopReading[0]);
        close(stopReading[1]);
    }

    void Type(const std::string& keys) const {
        [[maybe_unused]] const auto written = write(master, keys.data(), keys.size());
    }
    void Resize(int rows, int cols) const {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
        ioctl(master, TIOCSWINSZ, &size);
    }
    termios Modes() const {
        // Read through the slave, so the modes have to be taken before Close.
        termios modes{};
        tcgetattr(slave, &modes);
        return modes;
    }
    // Hangs up and returns all that was drawn.
    const std::string& Close() {
        // A joinable reader means that the terminal has not been closed yet, which lets a test
        // call Close and the destructor call it again. The streams and the slave all have to be
        // closed before the join, as the reader sees the end only when the last slave descriptor
        // is gone.
        if (reader.joinable()) {
            std::fclose(out);
            std::fclose(in);
            close(slave);  // the reader reads what is left, then sees the end
            reader.join();
        }
        return screen;
    }
    // The terminal goes away while the program still holds it, as when its window is closed.
    void HangUp() {
        // The byte wakes the reader out of its poll, so that it has left the master before this
        // closes it. The -1 keeps the destructor from closing the descriptor a second time.
        [[maybe_unused]] const auto written = write(stopReading[1], "x", 1);
        reader.join();
        close(master);
        master = -1;
    }

    std::FILE* out = nullptr;
    std::FILE* in = nullptr;

private:
    void ReadScreen() {
        char buffer[4096];
        pollfd fds[2] = {{master, POLLIN, 0}, {stopReading[0], POLLIN, 0}};
        // Waits without a time limit for output or for the byte from HangUp, which ends the loop
        // before anything more is read.
        while (poll(fds, 2, -1) > 0 && fds[1].revents == 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            screen.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int master = -1;
    int slave = -1;
    int stopReading[2] = {-1, -1};
    std::thread reader;
    // Has no lock: the reader thread appends to it, and it may be read only after the join.
    std::string screen;
};

// A dialog over the main template that records how it ended. OnClose adds to calls, while OnOK and
// OnCancel keep the spinner's text before the base class ends the dialog.
class MainDialog : public CDialog {
public:
    explicit MainDialog(Backend& shownBy) : CDialog(shownBy, MainTemplate()) {}

    std::function<void(MainDialog&)> onTick;
    std::vector<std::string> calls;
    std::string spinnerAtEnd;
    int ticks = 0;
    CRichEditCtrl log;
    CRichEditCtrl spinner;

protected:
    void DoDataExchange() override {
        DDX_Control(1003, spinner);
        DDX_Control(1000, log);
    }
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        spinner.SetWindowText("|");
        // The control sequence is there to be looked for on the screen: it may appear only in its
        // escaped form.
        log.AppendText("12:00:00\tHOST\tevil\x1b]0;pwned\x07 (42)\n");
        // Without a callback no timer is started, so OnTimer does not call an empty function.
        if (onTick) {
            SetTimer(1, 10);
        }
        return true;
    }
    void OnTimer(unsigned) override {
        ++ticks;
        onTick(*this);
    }
    void OnClose() override {
        calls.push_back("close");
        CDialog::OnClose();
    }
    void OnOK() override {
        spinnerAtEnd = spinner.GetWindowText();
        CDialog::OnOK();
    }
    void OnCancel() override {
        spinnerAtEnd = spinner.GetWindowText();
        CDialog::OnCancel();
    }
};

class TerminalBackendTest : public testing::Test {
protected:
    // Fixes the terminal description, so that the key sequences do not depend on where the tests
    // run.
    void SetUp() override { setenv("TERM", "xterm", 1); }
};

TEST_F(TerminalBackendTest, KeysEditTheSpinnerAndEndTheDialogAndTheTerminalIsRestored) {
    struct Case {
        const char* keys;
        int result;
        const char* spinner;
    };
    // The spinner starts as "|" with the cursor before it. Three Tabs go from the log to the
    // spinner, so "ab" gives "ab|". In the second row 'x' is typed while the log has the focus and
    // is lost, then Right steps over the bar and 'z' gives "|z". In the third, Shift-Tab wraps to
    // the spinner, Backspace finds nothing before the cursor and Delete takes the bar. In the
    // last, End and 'a' give "|a", then Home and 'b' give "b|a".
    for (const Case c : {Case{"\t\t\tab\r", kIdOk, "ab|"},
                         {"x\t\t\t\x1bOCz\x1b", kIdCancel, "|z"},
                         {"\x1b[Z\x7f\x1b[3~7\n", kIdOk, "7"},
                         // keys that xterm's description lacks, as under tmux with TERM=xterm
                         {"\x1b[Z\x1b[4~a\x1b[1~b\r", kIdOk, "b|a"}}) {
        PseudoTerminal terminal(26, 80);
        const termios before = terminal.Modes();
        {
            auto backend = TerminalBackend::Start(terminal.out, terminal.in);
            ASSERT_NE(backend, nullptr);
            terminal.Type(c.keys);
            MainDialog dialog(*backend);
            EXPECT_EQ(dialog.DoModal(), c.result) << c.keys;
            EXPECT_EQ(dialog.spinnerAtEnd, c.spinner) << c.keys;
        }
        // The block above has destroyed the backend, so these are the modes it left behind.
        const termios after = terminal.Modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        const std::string& output = terminal.Close();
        EXPECT_EQ(output.find("\x1b]0;pwned"), std::string::npos)
            << "raw escape reached the screen";
        EXPECT_NE(output.find("\\x1b]0;pwned\\x07 (42)"), std::string::npos);
    }
}

TEST_F(TerminalBackendTest, ResizeToASmallerScreenClipsAndGoesOn) {
    PseudoTerminal terminal(26, 80);
    auto backend = TerminalBackend::Start(terminal.out, terminal.in);
    ASSERT_NE(backend, nullptr);
    MainDialog dialog(*backend);
    dialog.onTick = [&terminal](MainDialog& self) {
        if (self.ticks == 1) {
            terminal.Resize(8, 30);
        } else if (self.ticks == 2) {
            // LINES and COLS are curses' own variables: the size set in the first tick must have
            // reached curses by the second.
            EXPECT_EQ(LINES, 8);
            EXPECT_EQ(COLS, 30);
            // Too small for the contents of any pane; the append in the next tick makes the dialog
            // draw on it.
            terminal.Resize(2, 3);
        } else if (self.ticks == 3) {
            self.log.AppendText("more\n");
        } else {
            self.EndDialog(kIdOk);
        }
    };
    EXPECT_EQ(dialog.DoModal(), kIdOk);
}

TEST_F(TerminalBackendTest, UsageBoxWaitsForEnterOrEscapeAndAStopSignalEndsAll) {
    PseudoTerminal terminal(26, 80);
    auto backend = TerminalBackend::Start(terminal.out, terminal.in);
    ASSERT_NE(backend, nullptr);
    // The 'x' must not close the box; the Enter after it does.
    terminal.Type("x\r");
    backend->MessageBox("Please use Tarnweld.exe like this:", "Parameters error");
    terminal.Type("\x1b");
    backend->MessageBox("again", "Parameters error");

    // Nothing more is typed, so the box and the dialog below can end only through this signal. The
    // box must not use it up, or the dialog would go on waiting.
    std::raise(SIGTERM);
    backend->MessageBox("stopped", "Parameters error");
    MainDialog dialog(*backend);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    backend.reset();
    EXPECT_NE(terminal.Close().find("Parameters error"), std::string::npos);
}

TEST_F(TerminalBackendTest, EndedInputNeitherBlocksTheBoxNorSpinsTheDialog) {
    PseudoTerminal terminal(26, 80);
    // Reading from /dev/null gives the end of the input at once.
    std::FILE* nothing = std::fopen("/dev/null", "r");
    {
        auto backend = TerminalBackend::Start(terminal.out, nothing);
        ASSERT_NE(backend, nullptr);
        backend->MessageBox("nobody can answer", "Parameters error");
        MainDialog dialog(*backend);
        dialog.onTick = [](MainDialog& self) {
            if (self.ticks == 3) {
                self.EndDialog(kIdOk);
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdOk);
    }
    std::fclose(nothing);
    const std::string& output = terminal.Close();
    EXPECT_NE(output.find("nobody can answer"), std::string::npos);
    EXPECT_NE(output.find("(42)"), std::string::npos);
}

// Input that never ends, such as yes(1) piped into the program, leaves room for the timers and
// the signals.
TEST_F(TerminalBackendTest, EndlessInputStarvesNeitherTheTimersNorTheSignals) {
    PseudoTerminal terminal(26, 80);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* input = fdopen(fds[0], "r");
    std::atomic<bool> writing = true;
    std::thread yes([&] {
        const std::string lines(65536, 'y');
        while (writing) {
            // Blocks whenever the pipe is full, which keeps input waiting for the backend all the
            // time.
            [[maybe_unused]] const auto written = write(fds[1], lines.data(), lines.size());
        }
        close(fds[1]);
    });
    {
        auto backend = TerminalBackend::Start(terminal.out, input);
        ASSERT_NE(backend, nullptr);
        MainDialog dialog(*backend);
        dialog.onTick = [](MainDialog& self) {
            if (self.ticks == 5) {
                std::raise(SIGTERM);
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        // The signal raised in the fifth tick has to be seen before a sixth one comes.
        EXPECT_EQ(dialog.ticks, 5);
    }
    // The order matters. The writer may be blocked on the full pipe, so the flag is cleared first
    // and the pipe is then drained until the writer closes its end and read returns 0. Joining
    // before the drain could wait for ever.
    writing = false;
    char drain[65536];
    while (read(fds[0], drain, sizeof drain) > 0) {
    }
    yes.join();
    std::fclose(input);
}

// An arrow key whose sequence the terminal's description lacks, cut by the end of a batch of
// keys, is still one key: its Escape alone would end the dialog.
TEST_F(TerminalBackendTest, AKeySequenceAtTheEndOfABatchIsNotTakenForEscape) {
    PseudoTerminal terminal(26, 80);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The Escape is byte 256 of 258, so a batch of 256 keys would end between it and its "[A".
    const std::string keys = std::string(255, 'x') + "\x1b[A";
    ASSERT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    std::FILE* input = fdopen(fds[0], "r");
    {
        auto backend = TerminalBackend::Start(terminal.out, input);
        ASSERT_NE(backend, nullptr);
        MainDialog dialog(*backend);
        dialog.onTick = [](MainDialog& self) {
            if (self.ticks == 3) {
                std::raise(SIGTERM);
            }
        };
        dialog.DoModal();
        // An Escape taken alone would also give kIdCancel, but without a call to OnClose. The
        // recorded "close" shows that the signal ended the dialog.
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
    // The write end stays open until here, so that the dialog does not meet the end of its input.
    close(fds[1]);
    std::fclose(input);
}

// A terminal that hangs up ends the dialog like its close box, with or without SIGHUP, and a
// SIGHUP leaves the terminal's modes as they were.
TEST_F(TerminalBackendTest, AHangUpEndsTheDialogAndLeavesTheTerminalAsItWas) {
    {
        PseudoTerminal terminal(26, 80);
        auto backend = TerminalBackend::Start(terminal.out, terminal.in);
        ASSERT_NE(backend, nullptr);
        MainDialog dialog(*backend);
        dialog.onTick = [&terminal](MainDialog& self) {
            if (self.ticks == 2) {
                terminal.HangUp();
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
    // A second terminal, since the modes can no longer be compared on one that was hung up. Here
    // only the signal comes and the terminal stays.
    PseudoTerminal terminal(26, 80);
    const termios before = terminal.Modes();
    {
        auto backend = TerminalBackend::Start(terminal.out, terminal.in);
        ASSERT_NE(backend, nullptr);
        MainDialog dialog(*backend);
        dialog.onTick = [](MainDialog& self) {
            if (self.ticks == 2) {
                std::raise(SIGHUP);
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
    const termios after = terminal.Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_NE(terminal.Close().find("\x1b[?1049l"), std::string::npos)
        << "the alternate screen ends";
}

}  // namespace
}  // namespace tarnweld::ui
