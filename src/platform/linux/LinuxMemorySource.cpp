/*
 * Reads and parses the meminfo file at each request and keeps the last reading that parsed.
 */
#include "platform/linux/LinuxMemorySource.h"

#include <fcntl.h>

#include <utility>

#include "platform/linux/MeminfoText.h"

namespace tarnweld::linux_platform {

LinuxMemorySource::LinuxMemorySource(std::string path) : meminfoPath(std::move(path)) {}

void LinuxMemorySource::GlobalMemoryStatus(platform::MemoryStatus& status) {
    const FileReading meminfo = reader.Read(AT_FDCWD, meminfoPath.c_str());
    if (!meminfo.Failed()) {
        if (const auto reading = ParseMeminfo(meminfo.text)) {
            lastReading = *reading;
        }
    }
    // Until a first reading succeeds, this hands out lastReading as it was default-constructed.
    status = lastReading;
}

}  // namespace tarnweld::linux_platform
