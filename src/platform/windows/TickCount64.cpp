// The thread library's timed waits call GetTickCount64, which Windows has only from Vista on:
// its import is answered here, so that the program also starts on Windows XP. The system's own
// function is taken where there is one; else GetTickCount, carried past its wrap every 49.7
// days (the waits read it far more often than that).
#include <atomic>

#include <windows.h>

namespace {

using TickCountFunction = ULONGLONG WINAPI();

std::atomic<ULONGLONG> lastTick = 0;
static_assert(std::atomic<ULONGLONG>::is_always_lock_free);

ULONGLONG CarriedTickCount() {
    ULONGLONG seen = lastTick.load();
    for (;;) {
        ULONGLONG next = (seen & ~ULONGLONG{0xFFFFFFFF}) | GetTickCount();
        if (next < seen) {
            next += ULONGLONG{1} << 32;
        }
        if (lastTick.compare_exchange_weak(seen, next)) {
            return next;
        }
    }
}

// Looked up at the first call, never during static initialisation; two first calls at once
// find the same.
std::atomic<TickCountFunction*> systemTickCount = nullptr;
std::atomic<bool> lookedUp = false;

ULONGLONG WINAPI TickCount64() {
    if (!lookedUp.load()) {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        if (kernel != nullptr) {
            systemTickCount = reinterpret_cast<TickCountFunction*>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "GetTickCount64")));
        }
        lookedUp = true;
    }
    TickCountFunction* const system = systemTickCount.load();
    return system != nullptr ? system() : CarriedTickCount();
}

}  // namespace

// The import's own name: the linker takes it before the kernel library's.
#if defined(__x86_64__)
#define TARNWELD_TICK_COUNT_IMPORT "__imp_GetTickCount64"
#else
#define TARNWELD_TICK_COUNT_IMPORT "__imp__GetTickCount64@0"
#endif
extern "C" {
extern TickCountFunction* const tickCount64Import __asm__(TARNWELD_TICK_COUNT_IMPORT);
__attribute__((used)) TickCountFunction* const tickCount64Import = TickCount64;
}
