#include "ui/journal/JournalLog.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "ui/journal/JournalEntry.h"

namespace tarnweld::ui {

namespace {

// How long the end waits for a journal that is slow to take the rest: the program must end
// within a second of being asked, whatever the journal does.
constexpr std::chrono::milliseconds kTakesTheRestWithin{200};

// "1 log line was", "3 older lines were": the counts in the messages.
std::string LinesWere(std::size_t count, const std::string& kind) {
    return std::to_string(count) + " " + kind + (count == 1 ? " line was" : " lines were");
}

}  // namespace

JournalLog::JournalLog(std::unique_ptr<Journal> destination, Complaints complaintsTo)
    : journal(std::move(destination)), complaints(std::move(complaintsTo)) {}

JournalLog::~JournalLog() {
    Stop();
}

void JournalLog::CheckReachable() {
    if (const std::error_code away = journal->Probe()) {
        Tell(away);
    }
}

void JournalLog::Start(Fallback notTaken) {
    fallback = std::move(notTaken);
    sender = std::thread(&JournalLog::SendUntilStopped, this);
}

void JournalLog::Send(std::string_view text, const TextFields& fields) {
    const std::lock_guard lock(mutex);
    pending.push_back({std::string(text), fields});
    DropOverBound();
    changed.notify_all();
}

void JournalLog::LimitPending(std::size_t texts) {
    const std::lock_guard lock(mutex);
    limit = texts;
    DropOverBound();
}

void JournalLog::Stop() {
    if (!sender.joinable()) {
        return;
    }
    std::unique_lock lock(mutex);
    changed.wait_for(lock, kTakesTheRestWithin, [this] { return pending.empty() && !inFlight; });
    stopping = true;
    changed.notify_all();
    lock.unlock();
    journal->Interrupt();
    sender.join();
    lock.lock();
    SendWhatHasRoom();
    // Events without a line have no line to lose.
    const auto lines = static_cast<std::size_t>(std::count_if(
        pending.begin(), pending.end(), [](const Text& left) { return !left.text.empty(); }));
    if (lines != 0) {
        complaints("tarnweld: " + LinesWere(lines, "log") +
                   " not taken by the journal before the end: they go to standard output");
    }
    for (const Text& left : pending) {
        fallback(left.text, left.fields);
    }
    pending.clear();
    stopping = false;
}

// At the idle class on a busy machine, the sending thread may have had no processor for what the
// end added, the monitor's last entries among them: what the journal has room for goes now, in
// order, from the thread that ends.
void JournalLog::SendWhatHasRoom() {
    while (!pending.empty() &&
           !journal->Send(JournalEntry(pending.front().text, pending.front().fields))) {
        pending.pop_front();
    }
}

void JournalLog::SendUntilStopped() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !pending.empty() || stopping; });
        if (stopping) {
            return;
        }
        Text next = std::move(pending.front());
        pending.pop_front();
        inFlight = true;
        const bool taken = Deliver(next, lock);
        inFlight = false;
        if (!taken) {
            pending.push_front(std::move(next));
            return;
        }
        if (pending.empty() && dropped != 0) {
            complaints("tarnweld: the journal takes the log again; " + LinesWere(dropped, "older") +
                       " dropped");
            dropped = 0;
        }
        changed.notify_all();
    }
}

bool JournalLog::Deliver(const Text& next, std::unique_lock<std::mutex>& lock) {
    const std::vector<std::string> entry = JournalEntry(next.text, next.fields);
    lock.unlock();
    for (;;) {
        const std::error_code failed = journal->Send(entry);
        if (failed != std::errc::resource_unavailable_try_again) {
            if (failed) {
                Tell(failed);
                fallback(next.text, next.fields);
            }
            lock.lock();
            return true;
        }
        journal->WaitForRoom();
        lock.lock();
        if (stopping) {
            return false;
        }
        lock.unlock();
    }
}

// The oldest texts go while more than the bound wait; the one on its way out stays.
void JournalLog::DropOverBound() {
    std::size_t droppedNow = 0;
    while (limit != 0 && pending.size() + (inFlight ? 1 : 0) > limit && !pending.empty()) {
        pending.pop_front();
        ++droppedNow;
    }
    if (droppedNow != 0 && dropped == 0) {
        complaints(
            "tarnweld: the journal does not take the log; the oldest lines it has not taken are "
            "dropped beyond the newest " +
            std::to_string(limit));
    }
    dropped += droppedNow;
}

void JournalLog::Tell(std::error_code why) {
    if (told) {
        return;
    }
    told = true;
    complaints("tarnweld: the journal cannot be reached (" + why.message() +
               "): the log lines it does not take go to standard output");
}

}  // namespace tarnweld::ui
