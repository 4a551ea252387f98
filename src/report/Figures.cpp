#include "report/Figures.h"

#include <algorithm>

namespace tarnweld::report {

void FiguresAccumulator::Add(Seconds start, Seconds end, bool open) {
    ++figures.sessions;
    figures.open += open ? 1 : 0;
    figures.runTime += end - start;
    figures.longest = std::max(figures.longest, end - start);
    figures.firstStart = std::min(figures.firstStart.value_or(start), start);
    if (!open) {
        figures.lastStop = std::max(figures.lastStop.value_or(end), end);
    }
    spans.emplace_back(start, end);
}

// A session runs from the refresh that first sees it to the one that last sees it, so two
// sessions of which one ends in the second the other starts both ran in that second.
Figures FiguresAccumulator::Result() {
    std::vector<Seconds> ends;
    ends.reserve(spans.size());
    std::sort(spans.begin(), spans.end());
    for (const auto& span : spans) {
        ends.push_back(span.second);
    }
    std::sort(ends.begin(), ends.end());
    std::uint64_t running = 0;
    auto nextEnd = ends.begin();
    for (const auto& [start, end] : spans) {
        for (; nextEnd != ends.end() && *nextEnd < start; ++nextEnd) {
            --running;
        }
        ++running;
        if (running > figures.peak) {
            figures.peak = running;
            figures.peakAt = start;
        }
    }
    return figures;
}

}  // namespace tarnweld::report
