// Lists the fixed and network drives as the program's drive line reads them, once for each line
// read on standard input: a drive a line (its root path, type, free and total), then "end".
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/windows/WindowsDriveSystem.h"
#include "system/DriveList.h"

int main() {
    tarnweld::windows_platform::WindowsDriveSystem system;
    tarnweld::CDriveList list(system, tarnweld::DriveKindFixed | tarnweld::DriveKindNetwork);
    for (std::string request; std::getline(std::cin, request);) {
        list.Enumerate(tarnweld::DriveKindFixed | tarnweld::DriveKindNetwork);
        for (const tarnweld::DriveInfo& drive : list.drives) {
            std::printf("%s\t%s\t%s/%s\n", drive.rootPath.c_str(), drive.typeName.c_str(),
                        drive.freeText.c_str(), drive.totalText.c_str());
        }
        std::printf("end\n");
        std::fflush(stdout);
    }
    return 0;
}
