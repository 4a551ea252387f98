// The report's sweep of sessions into figures, apart from the reading and the building of
// sessions: a fleet's working days of sessions told as the builder tells them (each as it ends,
// those that run past the reading's lag begun before), settled an hour behind the reading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "report/UsageTable.h"

namespace tarnweld::report {
namespace {

constexpr Seconds kFirstDay = 1772323200;  // 2026-03-01 UTC
constexpr Seconds kLag = 3600;
constexpr int kPrograms = 8;
constexpr int kDays = 3;

// What the builder says, at the moment the reading reaches it.
struct Word {
    Seconds at;
    SessionId id;
    bool begun;  // else ended
    Session session;
};

struct Fleet {
    ReportNames names;
    std::vector<Session> sessions;
    std::vector<Word> words;
};

// Each computer's programs start and stop through its working days; a tenth of the owners are
// unknown.
Fleet FleetOf(int computers) {
    Fleet fleet;
    for (int i = 0; i < computers; ++i) {
        fleet.names.computers.Intern("ws" + std::to_string(i));
        fleet.names.users.Intern("user" + std::to_string(i));
    }
    for (int i = 0; i < kPrograms; ++i) {
        fleet.names.programs.Intern("program" + std::to_string(i));
    }
    std::mt19937 random(1);
    std::exponential_distribution<double> gap(1.0 / 1500);
    std::exponential_distribution<double> length(1.0 / 1200);
    for (int computer = 0; computer < computers; ++computer) {
        const NameId user = computer % 10 == 0 ? kNoName : static_cast<NameId>(computer);
        for (int day = 0; day < kDays; ++day) {
            for (int program = 0; program < kPrograms; ++program) {
                const Seconds closing = kFirstDay + day * 86400 + 21 * 3600;
                for (Seconds at = closing - 14 * 3600 + static_cast<Seconds>(gap(random));
                     at < closing; at += static_cast<Seconds>(gap(random))) {
                    const Seconds end = at + 1 + static_cast<Seconds>(length(random));
                    fleet.sessions.push_back({static_cast<NameId>(computer),
                                              static_cast<NameId>(program), user,
                                              static_cast<std::uint32_t>(fleet.sessions.size()), at,
                                              end, SessionEnd::Stop});
                    at = end;
                }
            }
        }
    }
    for (SessionId id = 0; id < fleet.sessions.size(); ++id) {
        const Session& session = fleet.sessions[id];
        if (session.end - session.start > kLag) {
            Session begun = session;
            begun.end = begun.start;
            fleet.words.push_back({session.start + kLag, id, true, begun});
        }
        fleet.words.push_back({session.end, id, false, session});
    }
    std::sort(fleet.words.begin(), fleet.words.end(),
              [](const Word& a, const Word& b) { return a.at < b.at; });
    return fleet;
}

void Sweep(benchmark::State& state, std::vector<GroupField> fields) {
    static const Fleet fleet = FleetOf(1000);
    std::size_t rows = 0;
    for (auto _ : state) {
        UsageTable table(fields, TimeZone(false));
        std::size_t told = 0;
        for (const Word& word : fleet.words) {
            if (word.begun) {
                table.Begun(word.id, word.session);
            } else {
                table.Ended(word.id, word.session);
            }
            if (++told % 20000 == 0) {
                table.Settled(word.at - kLag);
            }
        }
        std::string error;
        table.Finish(
            fleet.names, [&](const UsageRow&) { ++rows; }, error);
        benchmark::DoNotOptimize(table.Total());
    }
    state.counters["sessions"] = static_cast<double>(fleet.sessions.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fleet.sessions.size()));
}

BENCHMARK_CAPTURE(Sweep, ByProgram, {GroupField::Program})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweep, ByDayAndProgram, {GroupField::Day, GroupField::Program})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweep, ByUser, {GroupField::User})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweep, ByComputerAndProgram, {GroupField::Computer, GroupField::Program})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnweld::report

BENCHMARK_MAIN();
