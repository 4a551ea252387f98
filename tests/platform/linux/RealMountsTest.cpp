// Drive letters over mounts made for the test, in a mount namespace of a child process: they
// vanish with it. Only root may make them; elsewhere these tests are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/LinuxDriveSystem.h"
#include "platform/linux/MountTable.h"
#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

namespace fs = std::filesystem;
using platform::DriveType;

bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool HasCommand(const std::string& name) {
    return Succeeds("command -v " + name);
}

bool KernelMounts(const std::string& fileSystem) {
    std::ifstream known("/proc/filesystems");
    for (std::string line; std::getline(known, line);) {
        if (line.ends_with("\t" + fileSystem)) {
            return true;
        }
    }
    return false;
}

// One line per drive: letter, type code, mount point, source and file system.
std::string DrivesOfThisProcess() {
    struct stat root {};
    stat("/", &root);
    const auto table = MountTable::Read("/proc/self/mountinfo", "/sys", root.st_dev);
    if (!table) {
        return "no table";
    }
    std::ostringstream text;
    for (const DriveMount& drive : table->Drives()) {
        text << drive.letter << ": " << static_cast<int>(drive.type) << ' ' << drive.mountPoint
             << ' ' << drive.source << ' ' << drive.fileSystemType << '\n';
    }
    return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The drive line whose mount point is this, or "" when none has it.
std::string DriveAt(const std::string& drives, const std::string& mountPoint) {
    for (const std::string& line : LinesOf(drives)) {
        std::istringstream fields(line);
        std::string letter, type, point;
        fields >> letter >> type >> point;
        if (point == mountPoint) {
            return line;
        }
    }
    return {};
}

class RealMounts : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root, to mount file systems in a mount namespace of its own";
        }
        if (!HasCommand("mount") || !HasCommand("mkfs.ext4")) {
            GTEST_SKIP() << "needs mount and mkfs.ext4";
        }
    }

    // A small file system image of this type, made in the test's folder.
    fs::path Image(const std::string& name, const std::string& type) const {
        const fs::path image = dir.path() / name;
        EXPECT_TRUE(Succeeds("truncate -s 4M " + image.string() + " && mkfs." + type + " -q -F " +
                             image.string()))
            << image;
        return image;
    }

    // Runs body in a child with a private mount namespace and returns what it wrote.
    static std::string InMountNamespace(const std::function<std::string()>& body) {
        int output[2];
        if (pipe(output) != 0) {
            return "no pipe";
        }
        const pid_t child = fork();
        if (child == 0) {
            close(output[0]);
            const bool isolated = unshare(CLONE_NEWNS) == 0 &&
                                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            const std::string text = isolated ? body() : "no mount namespace";
            const bool written =
                write(output[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
            _exit(written ? 0 : 1);
        }
        close(output[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(output[0]);
        waitpid(child, nullptr, 0);
        return text;
    }

    TempDirectory dir;
};

// A file system mounted over "/" leaves this process's root where it was: the root keeps C:,
// and what lies on top of it gets no letter.
TEST_F(RealMounts, AFileSystemMountedOverTheRootGetsNoLetter) {
    const fs::path image = Image("over-root.img", "ext4");
    const std::string before = DrivesOfThisProcess();

    const std::string after = InMountNamespace([&] {
        if (!Succeeds("mount -o loop " + image.string() + " /")) {
            return std::string("mount failed");
        }
        return DrivesOfThisProcess();
    });

    EXPECT_EQ(LinesOf(after).front(), LinesOf(before).front()) << after;
    EXPECT_EQ(after.find("/dev/loop"), std::string::npos) << after;
}

TEST_F(RealMounts, AMountHiddenByAnotherInTheSamePlaceGetsNoLetter) {
    const fs::path lower = Image("lower.img", "ext2");
    const fs::path upper = Image("upper.img", "ext4");
    const fs::path place = dir.path() / "place";
    fs::create_directory(place);
    fs::create_directory(dir.path() / "elsewhere");

    const std::string drives = InMountNamespace([&] {
        const bool mounted = Succeeds("mount -o loop " + lower.string() + " " + place.string()) &&
                             Succeeds("mount -o loop " + upper.string() + " " + place.string());
        return mounted ? DrivesOfThisProcess() : std::string("mount failed");
    });

    EXPECT_TRUE(DriveAt(drives, place.string()).ends_with(" ext4")) << drives;
    EXPECT_EQ(drives.find(" ext2"), std::string::npos) << drives;
}

TEST_F(RealMounts, AnIsoImageOnALoopDeviceIsAnOpticalDisc) {
    std::string maker;
    for (const char* candidate : {"genisoimage", "mkisofs", "xorrisofs"}) {
        if (maker.empty() && HasCommand(candidate)) {
            maker = candidate;
        }
    }
    if (maker.empty()) {
        GTEST_SKIP() << "needs genisoimage, mkisofs or xorrisofs to make a disc image";
    }
    if (!KernelMounts("iso9660") && !(Succeeds("modprobe iso9660") && KernelMounts("iso9660"))) {
        GTEST_SKIP() << "this kernel cannot mount iso9660";
    }
    const fs::path content = dir.path() / "content";
    fs::create_directory(content);
    std::ofstream(content / "readme.txt") << "on a disc\n";
    const fs::path image = dir.path() / "disc.iso";
    ASSERT_TRUE(Succeeds(maker + " -quiet -o " + image.string() + " " + content.string()));
    const fs::path place = dir.path() / "disc";
    fs::create_directory(place);

    const std::string drives = InMountNamespace([&] {
        return Succeeds("mount -o loop,ro " + image.string() + " " + place.string())
                   ? DrivesOfThisProcess()
                   : std::string("mount failed");
    });

    EXPECT_NE(DriveAt(drives, place.string()).find(": 5 "), std::string::npos) << drives;
}

// Whether the text could be written to the file whole; a device that refuses it says so here.
bool WriteFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A zram device of its own, removed or reset afterwards. Where no device can be added (a
// container may not read hot_add), an existing one that nothing uses is taken: setting its size
// fails on a device in use, so two runs at once cannot both take it.
class ZramDevice {
public:
    ZramDevice() {
        std::ifstream("/sys/class/zram-control/hot_add") >> number;
        added = number >= 0;
        for (int existing = 0; number < 0 && existing < 16; ++existing) {
            if (fs::exists("/sys/block/zram" + std::to_string(existing))) {
                number = existing;
                if (!Size()) {
                    number = -1;
                }
            }
        }
        if (added && !Size()) {
            Release();
        }
    }
    ZramDevice(const ZramDevice&) = delete;
    ZramDevice& operator=(const ZramDevice&) = delete;
    ~ZramDevice() { Release(); }

    bool Exists() const { return number >= 0; }
    std::string Path() const { return "/dev/zram" + std::to_string(number); }

private:
    std::string Block() const { return "/sys/block/zram" + std::to_string(number); }
    bool Size() const { return WriteFile(Block() + "/disksize", "8M"); }
    void Release() {
        if (number >= 0 && added) {
            WriteFile("/sys/class/zram-control/hot_remove", std::to_string(number));
        } else if (number >= 0) {
            WriteFile(Block() + "/reset", "1");
        }
        number = -1;
    }

    int number = -1;
    bool added = false;
};

TEST_F(RealMounts, AFileSystemOnZramIsARamDisk) {
    const ZramDevice zram;
    if (!zram.Exists()) {
        GTEST_SKIP() << "needs the zram module, with a device of its own to add or one unused";
    }
    ASSERT_TRUE(Succeeds("mkfs.ext4 -q -F " + zram.Path()));
    const fs::path place = dir.path() / "ram";
    fs::create_directory(place);

    const std::string drives = InMountNamespace([&] {
        return Succeeds("mount " + zram.Path() + " " + place.string())
                   ? DrivesOfThisProcess()
                   : std::string("mount failed");
    });

    EXPECT_NE(DriveAt(drives, place.string()).find(": 6 "), std::string::npos) << drives;
}

// In a chroot the root is no mount point, and the mount holding it is not listed: C: is the
// root all the same, with the sizes of its file system, typed by another mount of it.
TEST_F(RealMounts, AChrootsRootIsC) {
    const fs::path jail = dir.path() / "jail";
    fs::create_directories(jail / "proc");
    fs::create_directories(jail / "data");
    fs::create_directories(dir.path() / "data");

    const std::string drives = InMountNamespace([&] {
        const bool ready = mount("proc", (jail / "proc").c_str(), "proc", 0, nullptr) == 0 &&
                           mount((dir.path() / "data").c_str(), (jail / "data").c_str(), nullptr,
                                 MS_BIND, nullptr) == 0 &&
                           chroot(jail.c_str()) == 0 && chdir("/") == 0;
        if (!ready) {
            return std::string("no chroot");
        }
        LinuxDriveSystem system;
        if (!system.LoadSystemLibrary() || system.GetMountPoint("C:\\") != "/") {
            return std::string("no C:");
        }
        struct statvfs root {};
        statvfs("/", &root);
        const auto space = system.GetDiskFreeSpaceEx("C:\\");
        const auto volume = system.GetVolumeInformation("C:\\");
        std::ostringstream text;
        text << (space && space->totalBytes == root.f_blocks * std::uint64_t{root.f_frsize}) << ' '
             << (volume ? volume->fileSystemName : "?") << ' '
             << static_cast<int>(system.GetDriveType("C:\\"));
        return text.str();
    });

    struct stat real {};
    stat("/", &real);
    const auto outside = MountTable::Read("/proc/self/mountinfo", "/sys", real.st_dev);
    ASSERT_TRUE(outside.has_value());
    EXPECT_EQ(drives, "1 " + outside->Find('C')->fileSystemType + " 3");
}

}  // namespace
}  // namespace tarnweld::linux_platform
