#include "platform/linux/LinuxMemorySource.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <utility>

#include "platform/linux/FileDescriptor.h"
#include "platform/linux/MeminfoText.h"

namespace tarnweld::linux_platform {

namespace {

// The whole file is about 1.5 KiB; the figures used come first in any case.
constexpr std::size_t kBufferSize = 8192;

}  // namespace

LinuxMemorySource::LinuxMemorySource(std::string path) : meminfoPath(std::move(path)) {}

void LinuxMemorySource::GlobalMemoryStatus(platform::MemoryStatus& status) {
    std::array<char, kBufferSize> buffer{};
    const FileDescriptor file(open(meminfoPath.c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t length = file.get() < 0 ? -1 : read(file.get(), buffer.data(), buffer.size());
    const std::string_view text(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    if (const auto reading = ParseMeminfo(text)) {
        lastReading = *reading;
    }
    status = lastReading;
}

}  // namespace tarnweld::linux_platform
