// The clock speed as the monitor measures it at start: the process is put in the idle class
// first, as start-up does, then the CPU information object measures. Prints the speed text,
// whether this process could leave the idle class, and the scheduling left afterwards.
//
//   tarnweld_bench_speed
//
// bench/speed-as-user runs it as a user without the right to raise priority, on a busy machine.
#include <sched.h>
#include <sys/resource.h>

#include <iostream>

#include "cpu/CpuInfo.h"
#include "platform/linux/LinuxProcessor.h"
#include "platform/linux/LinuxScheduler.h"

namespace tarnweld::bench {
namespace {

// Whether a raise from the idle class takes; the class read back is restored at once.
bool CanLeaveIdle(linux_platform::LinuxScheduler& scheduler) {
    const platform::PriorityClass saved = scheduler.GetPriorityClass();
    scheduler.SetPriorityClass(platform::PriorityClass::High);
    const bool left = sched_getscheduler(0) != SCHED_IDLE;
    scheduler.SetPriorityClass(saved);
    return left;
}

}  // namespace
}  // namespace tarnweld::bench

int main() {
    using namespace tarnweld;
    linux_platform::LinuxProcessor processor;
    linux_platform::LinuxScheduler scheduler;
    scheduler.SetPriorityClass(platform::PriorityClass::Idle);
    const bool canLeaveIdle = bench::CanLeaveIdle(scheduler);

    const CCpuInfo info(processor, scheduler, true, false);

    std::cout << "speed " << info.GetSpeedText() << "\n"
              << "leaves idle " << (canLeaveIdle ? "yes" : "no") << "\n"
              << "after: idle policy " << (sched_getscheduler(0) == SCHED_IDLE ? "yes" : "no")
              << ", nice " << getpriority(PRIO_PROCESS, 0) << "\n";
}
