#include "report/Figures.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "report/Entry.h"

namespace tarnweld::report {
namespace {

// Distinct holders of something (computers, users) among the sessions running.
class DistinctCount {
public:
    explicit DistinctCount(Peak& reached) : peak(reached) {}

    void Begin(std::uint64_t holder, Seconds at) {
        if (running[holder]++ == 0 && ++distinct > peak.count) {
            peak = {distinct, at};
        }
    }
    void End(std::uint64_t holder) {
        if (--running[holder] == 0) {
            --distinct;
        }
    }

private:
    Peak& peak;
    std::unordered_map<std::uint64_t, std::uint32_t> running;
    std::uint64_t distinct = 0;
};

// A session whose owner is unknown is one user of its computer.
std::uint64_t UserKey(NameId computer, NameId user) {
    return user == kNoName ? (std::uint64_t{1} << 32) | computer : user;
}

}  // namespace

void FiguresAccumulator::Add(Seconds start, Seconds end, bool open, NameId computer, NameId user) {
    ++figures.sessions;
    figures.open += open ? 1 : 0;
    figures.runTime += end - start;
    figures.longest = std::max(figures.longest, end - start);
    figures.firstStart = std::min(figures.firstStart.value_or(start), start);
    if (!open) {
        figures.lastStop = std::max(figures.lastStop.value_or(end), end);
    }
    spans.push_back({start, end, computer, user});
}

Figures FiguresAccumulator::Result() {
    AddInUse();
    AddPeaks();
    return figures;
}

// The union of each computer's (or computer and user's) spans: spans that overlap or touch
// in a second count that second once.
void FiguresAccumulator::AddInUse() {
    const auto holder = [this](const Span& span) {
        return std::tuple(span.computer, byUser ? span.user : NameId{0}, span.start);
    };
    std::sort(spans.begin(), spans.end(),
              [&](const Span& a, const Span& b) { return holder(a) < holder(b); });
    figures.inUse = 0;
    for (std::size_t i = 0; i < spans.size();) {
        Seconds from = spans[i].start;
        Seconds to = spans[i].end;
        std::size_t next = i + 1;
        for (; next < spans.size() && spans[next].computer == spans[i].computer &&
               (!byUser || spans[next].user == spans[i].user) && spans[next].start <= to;
             ++next) {
            to = std::max(to, spans[next].end);
        }
        figures.inUse += to - from;
        i = next;
    }
}

// One sweep in time order. A session runs from the refresh that first sees it to the one that
// last sees it, so two sessions of which one ends in the second the other starts both ran in
// that second: at each moment the starts come before the ends.
void FiguresAccumulator::AddPeaks() {
    struct Edge {
        Seconds at;
        bool isEnd;
        std::size_t span;
    };
    std::vector<Edge> edges;
    edges.reserve(spans.size() * 2);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        edges.push_back({spans[i].start, false, i});
        edges.push_back({spans[i].end, true, i});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return std::tie(a.at, a.isEnd, a.span) < std::tie(b.at, b.isEnd, b.span);
    });
    figures.instances = {};
    figures.computers = {};
    figures.users = {};
    DistinctCount computers(figures.computers);
    DistinctCount users(figures.users);
    std::uint64_t running = 0;
    for (const Edge& edge : edges) {
        const Span& span = spans[edge.span];
        if (edge.isEnd) {
            --running;
            computers.End(span.computer);
            users.End(UserKey(span.computer, span.user));
            continue;
        }
        if (++running > figures.instances.count) {
            figures.instances = {running, edge.at};
        }
        computers.Begin(span.computer, edge.at);
        users.Begin(UserKey(span.computer, span.user), edge.at);
    }
}

}  // namespace tarnweld::report
