#pragma once

#include <string>

namespace tarnweld {

// 32 lower-case hex digits drawn at random: the name of one run of the monitor in its entries.
std::string NewMonitorId();

}  // namespace tarnweld
