#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "ui/terminal/Key.h"

namespace tarnweld::ui {

// The curses session on one terminal: started in cbreak mode with a short escape delay, and
// left as it was found when this goes.
class TerminalScreen {
public:
    // Null when the terminal cannot be driven, as when its type is unknown. Keys are read from
    // in; with none, nobody can press a key.
    static std::unique_ptr<TerminalScreen> Open(std::FILE* out, std::FILE* in);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    struct Wake {
        std::vector<Key> keys;
        bool stopped = false;  // the stop descriptor is readable
    };
    // Waits until keys come, stopFd turns readable or the timeout passes (milliseconds, -1
    // for ever); a changed terminal size comes as a Resize key. A wake hands out a bounded
    // number of keys, so that input that never ends cannot hold up the timers or the signals.
    Wake Wait(int stopFd, int timeoutMilliseconds);
    // False once the input has ended: nobody can press a key any more.
    bool InputOpen() const { return inputOpen; }
    // True once the terminal the keys came from has hung up: nobody sees the screen any more.
    bool HungUp() const { return hungUp; }

    int Rows() const;
    int Cols() const;
    // The next Show draws the whole screen anew.
    void Repaint();
    void Blank();

private:
    struct Session;

    explicit TerminalScreen(std::unique_ptr<Session> opened);
    void ReadKeys(std::vector<Key>& keys);
    void CheckSize(std::vector<Key>& keys);

    std::unique_ptr<Session> session;
    bool inputOpen = true;
    bool hungUp = false;
};

}  // namespace tarnweld::ui
