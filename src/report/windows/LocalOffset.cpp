#include <algorithm>
#include <ctime>

#include "report/ReportSystem.h"

namespace tarnweld::report {

// The local time of day less the time in UTC; Windows counts no leap seconds.
Seconds LocalOffset(Seconds time) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    if (localtime_s(&fields, &value) != 0) {
        return 0;
    }
    const auto local =
        TimeZone(false).Moment(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                               fields.tm_hour, fields.tm_min, std::min(fields.tm_sec, 59));
    return local ? *local - time : 0;
}

}  // namespace tarnweld::report
