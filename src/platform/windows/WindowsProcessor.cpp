#include "platform/windows/WindowsProcessor.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <windows.h>

#include <mmsystem.h>
// The project's own operation carries the name that windows.h gives to a macro for RDTSC.
#undef ReadTimeStampCounter

namespace tarnweld::windows_platform {

namespace {

constexpr const char* kProcessorKey = "Hardware\\Description\\System\\CentralProcessor\\0";

// The registry key, closed when it goes.
class RegistryKey {
public:
    RegistryKey(HKEY parent, const char* path) {
        if (RegOpenKeyExA(parent, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            key = nullptr;
        }
    }
    ~RegistryKey() {
        if (key != nullptr) {
            RegCloseKey(key);
        }
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY get() const { return key; }

private:
    HKEY key = nullptr;
};

}  // namespace

std::uint32_t WindowsProcessor::ProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

bool WindowsProcessor::IdFlagToggles() {
    // Flip the ID flag (bit 21) and see whether the processor keeps it flipped; then put the
    // flags back as they were.
    const auto before = __readeflags();
    __writeeflags(before ^ 0x200000U);
    const auto after = __readeflags();
    __writeeflags(before);
    return ((before ^ after) & 0x200000U) != 0;
}

platform::CpuidRegisters WindowsProcessor::Cpuid(std::uint32_t leaf) {
    platform::CpuidRegisters result;
    __cpuid(leaf, result.eax, result.ebx, result.ecx, result.edx);
    return result;
}

std::uint64_t WindowsProcessor::ReadTimeStampCounter() {
    return __rdtsc();
}

bool WindowsProcessor::QueryPerformanceFrequency(std::int64_t& frequency) {
    LARGE_INTEGER value{};
    if (!::QueryPerformanceFrequency(&value)) {
        return false;
    }
    frequency = value.QuadPart;
    return true;
}

bool WindowsProcessor::QueryPerformanceCounter(std::int64_t& count) {
    LARGE_INTEGER value{};
    if (!::QueryPerformanceCounter(&value)) {
        return false;
    }
    count = value.QuadPart;
    return true;
}

void WindowsProcessor::Sleep(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

std::uint32_t WindowsProcessor::TimeGetTime() {
    return timeGetTime();
}

// Whatever four bytes the value holds are the number; its type is not asked.
bool WindowsProcessor::ReadRecordedSpeed(std::uint32_t& megahertz) {
    const RegistryKey processor(HKEY_LOCAL_MACHINE, kProcessorKey);
    if (processor.get() == nullptr) {
        return false;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(processor.get(), "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS) {
        return false;
    }
    megahertz = value;
    return true;
}

}  // namespace tarnweld::windows_platform
