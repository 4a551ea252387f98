#include <algorithm>

#include "shell/WatchDlg.h"
#include "text/EscapedText.h"

namespace tarnweld {

namespace {

bool IsSystemDriveLetter(const std::string& rootPath) {
    return !rootPath.empty() && (rootPath.front() == 'C' || rootPath.front() == 'D');
}

// What a letter stands for where the system has no drive letters of its own (Linux); nothing
// where the letter is the system's own name for the drive.
std::string DescribeLetter(const DriveInfo& drive) {
    if (drive.mountPoint == drive.rootPath) {
        return {};
    }
    return drive.rootPath.substr(0, 2) + " is " + text::EscapedText(drive.mountPoint) + " (" +
           text::EscapedText(drive.fileSystemName) + ")";
}

}  // namespace

void CWatchDlg::UpdateCpuMemoryLine() {
    cpuInfo.QueryProcessorCount();
    memoryInfo.Refresh();
    const std::string available = memoryInfo.GetAvailPhysText();
    const std::string total = memoryInfo.GetTotalPhysText();
    const std::string speed = cpuInfo.GetSpeedText();
    const std::string count = cpuInfo.GetCountText();
    cpuMemoryPane.SetWindowText("CPU : " + count + "x" + speed + "\tMEM " + total + ":" +
                                available);
}

// A drive list that cannot be read leaves the line as it was, or empty from the start: only
// the notice tells why.
void CWatchDlg::UpdateDriveLine() {
    Tell(driveNotice, driveList.Enumerate(DriveKindFixed) != 0);
    ui::CString line;
    std::string letters;
    for (const DriveInfo& drive : driveList.drives) {
        if (!IsSystemDriveLetter(drive.rootPath)) {
            break;
        }
        line += drive.rootPath;
        std::erase(line, '\\');
        line += "(" + drive.freeText + "/" + drive.totalText + ")  ";
        if (const std::string described = DescribeLetter(drive); !described.empty()) {
            letters += (letters.empty() ? "" : "; ") + described;
        }
    }
    drivePane.SetWindowText(line);
    drivePane.SetToolTip(line.empty() ? "No fixed drive stands for C: or D:" : letters);
}

}  // namespace tarnweld
