// Takes one snapshot of the running processes as the program does and prints the interface it
// went through, then one process a line: pid, a tab, the name. Given a number, it first prints
// the value of a new handle after one snapshot and after that many more. Before all that, it
// prints its code page and each of its arguments as the program reads them.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "WindowsTesting.h"
#include "platform/NativePlatform.h"
#include "platform/windows/WindowsProcessSource.h"
#include "process/ProcessSnapshot.h"

#include <windows.h>

int main(int argc, char** argv) {
    tarnweld::windows_platform::WindowsProcessSource source;
    const auto walk = [&source] {
        tarnweld::CProcessSnapshot snapshot(source);
        snapshot.LoadProcessLibraries();
        snapshot.EnumerateProcesses();
    };
    std::printf("code page %u\n", GetACP());
    const auto arguments = tarnweld::platform::NativePlatform::Arguments(argc, argv);
    for (auto argument = arguments.begin() + 1; argument != arguments.end(); ++argument) {
        std::printf("argument %s\n", argument->c_str());
    }
    if (argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0])) != 0) {
        walk();
        const unsigned long long before = tarnweld::windows_testing::NextHandleValue();
        for (int walks = std::atoi(argv[1]); walks > 0; --walks) {
            walk();
        }
        std::printf("handles %llu %llu\n", before, tarnweld::windows_testing::NextHandleValue());
    }
    tarnweld::CProcessSnapshot snapshot(source);
    snapshot.LoadProcessLibraries();
    const bool walked = snapshot.EnumerateProcesses();
    std::printf("%s %s\n", source.UseProcessStatusApi() ? "process-status" : "tool-help",
                walked ? "walked" : "failed");
    for (const tarnweld::ProcessEntry& entry : snapshot.Processes()) {
        std::printf("%lu\t%s\n", static_cast<unsigned long>(entry.pid), entry.name.c_str());
    }
    return 0;
}
