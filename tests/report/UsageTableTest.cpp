/*
 * UsageTable's figures are checked against a slow, direct calculation. Random sessions go through
 * AllAtOnce, which hands them over finished, through AsBuilt, which tells them piecemeal while the
 * sweep moves on, and through Plainly, which recomputes everything from the parts of each group;
 * ExpectSame then compares rows and totals. A session's index in the list is its id in the table.
 * Two further tests fix by hand the cases where an earlier word about a session turns out wrong.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "report/UsageTable.h"

namespace tarnweld::report {
namespace {

constexpr Seconds kMidnight = 1772323200;  // 2026-03-01 UTC

// Holds a name for each id that Sessions can draw: three computers, two programs and two users.
// Widening a range there calls for more names here.
ReportNames Names() {
    ReportNames names;
    for (const char* name : {"c0", "c1", "c2"}) {
        names.computers.Intern(name);
    }
    for (const char* name : {"p0", "p1"}) {
        names.programs.Intern(name);
    }
    for (const char* name : {"u0", "u1"}) {
        names.users.Intern(name);
    }
    return names;
}

// Sessions about a midnight, many of them beginning or ending in one second, some over days.
std::vector<Session> Sessions(std::mt19937& random, int count) {
    // Both ends are included, so upTo(2) yields 0, 1 or 2.
    const auto upTo = [&](int most) { return std::uniform_int_distribution(0, most)(random); };
    std::vector<Session> sessions;
    for (int i = 0; i < count; ++i) {
        Session session;
        session.computer = static_cast<NameId>(upTo(2));
        session.program = static_cast<NameId>(upTo(1));
        // About one session in five has no user.
        session.user = upTo(4) == 0 ? kNoName : static_cast<NameId>(upTo(1));
        session.pid = static_cast<std::uint32_t>(i);
        // Starts fall within 40 seconds either side of midnight, 81 possible seconds in all, so
        // that a day and a month boundary are often crossed.
        session.start = kMidnight - 40 + upTo(80);
        // About one in ten may last up to three days and 40 seconds and so cross several
        // midnights; the others last at most 40 seconds, and some last none.
        session.end = session.start + (upTo(9) == 0 ? upTo(3) * 86400 + upTo(40) : upTo(40));
        session.ending = upTo(5) == 0 ? SessionEnd::Open : SessionEnd::Stop;
        sessions.push_back(session);
    }
    return sessions;
}

struct Answer {
    std::vector<UsageRow> rows;
    Figures total;
};

Answer AnswerOf(UsageTable& table) {
    static const ReportNames names = Names();
    Answer answer;
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(table.Finish(
        names, [&](const UsageRow& row) { answer.rows.push_back(row); }, error))
        << error;
    answer.total = table.Total();
    return answer;
}

// Every session handed over before the sweep begins.
Answer AllAtOnce(const std::vector<GroupField>& fields, const std::vector<Session>& sessions) {
    UsageTable table(fields, TimeZone(false));
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        table.Ended(i, sessions[i]);
    }
    return AnswerOf(table);
}

// As the builder tells them: each session either ended before the sweep reaches its start, or
// begun before then and ended before the sweep reaches its end, or foreseen by then and ended
// any time later, the sweep settling after each word. The last `behind` sessions are told only
// once the sweep has passed their start.
Answer AsBuilt(const std::vector<GroupField>& fields, const std::vector<Session>& sessions,
               std::mt19937& random, std::size_t behind) {
    enum class Said { Begun, Foreseen, Ended };
    // One call to the table, with the moment up to which the sweep is settled right after it.
    struct Word {
        Seconds at;
        std::size_t session;
        Said said;
    };
    std::vector<Word> words;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const Session& session = sessions[i];
        const auto before = [&](Seconds moment) {
            return moment - std::uniform_int_distribution<Seconds>(0, 30)(random);
        };
        const Seconds begun = before(session.start);
        // Never before the session was begun. For a start of 100 and an end of 105, draws of 5 and
        // 25 give 95 and 80, and the later word is moved to 95.
        const Seconds ending = std::max(begun, before(session.end));
        // With ten sessions and behind at 3, the sessions 7, 8 and 9 are told in one word four
        // days after their end. With behind at 0 this branch is never taken.
        if (i + behind >= sessions.size()) {
            words.push_back({session.end + 86400 * 4, i, Said::Ended});
        } else if (std::bernoulli_distribution(0.4)(random)) {
            words.push_back({begun, i, Said::Ended});
        } else if (std::bernoulli_distribution(0.5)(random)) {
            words.push_back({begun, i, Said::Begun});
            words.push_back({ending, i, Said::Ended});
        } else {
            words.push_back({begun, i, Said::Begun});
            words.push_back({ending, i, Said::Foreseen});
            // At least one second after the foreseen end and up to 25 hours later, so the sweep
            // may pass that end on the strength of the foreseen word alone.
            words.push_back(
                {session.end + 1 + std::uniform_int_distribution<Seconds>(0, 90000)(random), i,
                 Said::Ended});
        }
    }
    // Must be stable: when both words of a session fall on one moment, Begun was pushed first and
    // has to stay first.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& a, const Word& b) { return a.at < b.at; });
    UsageTable table(fields, TimeZone(false));
    for (const Word& word : words) {
        Session said = sessions[word.session];
        switch (word.said) {
            case Said::Begun:
                // A session that has only begun has no known end yet, so it is told with no
                // length.
                said.end = said.start;
                table.Begun(word.session, said);
                break;
            case Said::Foreseen:
                table.Foreseen(word.session, said);
                break;
            case Said::Ended:
                table.Ended(word.session, said);
                break;
        }
        // The words are sorted by this moment, so the settled moment never moves back.
        table.Settled(word.at);
    }
    return AnswerOf(table);
}

// The figures worked out afresh from each group's parts: a peak is reached at some part's
// start, where the parts counted are those that began by then and end no sooner.
Answer Plainly(const std::vector<GroupField>& fields, const std::vector<Session>& sessions) {
    const auto has = [&](GroupField field) {
        return std::find(fields.begin(), fields.end(), field) != fields.end();
    };
    const TimeZone zone(false);
    struct Part {
        Session session;
        Seconds start;
        Seconds end;
        bool open;
    };
    using Key = std::tuple<NameId, NameId, NameId, Seconds, Seconds>;
    std::map<Key, std::vector<Part>> groups;
    for (const Session& session : sessions) {
        // Cuts the session at each day or month boundary. Grouped by day, a session from 10
        // seconds before midnight to 20 after gives parts of 10 and 20 seconds. One that ends
        // exactly at midnight stays whole.
        for (Seconds start = session.start;;) {
            const Seconds next = has(GroupField::Day)     ? zone.NextDayStart(start)
                                 : has(GroupField::Month) ? zone.NextMonthStart(start)
                                                          : start;
            // Without a day or month field next equals start, and the second condition ends the
            // loop after one uncut part.
            const bool last = session.end <= next || next <= start;
            // A field that is not grouped by is 0 in the key. These keys become the expected rows,
            // so the table must also give 0 there.
            const Key key{has(GroupField::Computer) ? session.computer : 0,
                          has(GroupField::Program) ? session.program : 0,
                          has(GroupField::User) ? session.user : 0,
                          has(GroupField::Day) ? zone.DayStart(start) : 0,
                          has(GroupField::Month) ? zone.MonthStart(start) : 0};
            // Only the last part can be open; the earlier ones end at a boundary.
            groups[key].push_back(
                {session, start, last ? session.end : next, last && session.IsOpen()});
            if (last) {
                break;
            }
            start = next;
        }
    }
    const auto figuresOf = [&](const std::vector<Part>& parts) {
        Figures figures;
        const auto peak = [&](Peak& reached, Seconds at, const std::set<std::uint64_t>& seen) {
            // Strictly greater, with the starts visited in rising order, so a peak reached several
            // times keeps its earliest moment.
            if (seen.size() > reached.count) {
                reached = {seen.size(), at};
            }
        };
        std::vector<Seconds> starts;
        std::map<std::pair<NameId, NameId>, std::vector<std::pair<Seconds, Seconds>>> places;
        for (const Part& part : parts) {
            figures.sessions += 1;
            figures.open += part.open ? 1 : 0;
            figures.runTime += part.end - part.start;
            figures.longest = std::max(figures.longest, part.end - part.start);
            figures.firstStart = std::min(figures.firstStart.value_or(part.start), part.start);
            // An open part has no stop, so a group of open parts alone leaves lastStop empty.
            if (!part.open) {
                figures.lastStop = std::max(figures.lastStop.value_or(part.end), part.end);
            }
            starts.push_back(part.start);
            // Time in use is counted per computer, and per user as well when grouping by user.
            // That matters for the total, where several users of one computer then add up
            // separately.
            places[{part.session.computer, has(GroupField::User) ? part.session.user : 0}]
                .emplace_back(part.start, part.end);
        }
        std::sort(starts.begin(), starts.end());
        for (const Seconds at : starts) {
            std::set<std::uint64_t> instances, computers, users;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const Part& part = parts[i];
                // Both ends count: parts from 0 to 10 and from 10 to 20 give a peak of 2 at 10.
                if (part.start <= at && at <= part.end) {
                    instances.insert(i);
                    computers.insert(part.session.computer);
                    // Sessions without a user count as one unknown user per computer. The bit
                    // above the low 32 keeps these values apart from the user ids drawn here.
                    users.insert(part.session.user == kNoName
                                     ? (std::uint64_t{1} << 32) | part.session.computer
                                     : part.session.user);
                }
            }
            peak(figures.instances, at, instances);
            peak(figures.computers, at, computers);
            peak(figures.users, at, users);
        }
        for (auto& [place, spans] : places) {
            std::sort(spans.begin(), spans.end());
            // Adds up the union of the spans, which must be sorted by start. For 0-10, 5-20 and
            // 6-8 the steps add 10, 10 and 0, giving 20: covered holds how far time is already
            // counted, and the maximum with 0 drops a span lying inside it.
            Seconds covered = spans.front().first;
            for (const auto& [start, end] : spans) {
                figures.inUse += std::max<Seconds>(0, end - std::max(start, covered));
                covered = std::max(covered, end);
            }
        }
        return figures;
    };
    Answer answer;
    std::vector<Part> all;
    for (const Session& session : sessions) {
        // The total is worked out from uncut sessions: one that crosses midnight is counted in two
        // day rows but once here.
        all.push_back({session, session.start, session.end, session.IsOpen()});
    }
    answer.total = figuresOf(all);
    for (const auto& [key, parts] : groups) {
        const auto& [computer, program, user, day, month] = key;
        answer.rows.push_back({computer, program, user, day, month, figuresOf(parts)});
    }
    return answer;
}

// The same groups with the same figures, in any order.
void ExpectSame(const Answer& answer, const Answer& expected) {
    EXPECT_EQ(answer.total, expected.total);
    const auto byGroup = [](const Answer& of) {
        std::map<std::tuple<NameId, NameId, NameId, Seconds, Seconds>, Figures> rows;
        for (const UsageRow& row : of.rows) {
            rows[{row.computer, row.program, row.user, row.day, row.month}] = row.figures;
        }
        return rows;
    };
    EXPECT_EQ(byGroup(answer), byGroup(expected));
    // The map folds two rows of one group into one, so only the sizes can reveal a repeated row.
    EXPECT_EQ(answer.rows.size(), expected.rows.size()) << "a group's row twice";
}

TEST(UsageTable, SweptAsTheBuilderTellsGivesTheFiguresOfEachGroupsParts) {
    const std::vector<std::vector<GroupField>> groupings = {
        {},
        {GroupField::Day, GroupField::Program},
        {GroupField::User},
        {GroupField::Month, GroupField::Computer, GroupField::User},
    };
    // A fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(7);
    for (const auto& fields : groupings) {
        for (int round = 0; round < 40; ++round) {
            const std::vector<Session> sessions = Sessions(random, 1 + round % 25);
            // This answer is checked against Plainly first and then serves as the reference for
            // both AsBuilt runs.
            const Answer held = AllAtOnce(fields, sessions);
            ExpectSame(held, Plainly(fields, sessions));
            ExpectSame(AsBuilt(fields, sessions, random, 0), held);
            // Told behind the sweep: it starts again from every session.
            ExpectSame(AsBuilt(fields, sessions, random, static_cast<std::size_t>(1 + round % 3)),
                       held);
        }
    }
}

TEST(UsageTable, ASessionThatEndsOtherwiseThanForeseenIsSweptAgain) {
    const Session foreseen{0, 0, 0, 1, kMidnight, kMidnight + 10, SessionEnd::Unwatched};
    Session ended = foreseen;
    ended.end = kMidnight + 50;  // its monitor saw it again
    const std::vector<Session> sessions = {
        ended, {1, 0, 0, 2, kMidnight + 30, kMidnight + 40, SessionEnd::Stop}};
    UsageTable table({GroupField::Program}, TimeZone(false));
    table.Begun(0, {0, 0, 0, 1, kMidnight, kMidnight, SessionEnd::Open});
    table.Foreseen(0, foreseen);
    // Past the foreseen end at 10, so the sweep has already taken session 0 as over.
    table.Settled(kMidnight + 20);
    table.Ended(1, sessions[1]);
    table.Settled(kMidnight + 45);
    // The true end is 40 seconds later than foreseen, which makes what was swept between 10 and 45
    // wrong.
    table.Ended(0, ended);
    const Answer answer = AnswerOf(table);
    ExpectSame(answer, AllAtOnce({GroupField::Program}, sessions));
    // Session 0 now covers the start of session 1 at 30, so two run together; with the foreseen
    // end it would have been one.
    EXPECT_EQ(answer.total.instances.count, 2U);
}

TEST(UsageTable, ABegunSessionThatIsNoneAfterAllIsLeftOut) {
    const std::vector<Session> sessions = {
        {0, 0, 0, 1, kMidnight, kMidnight + 10, SessionEnd::Stop},
        {1, 0, 0, 2, kMidnight + 5, kMidnight + 20, SessionEnd::Stop},
    };
    UsageTable table({GroupField::Day}, TimeZone(false));
    // Id 7 is in neither of the expected sessions, and its start at 2 is passed by the settling at
    // 4 below.
    table.Begun(7, {0, 0, 0, 3, kMidnight + 2, kMidnight + 2, SessionEnd::Open});
    table.Ended(0, sessions[0]);
    table.Settled(kMidnight + 4);
    table.Ended(1, sessions[1]);
    // No session comes with the end, which withdraws id 7. Had it stayed, three instances would be
    // running at second 5 instead of two.
    table.Ended(7, std::nullopt);
    ExpectSame(AnswerOf(table), AllAtOnce({GroupField::Day}, sessions));
}

}  // namespace
}  // namespace tarnweld::report
