#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace tarnweld::ui {

// What one write to an output did.
struct WriteOutcome {
    enum class Kind {
        Written,  // bytes of the text went out (perhaps not all of them)
        Failing,  // nothing went out, but the output may take text again (a full disk)
        Gone,     // the output will never take text again (closed, no reader left)
    };

    Kind kind = Kind::Written;
    std::size_t bytes = 0;  // written, for Written
    std::string reason;     // what the system said, for the others
};

// Watches an output for going away while nothing is being written to it (a reader that closed
// its pipe, a terminal that hung up), on a thread of its own; stops watching when destroyed.
class GoneWatch {
public:
    virtual ~GoneWatch() = default;
};

// Texts on their way to an output, such as the log to standard output. They go out in order on
// a thread of their own, so that an output that blocks (a reader that stopped reading) never
// holds up the refreshes, and an output that fails keeps what it did not take, within a bound,
// until it takes it again. Every loss and every failure is said on complaints, once.
class LogOutput {
public:
    using Sink = std::function<WriteOutcome(std::string_view text)>;
    // Complaints and onGone are called with the output's lock held, never after Finish, and
    // must not block: a complaint is best queued on an output of its own.
    using Complaints = std::function<void(std::string_view line)>;
    // Starts watching the output, if it can; gone is then called once, with what the system
    // says, when the output has gone.
    using WatchForGone =
        std::function<std::unique_ptr<GoneWatch>(std::function<void(std::string reason)> gone)>;

    struct Options {
        // How long a failing output is left alone before it is tried again.
        std::chrono::milliseconds retryAfter = std::chrono::seconds(1);
        // How long Finish waits for the output to take what is left.
        std::chrono::milliseconds finishWithin = std::chrono::milliseconds(500);
        // What each line feed of a text is written as: Windows' programs read lines that end
        // in CR LF.
        std::string lineEnd = "\n";
        // Without it, an output that has gone is found at the next write.
        WatchForGone watchForGone;
    };

    // onGone runs on the writing thread when the output has gone for good.
    LogOutput(Sink sink, Complaints complaints, std::function<void()> onGone, Options options);
    LogOutput(Sink sink, Complaints complaints, std::function<void()> onGone);
    ~LogOutput();
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;

    void Write(std::string_view text);
    // Keeps at most this many texts not yet written, dropping the oldest; 0 keeps all.
    void LimitPending(std::size_t texts);
    // Waits a little for what is left to go out, says what did not, and tells whether every
    // text went out: EXIT_SUCCESS or EXIT_FAILURE.
    int Finish();

    // What the owner and the writing thread share.
    struct State;

private:
    std::shared_ptr<State> state;
    Options options;
    std::thread writer;
    std::unique_ptr<GoneWatch> watch;
};

}  // namespace tarnweld::ui
