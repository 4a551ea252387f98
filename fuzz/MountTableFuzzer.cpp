// The mount table. It is read from a file, so each input is written to an anonymous one in
// memory and read through its descriptor's path.

#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Require.h"
#include "platform/linux/MountTable.h"

namespace tarnweld::fuzz {
namespace {

using linux_platform::DriveMount;
using linux_platform::MountTable;
using platform::DriveType;

constexpr char kRootLetter = 'C';
constexpr std::size_t kMostDrives = 'Z' - kRootLetter + 1;
// File system types of read-only images; CheckDrives refuses them for every drive but the first.
constexpr std::array<std::string_view, 5> kImageTypes = {"squashfs", "erofs", "cramfs",
                                                         "fuse.squashfuse", "fuse.snapfuse"};

// Owns the descriptor from construction to destruction; copying is ruled out because two owners
// would close it twice.
class MemoryFile {
public:
    MemoryFile() : fd(memfd_create("mountinfo", MFD_CLOEXEC)) {
        Require(fd >= 0, "an anonymous file can be made");
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(fd); }

    void Hold(const std::uint8_t* data, std::size_t size) const {
        // The one file is reused for every input. Without emptying it first, a 5-byte input after
        // a 20-byte one would leave 15 old bytes at the end.
        Require(ftruncate(fd, 0) == 0, "the anonymous file empties");
        Require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
                "the anonymous file takes the input");
    }
    // Opening this path gives a reader its own file position, starting at 0. It works only while
    // this object keeps the descriptor open.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }

private:
    int fd;
};

// An empty sysfs: no device is marked removable, and nothing of the real one is read.
class EmptyDirectory {
public:
    EmptyDirectory() {
        // mkdtemp writes the final name over the X characters in place, so it needs a writable
        // string, and path is set only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "sysfs-XXXXXX").string();
        Require(mkdtemp(pattern.data()) != nullptr, "a temporary directory can be made");
        path = pattern;
    }
    EmptyDirectory(const EmptyDirectory&) = delete;
    EmptyDirectory& operator=(const EmptyDirectory&) = delete;
    ~EmptyDirectory() { rmdir(path.c_str()); }

    const std::string& Path() const { return path; }

private:
    std::string path;
};

void CheckLetters(const MountTable& table) {
    const auto& drives = table.Drives();
    Require(drives.size() <= kMostDrives, "letters run out at Z");
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const char letter = static_cast<char>(kRootLetter + i);
        Require(drives[i].letter == letter, "letters follow one another from C");
        // Addresses are compared, so Find must point into the sequence that Drives returns; an
        // equal copy would fail.
        Require(table.Find(letter) == &drives[i], "a letter in use finds its drive");
        // Bit 0 is A, so C is bit 2; drives C, D and E give 4 + 8 + 16 = 28.
        mask |= std::uint32_t{1} << (letter - 'A');
    }
    Require(table.DriveMask() == mask, "the mask holds exactly the letters in use");
    Require(!table.Find('A') && !table.Find('B'), "A and B stay free");
    // With all 24 letters from C to Z in use, the next character would lie past Z, so the first
    // condition settles the check without calling Find.
    Require(
        drives.size() == kMostDrives || !table.Find(static_cast<char>(kRootLetter + drives.size())),
        "a letter past the last drive finds nothing");
}

void CheckDrives(const MountTable& table) {
    const auto& drives = table.Drives();
    Require(!drives.empty() && drives.front().mountPoint == "/", "C is the root");
    std::set<std::string> sources;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const DriveMount& drive = drives[i];
        // A root whose file system is not listed has no source.
        Require(drive.source.empty() || sources.insert(drive.source).second,
                "no volume has two letters");
        Require(drive.type == DriveType::Fixed || drive.type == DriveType::Remote ||
                    drive.type == DriveType::CdRom || drive.type == DriveType::RamDisk,
                "without sysfs a drive is fixed, remote, optical or a RAM disk");
        // The root takes C whatever it is mounted from, so the source and image rules below apply
        // from D on.
        if (i == 0) {
            continue;
        }
        Require(drive.type == DriveType::Remote || drive.source.starts_with("/dev/"),
                "a local drive is a device");
        Require(std::find(kImageTypes.begin(), kImageTypes.end(), drive.fileSystemType) ==
                    kImageTypes.end(),
                "a read-only image is no drive");
    }
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld::fuzz;
    // Made once and kept for the whole run, since the fuzzer calls this function again and again
    // in one process.
    static const MemoryFile file;
    static const EmptyDirectory sysfs;
    file.Hold(data, size);
    const std::optional<MountTable> table =
        MountTable::Read(file.Path(), sysfs.Path(), makedev(8, 2));
    // Refusing an input is a valid outcome; only a table that was returned is held to the rules.
    if (table) {
        CheckLetters(*table);
        CheckDrives(*table);
    }
    return 0;
}
