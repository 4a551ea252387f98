/*
 * Checks the three ways CCpuInfo can find the clock speed and the order in which MeasureSpeed
 * tries them. Each method returns whole megahertz, and 0 stands for no result, which sends
 * MeasureSpeed on to the next one: performance counter, recorded speed, then millisecond timer.
 * The methods are first tested alone against a fake processor whose clocks are set by hand, then
 * scripted to test the choice, the texts and the report. The last tests let the constructor
 * measure, and check that the scheduler's priority is raised only for an eligible processor and
 * put back afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/CpuInfo.h"
#include "cpu/CpuTestSupport.h"
#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"

namespace tarnweld {
namespace {

using platform::PriorityClass;
using testing::Dump;
using ::testing::ElementsAre;

// An eligible processor (a Pentium with MMX) whose speed is measured only when a test asks.
struct SpeedBench {
    // The processor and scheduler live in the bench because CCpuInfo goes on using them after
    // construction, so the bench has to be declared before the object and outlive it.
    SpeedBench() { processor.leaves = Dump("GenuineIntel0000543_P55C.txt"); }

    fakes::FakeProcessor processor;
    fakes::FakeScheduler scheduler;
};

// The part of the report written after construction.
std::string ReportAfterConstruction(const CCpuInfo& info) {
    // Cuts after the first NUL, the end mark written by construction. The string may hold the mark
    // in its middle, so it is searched as a std::string and not handled as a C string.
    const std::string report = info.GetReport();
    return report.substr(report.find('\0') + 1);
}

// The defaults describe a working 1000 MHz processor, so a case names only what differs from that.
// Designated initialisers must follow the order of the fields. The last field is the expected
// result and not a setting.
struct ClockCase {
    const char* label;
    std::uint64_t cyclesPerSecond = 1'000'000'000;
    std::uint64_t timeStampStart = 0;
    bool hasPerformanceCounter = true;
    std::int64_t performanceFrequency = 10'000'000;
    bool sleepMovesClock = true;
    std::uint32_t timerStart = 0;
    std::uint32_t megahertz = 0;
};

// Copies every field but the label and the expected megahertz. Call it after constructing
// CCpuInfo, so that the queries made by the constructor don't run on the case's clocks.
void SetClocks(fakes::FakeProcessor& processor, const ClockCase& clocks) {
    processor.cyclesPerSecond = clocks.cyclesPerSecond;
    processor.timeStampStart = clocks.timeStampStart;
    processor.hasPerformanceCounter = clocks.hasPerformanceCounter;
    processor.performanceFrequency = clocks.performanceFrequency;
    processor.sleepMovesClock = clocks.sleepMovesClock;
    processor.timerStart = clocks.timerStart;
}

TEST(CpuSpeedTest, PerformanceCounterMethod) {
    // Speed is cycles divided by elapsed microseconds. In the first case 0.3 s at 2,394,800,000 a
    // second gives 718,440,000 cycles, and over 300,000 microseconds that is 2394.8, cut to 2394.
    // In the third, 4,500,000,000 cycles don't fit in 32 bits; 205,032,704 remain and give 683. No
    // elapsed time or a zero frequency has to give 0 and not a division by zero.
    const ClockCase cases[] = {
        {.label = "2394.8 cycles a microsecond truncate",
         .cyclesPerSecond = 2'394'800'000,
         .megahertz = 2394},
        {.label = "low half of the counter wraps",
         .cyclesPerSecond = 2'394'800'000,
         .timeStampStart = 0xFFFF'FFFFULL - 1000,
         .megahertz = 2394},
        {.label = "only the low 32 bits count",
         .cyclesPerSecond = 15'000'000'000,
         .megahertz = (4'500'000'000ULL - 0x1'0000'0000ULL) / 300'000},
        {.label = "a counter at 10^9 counts a second",
         .cyclesPerSecond = 3'000'000'000,
         .performanceFrequency = 1'000'000'000,
         .megahertz = 3000},
        {.label = "no performance counter", .hasPerformanceCounter = false, .megahertz = 0},
        {.label = "zero elapsed time", .sleepMovesClock = false, .megahertz = 0},
        {.label = "zero frequency", .performanceFrequency = 0, .megahertz = 0},
    };
    for (const auto& clocks : cases) {
        // A new bench for each case keeps the fake's clocks from carrying over from the one
        // before.
        SpeedBench bench;
        CCpuInfo info(bench.processor, bench.scheduler, false, false);
        SetClocks(bench.processor, clocks);
        EXPECT_EQ(info.SpeedFromPerfCounter(), clocks.megahertz) << clocks.label;
    }
}

TEST(CpuSpeedTest, PerformanceCounterMethodSleeps300MsBetweenReadings) {
    SpeedBench bench;
    bench.processor.hasPerformanceCounter = false;
    CCpuInfo info(bench.processor, bench.scheduler, false, false);
    info.SpeedFromPerfCounter();
    // Without a performance counter the method gives up before sleeping, so falling through to the
    // next method costs no 300 ms wait.
    EXPECT_TRUE(bench.processor.sleeps.empty());

    bench.processor.hasPerformanceCounter = true;
    info.SpeedFromPerfCounter();
    EXPECT_THAT(bench.processor.sleeps, ElementsAre(300U));
}

// The timer advances 1 ms a read: the count starts 2 ms after the first read and runs 501 ms,
// divided as if it were 500.
TEST(CpuSpeedTest, MillisecondTimerMethod) {
    // At 1000 MHz the 501 ms hold 501,000,000 cycles, and divided by 500,000 that is 1002. At
    // 2394.8 MHz it is 1,199,794,800 / 500,000 = 2399.6, cut to 2399. The slow case counts only
    // 450,900 cycles, fewer than the divisor, so it gives 0, which MeasureSpeed takes as failure.
    // The wrap cases start just below the 32-bit limit and must match the unwrapped result.
    const ClockCase cases[] = {
        {.label = "1000 MHz reads 1002", .megahertz = 1002},
        {.label = "truncated", .cyclesPerSecond = 2'394'800'000, .megahertz = 2399},
        {.label = "timer wraps", .timerStart = 0xFFFF'FFFFU - 200, .megahertz = 1002},
        {.label = "counter wraps", .timeStampStart = 0xFFFF'FFFFULL - 1000, .megahertz = 1002},
        {.label = "fewer than 500000 cycles", .cyclesPerSecond = 900'000, .megahertz = 0},
    };
    for (const auto& clocks : cases) {
        SpeedBench bench;
        CCpuInfo info(bench.processor, bench.scheduler, false, false);
        SetClocks(bench.processor, clocks);
        EXPECT_EQ(info.SpeedFromTimer(), clocks.megahertz) << clocks.label;
    }
}

TEST(CpuSpeedTest, RecordedSpeedMethod) {
    SpeedBench bench;
    CCpuInfo info(bench.processor, bench.scheduler, false, false);
    // A missing entry gives 0, the same "no result" value the measuring methods use. A recorded
    // value is passed on unchanged as megahertz.
    EXPECT_EQ(info.SpeedFromRegistry(), 0U);

    bench.processor.hasRecordedSpeed = true;
    bench.processor.recordedSpeed = 2400;
    EXPECT_EQ(info.SpeedFromRegistry(), 2400U);
}

// Answers each method from a script and logs the calls.
class ScriptedSpeed : public CCpuInfo {
public:
    // Measuring is off for the base, so the answers are used only by the test's own MeasureSpeed
    // call. The answers must hold three entries, one for each method, since the index is not
    // checked.
    ScriptedSpeed(SpeedBench& bench, std::vector<std::uint32_t> answers)
        : CCpuInfo(bench.processor, bench.scheduler, false, true), results(std::move(answers)) {}

    std::uint32_t SpeedFromPerfCounter() override { return Answer("perf counter", 0); }
    std::uint32_t SpeedFromRegistry() override { return Answer("registry", 1); }
    std::uint32_t SpeedFromTimer() override { return Answer("timer", 2); }

    std::vector<std::string> calls;

private:
    std::uint32_t Answer(const char* method, std::size_t index) {
        calls.push_back(method);
        return results[index];
    }

    std::vector<std::uint32_t> results;
};

TEST(CpuSpeedTest, MethodsRunInOrderUntilOneGivesASpeed) {
    // The 9s are answers that must never be asked for; if a later method ran anyway, the call log
    // would show it. 4294967295 is the largest 32-bit value and must be printed unsigned, not as
    // -1. Three zeros give "Unknown", which differs from the "0" of a speed that was never
    // measured.
    const struct {
        std::vector<std::uint32_t> results;
        std::vector<std::string> calls;
        std::string speedText;
        std::string report;
    } cases[] = {
        {{1500, 9, 9},
         {"perf counter"},
         "1500 MHz",
         "CPU Speed from QueryPerformanceFrequency: 1500\n"
         "Final determined speed: 1500 MHz\n"},
        {{0, 2400, 9},
         {"perf counter", "registry"},
         "2400 MHz",
         "CPU Speed from QueryPerformanceFrequency: 0\n"
         "CPU Speed from Registry [NT only]2400\n"
         "Final determined speed: 2400 MHz\n"},
        {{0, 0, 4294967295U},
         {"perf counter", "registry", "timer"},
         "4294967295 MHz",
         "CPU Speed from QueryPerformanceFrequency: 0\n"
         "CPU Speed from Registry [NT only]0\n"
         "CPU Speed -- old, slow method: 4294967295\n"
         "Final determined speed: 4294967295 MHz\n"},
        {{0, 0, 0},
         {"perf counter", "registry", "timer"},
         "Unknown",
         "CPU Speed from QueryPerformanceFrequency: 0\n"
         "CPU Speed from Registry [NT only]0\n"
         "CPU Speed -- old, slow method: 0\n"
         "Final determined speed: Unknown\n"},
    };
    for (const auto& expected : cases) {
        SpeedBench bench;
        // Starts from Idle so that the check below shows the earlier priority coming back and not
        // some fixed one being set.
        bench.scheduler.current = PriorityClass::Idle;
        ScriptedSpeed info(bench, expected.results);

        info.MeasureSpeed();

        EXPECT_EQ(info.calls, expected.calls) << expected.speedText;
        EXPECT_EQ(info.GetSpeedText(), expected.speedText);
        EXPECT_EQ(ReportAfterConstruction(info), expected.report);
        // Exactly two changes, however many methods ran: the priority is raised once before the
        // first and restored once after the last.
        EXPECT_THAT(bench.scheduler.history, ElementsAre(PriorityClass::High, PriorityClass::Idle))
            << expected.speedText;
        EXPECT_EQ(bench.scheduler.current, PriorityClass::Idle);
    }
}

TEST(CpuSpeedTest, ConstructionMeasuresOnceAndFillsTheStatusTexts) {
    SpeedBench bench;
    bench.processor.cyclesPerSecond = 2'394'800'000;

    const CCpuInfo info(bench.processor, bench.scheduler, true, false);

    EXPECT_EQ(info.GetCountText() + "x" + info.GetSpeedText(), "1x2394 MHz");
    // The performance counter already gave a speed, so neither fallback may be touched.
    EXPECT_EQ(bench.processor.recordedSpeedReads, 0);
    EXPECT_EQ(bench.processor.timerReads, 0);
}

TEST(CpuSpeedTest, EveryMethodFailingGivesUnknownAndRestoresThePriority) {
    SpeedBench bench;
    bench.processor.hasPerformanceCounter = false;
    // Slow enough to make the timer method count fewer than 500,000 cycles and return 0, so the
    // last method fails too.
    bench.processor.cyclesPerSecond = 900'000;
    bench.scheduler.current = PriorityClass::Idle;

    const CCpuInfo info(bench.processor, bench.scheduler, true, false);

    EXPECT_EQ(info.GetSpeedText(), "Unknown");
    EXPECT_EQ(bench.processor.recordedSpeedReads, 1);
    // The fake timer moves 1 ms a read and the method waits for about half a second, so it needs
    // more than 500 reads; this proves that the slow method really ran.
    EXPECT_GT(bench.processor.timerReads, 500);
    EXPECT_EQ(bench.scheduler.current, PriorityClass::Idle);
}

// With measuring off, not even the final speed line is written. With measuring on but a 486 that
// isn't eligible, the line is written with 0, while the scheduler and the sleep stay unused.
TEST(CpuSpeedTest, MeasuringOffOrIneligibleLeavesZeroAndThePriorityAlone) {
    SpeedBench off;
    const CCpuInfo notMeasured(off.processor, off.scheduler, false, true);
    EXPECT_EQ(notMeasured.GetSpeedText(), "0");
    EXPECT_THAT(notMeasured.GetReport(), ::testing::Not(::testing::HasSubstr("speed")));

    SpeedBench i486;
    i486.processor.leaves = Dump("GenuineIntel0000480_486.txt");
    const CCpuInfo ineligible(i486.processor, i486.scheduler, true, true);
    EXPECT_EQ(ineligible.GetSpeedText(), "0");
    EXPECT_THAT(ineligible.GetReport(), ::testing::EndsWith("IntelDX4(TM) processor\n"
                                                            "Largest extended CPU feature: 1152\n"
                                                            "Final determined speed: 0\n" +
                                                            std::string(1, '\0')));
    EXPECT_TRUE(i486.scheduler.history.empty());
    EXPECT_TRUE(i486.processor.sleeps.empty());
}

}  // namespace
}  // namespace tarnweld
