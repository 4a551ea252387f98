#include "platform/linux/MountTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

using platform::DriveType;
using Lettered = std::tuple<char, std::string, DriveType>;

std::vector<Lettered> LettersOf(const MountTable& table) {
    std::vector<Lettered> letters;
    for (const DriveMount& drive : table.Drives()) {
        letters.emplace_back(drive.letter, drive.mountPoint, drive.type);
    }
    return letters;
}

class MountTableTest : public testing::Test {
protected:
    // A block device in the fake sysfs, reachable by number as the kernel links it.
    void AddBlockDevice(const std::string& number, const std::string& devicePath) const {
        std::filesystem::create_directories(dir.path() / "sys/devices" / devicePath);
        std::filesystem::create_directories(dir.path() / "sys/dev/block");
        std::filesystem::create_directory_symlink("../../devices/" + devicePath,
                                                  dir.path() / "sys/dev/block" / number);
    }
    void AddDisk(const std::string& number, const std::string& name, bool removable) const {
        AddBlockDevice(number, "bus/block/" + name);
        dir.Write("sys/devices/bus/block/" + name + "/removable", removable ? "1\n" : "0\n");
    }
    // Partitions have no flag of their own.
    void AddPartition(const std::string& number, const std::string& disk,
                      const std::string& name) const {
        AddBlockDevice(number, "bus/block/" + disk + "/" + name);
        dir.Write("sys/devices/bus/block/" + disk + "/" + name + "/partition", "1\n");
    }

    MountTable Read(const std::string& mountInfo) const {
        return MountTable::Read(dir.Write("mountinfo", mountInfo), (dir.path() / "sys").string())
            .value();
    }

    TempDirectory dir;
};

TEST_F(MountTableTest, LettersTheVolumesAPersonWouldCallDrives) {
    AddDisk("8:0", "sda", false);
    AddPartition("8:2", "sda", "sda2");
    AddPartition("8:3", "sda", "sda3");
    AddDisk("8:16", "sdb", true);
    AddPartition("8:17", "sdb", "sdb1");
    AddDisk("8:80", "sdf", true);
    AddDisk("11:0", "sr0", true);

    const MountTable table = Read(
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
        "24 22 0:22 / /sys rw,nosuid - sysfs sysfs rw\n"
        "25 22 0:5 / /dev rw,nosuid - devtmpfs udev rw,size=8000000k\n"
        "26 22 0:25 / /run rw,nosuid - tmpfs tmpfs rw,size=1600000k\n"
        "27 24 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "28 22 8:3 / /home rw,relatime - ext4 /dev/sda3 rw\n"
        "29 22 8:3 / /srv/home rw,relatime - ext4 /dev/sda3 rw\n"
        "30 22 7:3 / /snap/core22/864 ro,nodev,relatime - squashfs /dev/loop3 ro\n"
        "31 22 0:50 /export/share /mnt/share rw,relatime - nfs4 fileserver:/export/share "
        "rw,vers=4.2\n"
        "32 22 8:17 / /media/user/STICK rw,nosuid - vfat /dev/sdb1 rw,uid=1000\n"
        "33 22 8:33 /containers/abc/hosts /etc/hosts rw - ext4 /dev/sdc1 rw\n"
        "34 22 11:0 / /media/user/DISC ro - iso9660 /dev/sr0 ro\n"
        "35 22 0:60 /@data /data rw - btrfs /dev/sdd1 rw,subvol=/@data\n"
        "36 22 0:61 /@snapshots /data/.snapshots rw - btrfs /dev/sdd1 rw,subvol=/@snapshots\n"
        "37 22 0:70 / /mnt/ssh rw - fuse.sshfs user@host: rw,user_id=1000\n"
        "38 22 0:80 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw,lowerdir=/l\n"
        "39 22 8:80 / /media/user/CARD rw - exfat /dev/sdf rw\n");

    EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{
                                    {'C', "/", DriveType::Fixed},
                                    {'D', "/home", DriveType::Fixed},
                                    {'E', "/mnt/share", DriveType::Remote},
                                    {'F', "/media/user/STICK", DriveType::Removable},
                                    {'G', "/media/user/DISC", DriveType::CdRom},
                                    {'H', "/data", DriveType::Fixed},
                                    {'I', "/mnt/ssh", DriveType::Remote},
                                    {'J', "/media/user/CARD", DriveType::Removable},
                                }));
    EXPECT_EQ(table.DriveMask(), 0b11'1111'1100U);
    ASSERT_NE(table.Find('F'), nullptr);
    EXPECT_EQ(table.Find('F')->source, "/dev/sdb1");
    EXPECT_EQ(table.Find('F')->fileSystemType, "vfat");
    EXPECT_EQ(table.Find('K'), nullptr);
}

TEST_F(MountTableTest, GivesAContainerRootCAndItsFileMountsNothing) {
    const MountTable table = Read(
        "600 550 0:52 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
        "601 600 0:55 / /proc rw - proc proc rw\n"
        "607 600 254:1 /var/lib/docker/containers/abc/resolv.conf /etc/resolv.conf rw - ext4 "
        "/dev/vda1 rw\n"
        "608 600 254:1 /var/lib/docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n");

    EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{{'C', "/", DriveType::Fixed}}));
}

TEST_F(MountTableTest, StopsAtZ) {
    std::string mountInfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        mountInfo += std::to_string(100 + i) + " 1 252:" + n + " / /mnt/disk" + n +
                     " rw - xfs /dev/vdb" + n + " rw\n";
    }

    const MountTable table = Read(mountInfo);

    ASSERT_EQ(table.Drives().size(), 24U);
    EXPECT_EQ(table.Drives().back().letter, 'Z');
    EXPECT_EQ(table.Drives().back().mountPoint, "/mnt/disk22");
    EXPECT_EQ(table.DriveMask(), 0x3FF'FFFCU);
}

TEST_F(MountTableTest, IsNotReadFromAMissingFileOrOneWithoutTheRoot) {
    const std::string sys = (dir.path() / "sys").string();
    EXPECT_FALSE(MountTable::Read((dir.path() / "missing").string(), sys).has_value());
    EXPECT_FALSE(MountTable::Read(dir.path().string(), sys).has_value());
    EXPECT_FALSE(
        MountTable::Read(dir.Write("mountinfo", "25 1 8:2 / /home rw - ext4 /dev/sda2 rw\n"), sys)
            .has_value());
}

}  // namespace
}  // namespace tarnweld::linux_platform
