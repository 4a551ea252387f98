#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "ui/TextFields.h"
#include "ui/journal/Journal.h"

namespace tarnweld::ui {

// The journal as the road of the log: each text added goes there as one entry with its fields,
// in order, from a thread of its own, so that a journal that does not read (stopped,
// overwhelmed) never holds the refreshes or the end. What it has not taken yet is kept within a
// bound and goes out once it reads again. Texts the journal cannot be reached for go to a
// fallback. Every word goes to complaints, which must not block: the first time the journal
// cannot be reached, texts dropped over the bound and the journal taking the log again, and
// texts handed to the fallback at the end.
class JournalLog {
public:
    using Complaints = std::function<void(std::string_view line)>;
    // Called on the sending thread.
    using Fallback = std::function<void(std::string_view text, const TextFields& fields)>;

    JournalLog(std::unique_ptr<Journal> destination, Complaints complaintsTo);
    ~JournalLog();
    JournalLog(const JournalLog&) = delete;
    JournalLog& operator=(const JournalLog&) = delete;

    // Tells now when the journal cannot be reached now.
    void CheckReachable();
    // Starts sending; texts the journal cannot be reached for go to the fallback until Stop.
    void Start(Fallback notTaken);
    // Queues the text; it goes out once sending has started.
    void Send(std::string_view text, const TextFields& fields);
    // Keeps at most this many texts not yet taken, dropping the oldest; 0 keeps all.
    void LimitPending(std::size_t texts);
    // Gives the journal a moment to take what is left, then stops sending and hands the
    // fallback, in order and with a word, what it did not take.
    void Stop();

private:
    // One text of the log with its fields, as it waits for the journal.
    struct Text {
        std::string text;
        TextFields fields;
    };

    void SendWhatHasRoom();
    void SendUntilStopped();
    // False when the log began stopping before the journal took the text.
    bool Deliver(const Text& next, std::unique_lock<std::mutex>& lock);
    void DropOverBound();
    void Tell(std::error_code why);

    const std::unique_ptr<Journal> journal;
    const Complaints complaints;
    Fallback fallback;
    bool told = false;  // that the journal cannot be reached

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Text> pending;
    bool inFlight = false;  // a text taken off pending and not yet taken by the journal
    std::size_t limit = 0;
    std::size_t dropped = 0;  // since the journal last took everything
    bool stopping = false;
    std::thread sender;
};

}  // namespace tarnweld::ui
