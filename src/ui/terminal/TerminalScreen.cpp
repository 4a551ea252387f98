#include "ui/terminal/TerminalScreen.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>

#include "text/Utf8.h"
#include "ui/terminal/EscapeSequences.h"

namespace tarnweld::ui {

namespace {

// Long enough for the rest of an arrow key's sequence, short enough that Escape feels at once.
constexpr int kEscapeDelayMilliseconds = 25;
// More than anyone types between two looks at the timers; a batch may run on by the longest
// key sequence, so as not to end inside one.
constexpr std::size_t kKeysPerWake = 256;
constexpr std::size_t kLongestSequence = 16;

Key FunctionKey(wint_t code) {
    switch (code) {
        case KEY_BTAB:
            return {KeyName::BackTab};
        case KEY_ENTER:
            return {KeyName::Enter};
        case KEY_BACKSPACE:
            return {KeyName::Backspace};
        case KEY_DC:
            return {KeyName::Delete};
        case KEY_LEFT:
            return {KeyName::Left};
        case KEY_RIGHT:
            return {KeyName::Right};
        case KEY_UP:
            return {KeyName::Up};
        case KEY_DOWN:
            return {KeyName::Down};
        case KEY_PPAGE:
            return {KeyName::PageUp};
        case KEY_NPAGE:
            return {KeyName::PageDown};
        case KEY_HOME:
            return {KeyName::Home};
        case KEY_END:
            return {KeyName::End};
        case KEY_RESIZE:
            return {KeyName::Resize};
        default:
            return {KeyName::Other};
    }
}

Key CharacterKey(wint_t code) {
    switch (code) {
        case L'\t':
            return {KeyName::Tab};
        case L'\n':
        case L'\r':
            return {KeyName::Enter};
        case 0x1B:
            return {KeyName::Escape};
        case 0x08:
        case 0x7F:
            return {KeyName::Backspace};
        default:
            break;
    }
    const auto character = static_cast<char32_t>(code);
    return text::IsControl(character) ? Key{KeyName::Other} : Key{KeyName::Character, character};
}

}  // namespace

struct TerminalScreen::Session {
    Session(SCREEN* terminal, WINDOW* keys, int inFd, int outFd)
        : screen(terminal),
          input(keys),
          inputFd(inFd),
          outputFd(outFd),
          inputIsTerminal(inFd >= 0 && isatty(inFd) == 1) {}
    ~Session() {
        delwin(input);
        endwin();
        delscreen(screen);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SCREEN* screen;
    WINDOW* input;  // a pad, which reading does not refresh
    int inputFd;    // -1 for no keys at all
    int outputFd;
    bool inputIsTerminal;  // asked at the start: a terminal that hung up no longer says it is one
};

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::FILE* out, std::FILE* in) {
    std::setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(nullptr, out, in != nullptr ? in : stdin);
    if (screen == nullptr) {
        return nullptr;
    }
    set_term(screen);
    cbreak();
    noecho();
    nonl();
    set_escdelay(kEscapeDelayMilliseconds);
    curs_set(0);
    WINDOW* input = newpad(1, 1);
    keypad(input, TRUE);
    nodelay(input, TRUE);
    auto session =
        std::make_unique<Session>(screen, input, in != nullptr ? fileno(in) : -1, fileno(out));
    return std::unique_ptr<TerminalScreen>(new TerminalScreen(std::move(session)));
}

TerminalScreen::TerminalScreen(std::unique_ptr<Session> opened)
    : session(std::move(opened)), inputOpen(session->inputFd >= 0) {}

TerminalScreen::~TerminalScreen() = default;

TerminalScreen::Wake TerminalScreen::Wait(int stopFd, int timeoutMilliseconds) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {session->inputFd, POLLIN, 0}};
    const nfds_t count = inputOpen ? 2 : 1;
    Wake wake;
    if (poll(fds, count, timeoutMilliseconds) > 0) {
        wake.stopped = (fds[0].revents & POLLIN) != 0;
        int waiting = 0;
        // Readable with nothing to read is the end of the input; of a terminal, its hang-up.
        if (inputOpen && fds[1].revents != 0 &&
            (ioctl(session->inputFd, FIONREAD, &waiting) != 0 || waiting == 0)) {
            inputOpen = false;
            hungUp = session->inputIsTerminal;
        }
    }
    if (inputOpen) {
        ReadKeys(wake.keys);
    }
    CheckSize(wake.keys);
    return wake;
}

void TerminalScreen::ReadKeys(std::vector<Key>& keys) {
    std::vector<Key> read;
    wint_t code = 0;
    const auto mayReadMore = [&read] {
        return read.size() < kKeysPerWake ||
               (read.size() < kKeysPerWake + kLongestSequence && EndsInsideASequence(read));
    };
    for (int kind; mayReadMore() && (kind = wget_wch(session->input, &code)) != ERR;) {
        read.push_back(kind == KEY_CODE_YES ? FunctionKey(code) : CharacterKey(code));
    }
    const std::vector<Key> joined = JoinEscapeSequences(read);
    keys.insert(keys.end(), joined.begin(), joined.end());
}

// Where curses has not yet seen a new size, it is told here.
void TerminalScreen::CheckSize(std::vector<Key>& keys) {
    winsize size{};
    if (ioctl(session->outputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return;
    }
    if (is_term_resized(size.ws_row, size.ws_col)) {
        resize_term(size.ws_row, size.ws_col);
        keys.push_back({KeyName::Resize});
    }
}

int TerminalScreen::Rows() const {
    return LINES;
}

int TerminalScreen::Cols() const {
    return COLS;
}

void TerminalScreen::Repaint() {
    clearok(curscr, TRUE);
}

void TerminalScreen::Blank() {
    werase(stdscr);
    wnoutrefresh(stdscr);
    curs_set(0);
    doupdate();
}

}  // namespace tarnweld::ui
