/*
 * Gives the seconds by which local time is ahead of UTC at a moment, or 0 if localtime_r fails.
 */
#include <ctime>

#include "report/ReportSystem.h"

namespace tarnweld::report {

Seconds LocalOffset(Seconds time) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    return localtime_r(&value, &fields) ? static_cast<Seconds>(fields.tm_gmtoff) : 0;
}

}  // namespace tarnweld::report
