#include "ui/stream/LogOutput.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tarnweld::ui {

namespace {

// An idle writer ends at once once it is finished; one that takes longer is stuck in a write.
constexpr std::chrono::milliseconds kWriterEndsWithin{100};

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string written;
    written.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') {
            written += lineEnd;
        } else {
            written += c;
        }
    }
    return written;
}

// "1 log line was", "3 log lines were": the counts in the messages.
std::string LinesWere(std::size_t count, const std::string& kind) {
    return std::to_string(count) + " " + kind + (count == 1 ? " line was" : " lines were");
}

}  // namespace

// Shared by the writing thread and the owner, so that either may go first: a writer stuck in
// the system outlives the owner harmlessly.
struct LogOutput::State {
    State(Sink output, Complaints said, std::function<void()> whenGone)
        : sink(std::move(output)), complaints(std::move(said)), onGone(std::move(whenGone)) {}

    // Not once the owner has finished: what the callbacks reach may be gone.
    void Complain(const std::string& line) {
        if (!finishing) {
            complaints(line);
        }
    }

    // Found between writes: a write under way finds it out itself.
    void GoneBetweenTexts(const std::string& reason) {
        const std::lock_guard lock(mutex);
        if (gone || finishing || inFlight) {
            return;
        }
        gone = true;
        lost = true;
        notWritten += pending.size();
        toldNotWritten = notWritten;
        pending.clear();
        Complain("tarnweld: standard output is gone (" + reason + ")" +
                 (notWritten == 0 ? std::string()
                                  : "; " + LinesWere(notWritten, "log") + " not written") +
                 "; ending");
        onGone();
        changed.notify_all();
    }

    // The oldest texts go while more than the bound wait; the one on its way out stays.
    void DropOverBound() {
        std::size_t droppedNow = 0;
        while (limit != 0 && pending.size() + (inFlight ? 1 : 0) > limit && !pending.empty()) {
            pending.pop_front();
            ++droppedNow;
        }
        if (droppedNow != 0) {
            lost = true;
            notWritten += droppedNow;
        }
        if (droppedNow != 0 && dropped == 0) {
            Complain(
                "tarnweld: standard output does not take the log; the oldest lines it has "
                "not taken are dropped beyond the newest " +
                std::to_string(limit));
        }
        dropped += droppedNow;
    }

    const Sink sink;
    const Complaints complaints;
    const std::function<void()> onGone;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pending;
    bool inFlight = false;  // a text taken off pending and not yet all written
    std::size_t limit = 0;
    std::size_t dropped = 0;  // since the output last took everything
    bool failing = false;
    bool gone = false;
    bool finishing = false;
    bool lost = false;               // some text never went out
    std::size_t notWritten = 0;      // texts that never went out, over the whole run
    std::size_t toldNotWritten = 0;  // of those, how many a message has counted already
    bool retryNow = false;  // the owner is finishing: a failing output gets one more try at once
    bool writerDone = false;
};

namespace {

// Writes one text whole, or returns how the output failed.
WriteOutcome WriteWhole(const LogOutput::Sink& sink, std::string& text) {
    while (!text.empty()) {
        WriteOutcome outcome = sink(text);
        if (outcome.kind != WriteOutcome::Kind::Written) {
            return outcome;
        }
        if (outcome.bytes == 0) {
            return {WriteOutcome::Kind::Failing, 0, "nothing was written"};
        }
        text.erase(0, outcome.bytes);
    }
    return {};
}

// An output that was closed before the program started fails even an empty write.
bool IsGoneFromTheStart(const std::shared_ptr<LogOutput::State>& state,
                        std::unique_lock<std::mutex>& lock) {
    const WriteOutcome probe = state->sink({});
    if (probe.kind != WriteOutcome::Kind::Gone) {
        return false;
    }
    lock.lock();
    state->gone = true;
    state->lost = true;
    state->Complain("tarnweld: standard output is closed (" + probe.reason +
                    "): the log has nowhere to go; ending");
    if (!state->finishing) {
        state->onGone();
    }
    return true;
}

void WriteUntilFinished(const std::shared_ptr<LogOutput::State>& state,
                        std::chrono::milliseconds retryAfter) {
    std::unique_lock lock(state->mutex, std::defer_lock);
    if (IsGoneFromTheStart(state, lock)) {
        return;
    }
    lock.lock();
    std::string text;
    for (;;) {
        state->changed.wait(
            lock, [&] { return !state->pending.empty() || state->finishing || state->gone; });
        if (state->pending.empty() || state->gone) {
            return;
        }
        text = std::move(state->pending.front());
        state->pending.pop_front();
        state->inFlight = true;
        for (;;) {
            lock.unlock();
            const WriteOutcome outcome = WriteWhole(state->sink, text);
            lock.lock();
            if (outcome.kind == WriteOutcome::Kind::Written) {
                break;
            }
            if (outcome.kind == WriteOutcome::Kind::Gone) {
                state->gone = true;
                state->lost = true;
                state->notWritten += state->pending.size() + 1;
                state->toldNotWritten = state->notWritten;
                state->Complain("tarnweld: standard output is gone (" + outcome.reason + "); " +
                                LinesWere(state->notWritten, "log") + " not written; ending");
                if (!state->finishing) {
                    state->onGone();
                }
                return;
            }
            if (!state->failing) {
                state->failing = true;
                state->Complain("tarnweld: cannot write the log to standard output (" +
                                outcome.reason + "); keeping its lines and trying again");
            }
            state->changed.wait_for(lock, retryAfter,
                                    [&] { return state->finishing || state->retryNow; });
            if (state->finishing) {
                state->lost = true;
                return;
            }
            state->retryNow = false;
        }
        state->inFlight = false;
        if (state->pending.empty() && (state->failing || state->dropped != 0)) {
            state->Complain("tarnweld: standard output takes the log again" +
                            (state->dropped == 0
                                 ? std::string("; no line was lost")
                                 : "; " + LinesWere(state->dropped, "older") + " dropped"));
            state->failing = false;
            state->dropped = 0;
        }
        state->changed.notify_all();
    }
}

// Says when it is done, so that the owner can wait for it rather than leave it running.
void RunWriter(const std::shared_ptr<LogOutput::State>& state,
               std::chrono::milliseconds retryAfter) {
    WriteUntilFinished(state, retryAfter);
    const std::lock_guard lock(state->mutex);
    state->writerDone = true;
    state->changed.notify_all();
}

}  // namespace

LogOutput::LogOutput(Sink sink, Complaints complaints, std::function<void()> onGone, Options chosen)
    : state(std::make_shared<State>(std::move(sink), std::move(complaints), std::move(onGone))),
      options(chosen) {
    writer = std::thread(RunWriter, state, options.retryAfter);
    if (options.watchForGone) {
        watch = options.watchForGone([weak = std::weak_ptr(state)](const std::string& reason) {
            if (const auto shared = weak.lock()) {
                shared->GoneBetweenTexts(reason);
            }
        });
    }
}

LogOutput::LogOutput(Sink sink, Complaints complaints, std::function<void()> onGone)
    : LogOutput(std::move(sink), std::move(complaints), std::move(onGone), Options{}) {}

// A writer stuck in the system is left to it; the state it shares lives as long as it does.
LogOutput::~LogOutput() {
    watch.reset();
    Finish();
    std::unique_lock lock(state->mutex);
    const bool done =
        state->changed.wait_for(lock, kWriterEndsWithin, [this] { return state->writerDone; });
    lock.unlock();
    if (done) {
        writer.join();
    } else {
        writer.detach();
    }
}

void LogOutput::Write(std::string_view text) {
    const std::lock_guard lock(state->mutex);
    if (state->finishing) {
        return;
    }
    if (state->gone) {
        ++state->notWritten;
        return;
    }
    state->pending.push_back(WithLineEnds(text, options.lineEnd));
    state->DropOverBound();
    state->changed.notify_all();
}

void LogOutput::LimitPending(std::size_t texts) {
    const std::lock_guard lock(state->mutex);
    state->limit = texts;
    state->DropOverBound();
}

int LogOutput::Finish() {
    std::unique_lock lock(state->mutex);
    if (!state->finishing) {
        state->retryNow = true;
        state->changed.notify_all();
        state->changed.wait_for(lock, options.finishWithin, [&] {
            return state->gone || (state->pending.empty() && !state->inFlight);
        });
        if (!state->gone) {
            state->notWritten += state->pending.size() + (state->inFlight ? 1 : 0);
        }
        // The whole count, lines dropped earlier included, unless a message said it already.
        if (state->notWritten > state->toldNotWritten) {
            state->lost = true;
            state->Complain(
                "tarnweld: " + LinesWere(state->notWritten, "log") + " not written: " +
                (state->gone ? "standard output is gone" : "standard output did not take them"));
        }
        state->finishing = true;
        state->pending.clear();
        state->changed.notify_all();
    }
    return state->lost ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace tarnweld::ui
