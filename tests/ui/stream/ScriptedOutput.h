#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

// An output that takes text, fails, blocks or goes as the test says. It may be written to from
// the writing thread of a LogOutput after the test has let go of it.
class ScriptedOutput {
public:
    LogOutput::Sink Sink() const {
        return [shared = state](std::string_view text) { return shared->Write(text); };
    }

    std::string Text() const {
        const std::lock_guard lock(state->mutex);
        return state->text;
    }
    // Waits until everything written so far holds this text; false when it never did.
    bool WaitFor(std::string_view wanted) const {
        std::unique_lock lock(state->mutex);
        return state->changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return state->text.find(wanted) != std::string::npos;
        });
    }
    int Attempts() const {
        const std::lock_guard lock(state->mutex);
        return state->attempts;
    }

    // From the next write on, every write fails this way (Written: they succeed again).
    void Answer(WriteOutcome::Kind kind, std::string reason = {}) {
        const std::lock_guard lock(state->mutex);
        state->kind = kind;
        state->reason = std::move(reason);
    }
    void Block() {
        const std::lock_guard lock(state->mutex);
        state->blocked = true;
    }
    void Unblock() {
        const std::lock_guard lock(state->mutex);
        state->blocked = false;
        state->changed.notify_all();
    }

private:
    struct State {
        WriteOutcome Write(std::string_view written) {
            std::unique_lock lock(mutex);
            ++attempts;
            changed.wait(lock, [this] { return !blocked; });
            if (kind != WriteOutcome::Kind::Written) {
                return {kind, 0, reason};
            }
            text += written;
            changed.notify_all();
            return {WriteOutcome::Kind::Written, written.size(), {}};
        }

        std::mutex mutex;
        std::condition_variable changed;
        std::string text;
        int attempts = 0;
        WriteOutcome::Kind kind = WriteOutcome::Kind::Written;
        std::string reason;
        bool blocked = false;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace tarnweld::ui
