/*
 * Joins four random 32-bit draws, each zero-padded to eight hex digits, into one identifier of
 * fixed length.
 */
#include "shell/MonitorId.h"

#include <cstdio>
#include <random>

namespace tarnweld {

std::string NewMonitorId() {
    std::random_device source;
    std::string id;
    for (int part = 0; part < 4; ++part) {
        // Eight digits and the terminating null.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(source()));
        id += digits;
    }
    return id;
}

}  // namespace tarnweld
