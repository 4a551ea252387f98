/*
 * Answers questions about drives through the system's A calls. Queries that may hang go through
 * two bounded runners, one for the type and one for sizes and label, and a result that does not
 * come in time becomes the last known type or nothing. The extended size query needs
 * LoadSystemLibrary and then FindDiskFreeSpaceEx first; until both have succeeded it returns
 * nothing.
 */
#include "platform/windows/WindowsDriveSystem.h"

#include <windows.h>
// The project's own operations carry the names that windows.h turns into its A and W forms.
#undef GetDriveType
#undef GetDiskFreeSpaceEx
#undef GetDiskFreeSpace
#undef GetVolumeInformation

#include "platform/windows/WideText.h"

namespace tarnweld::windows_platform {

namespace {

using DiskFreeSpaceExFunction = BOOL WINAPI(LPCSTR rootPath, ULARGE_INTEGER* availableToCaller,
                                            ULARGE_INTEGER* totalBytes,
                                            ULARGE_INTEGER* totalFreeBytes);

constexpr DWORD kVolumeTextSize = 1024;

}  // namespace

bool WindowsDriveSystem::LoadSystemLibrary() {
    kernel = Library("KERNEL32.DLL");
    // A pointer found through an earlier load must not outlast it, so each load calls for a new
    // look-up.
    diskFreeSpaceEx = nullptr;
    return static_cast<bool>(kernel);
}

bool WindowsDriveSystem::FindDiskFreeSpaceEx() {
    // Kept without its real signature; GetDiskFreeSpaceEx casts it back before the call.
    diskFreeSpaceEx = kernel.Find<void()>("GetDiskFreeSpaceExA");
    return diskFreeSpaceEx != nullptr;
}

int WindowsDriveSystem::FreeSystemLibrary() {
    // Cleared before the library goes, so that no later query starts through a pointer into a
    // freed library.
    diskFreeSpaceEx = nullptr;
    return kernel.Free();
}

std::uint32_t WindowsDriveSystem::GetLogicalDrives() {
    // The leading colons pick the system's function; without them the method would call itself.
    // Bit 0 stands for A, so a result of 5 means A and C.
    return ::GetLogicalDrives();
}

// A type that the query did not tell in time is the one the drive last answered, and unknown
// (the drive passed over) for a drive that never answered.
platform::DriveType WindowsDriveSystem::GetDriveType(const std::string& rootPath) {
    // The path is captured by copy because a query that was given up may still be running after
    // this method has returned.
    const std::optional<UINT> type =
        boundedType.Run(rootPath, [rootPath] { return GetDriveTypeA(rootPath.c_str()); });
    if (!type) {
        // Searched with find, so that a drive that never answered gets no entry.
        const auto answered = answeredTypes.find(rootPath);
        return answered != answeredTypes.end() ? answered->second : platform::DriveType::Unknown;
    }
    // The cast relies on platform::DriveType using the system's numbers, 0 to DRIVE_RAMDISK (6). A
    // 7 would become Unknown.
    const platform::DriveType known = *type <= DRIVE_RAMDISK
                                          ? static_cast<platform::DriveType>(*type)
                                          : platform::DriveType::Unknown;
    // Reached only by a query that answered, so a timeout never overwrites the remembered type.
    answeredTypes[rootPath] = known;
    return known;
}

std::optional<platform::DiskFreeSpaceEx> WindowsDriveSystem::GetDiskFreeSpaceEx(
    const std::string& rootPath) {
    if (diskFreeSpaceEx == nullptr) {
        return std::nullopt;
    }
    // A local copy for the closure, which then touches no member of this object if it runs on
    // after the wait.
    auto* const query = reinterpret_cast<DiskFreeSpaceExFunction*>(diskFreeSpaceEx);
    // Two kinds of nothing meet here: the outer one when the query gave no answer in time, the
    // inner one when the system call failed. The value_or at the end folds both into one.
    return bounded
        .Run(rootPath,
             [rootPath, query]() -> std::optional<platform::DiskFreeSpaceEx> {
                 ULARGE_INTEGER available{};
                 ULARGE_INTEGER total{};
                 ULARGE_INTEGER totalFree{};
                 if (!query(rootPath.c_str(), &available, &total, &totalFree)) {
                     return std::nullopt;
                 }
                 return platform::DiskFreeSpaceEx{available.QuadPart, total.QuadPart,
                                                  totalFree.QuadPart};
             })
        .value_or(std::nullopt);
}

std::optional<platform::DiskFreeSpace> WindowsDriveSystem::GetDiskFreeSpace(
    const std::string& rootPath) {
    return bounded
        .Run(rootPath,
             [rootPath]() -> std::optional<platform::DiskFreeSpace> {
                 DWORD sectorsPerCluster = 0;
                 DWORD bytesPerSector = 0;
                 DWORD freeClusters = 0;
                 DWORD totalClusters = 0;
                 if (!GetDiskFreeSpaceA(rootPath.c_str(), &sectorsPerCluster, &bytesPerSector,
                                        &freeClusters, &totalClusters)) {
                     return std::nullopt;
                 }
                 // Counts, not bytes: 8 sectors of 512 bytes make a cluster of 4,096, so 1,000
                 // free clusters are 4,096,000 bytes.
                 return platform::DiskFreeSpace{sectorsPerCluster, bytesPerSector, freeClusters,
                                                totalClusters};
             })
        .value_or(std::nullopt);
}

std::optional<platform::VolumeInformation> WindowsDriveSystem::GetVolumeInformation(
    const std::string& rootPath) {
    return bounded
        .Run(rootPath,
             [rootPath]() -> std::optional<platform::VolumeInformation> {
                 // Both buffers live inside the closure, so a late answer writes into its own
                 // storage and not into a frame that has gone.
                 char volumeName[kVolumeTextSize] = {};
                 char fileSystemName[kVolumeTextSize] = {};
                 DWORD serialNumber = 0;
                 DWORD maximumComponentLength = 0;
                 DWORD fileSystemFlags = 0;
                 if (!GetVolumeInformationA(rootPath.c_str(), volumeName, kVolumeTextSize,
                                            &serialNumber, &maximumComponentLength,
                                            &fileSystemFlags, fileSystemName, kVolumeTextSize)) {
                     return std::nullopt;
                 }
                 return platform::VolumeInformation{Utf8OfCodePageText(volumeName), serialNumber,
                                                    Utf8OfCodePageText(fileSystemName)};
             })
        .value_or(std::nullopt);
}

}  // namespace tarnweld::windows_platform
