/*
 * Builds mountinfo text and a small sysfs tree in a temporary directory, has MountTable::Read turn
 * them into drives, and compares letter, mount point and type. Letters run from C, which is the
 * root, in the order of the table's drives. Mount ids and parent ids in the text decide what is
 * hidden, while the device number leads through the fake sysfs to the kind of device. A test
 * therefore adds its devices before it reads the table. Devices it leaves out of sysfs are still
 * lettered, by what their mountinfo line says.
 */
#include "platform/linux/MountTable.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

using platform::DriveType;
using Lettered = std::tuple<char, std::string, DriveType>;

// Plain tuples let a single comparison cover the whole table, with its order, and print both sides
// when it fails. Sources and file system types are left out, so tests that care about them use
// Find.
std::vector<Lettered> LettersOf(const MountTable& table) {
    std::vector<Lettered> letters;
    for (const DriveMount& drive : table.Drives()) {
        letters.emplace_back(drive.letter, drive.mountPoint, drive.type);
    }
    return letters;
}

// Each test gets a fresh directory, with the mount list at "mountinfo" and the device tree under
// "sys". The helpers are const because they change files and not the fixture.
class MountTableTest : public testing::Test {
protected:
    // A block device in the fake sysfs, reachable by number as the kernel links it.
    void AddBlockDevice(const std::string& number, const std::string& devicePath) const {
        std::filesystem::create_directories(dir.path() / "sys/devices" / devicePath);
        std::filesystem::create_directories(dir.path() / "sys/dev/block");
        // The target is relative to the link's own folder, sys/dev/block, so two steps up lead to
        // sys. For 8:17 the link points to ../../devices/bus/block/sdb/sdb1.
        std::filesystem::create_directory_symlink("../../devices/" + devicePath,
                                                  dir.path() / "sys/dev/block" / number);
    }
    void AddDisk(const std::string& number, const std::string& name, bool removable) const {
        // The removable flag lies in the disk's folder, and a partition's folder is made inside
        // it, so the flag for sdb1 is found one level above the partition.
        AddBlockDevice(number, "bus/block/" + name);
        dir.Write("sys/devices/bus/block/" + name + "/removable", removable ? "1\n" : "0\n");
    }
    // Partitions have no flag of their own.
    void AddPartition(const std::string& number, const std::string& disk,
                      const std::string& name) const {
        AddBlockDevice(number, "bus/block/" + disk + "/" + name);
        dir.Write("sys/devices/bus/block/" + disk + "/" + name + "/partition", "1\n");
    }

    // rootDevice matters only where no mount is listed at "/".
    MountTable Read(const std::string& mountInfo, dev_t rootDevice = 0) const {
        // A table that could not be read makes value() throw, which fails the test; the cases
        // where that is expected call MountTable::Read themselves.
        return MountTable::Read(dir.Write("mountinfo", mountInfo), (dir.path() / "sys").string(),
                                rootDevice)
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

    // The ten lines without a letter are as much the point as the eight with one. Kernel file
    // systems, the tmpfs, the squashfs image and the overlay below /var/lib get none, nor does the
    // single file at /etc/hosts. /srv/home shows the same device as /home, and /data/.snapshots
    // has the same source as /data though its device number differs; in both pairs the first line
    // takes the letter. The disc drive is marked removable like the stick, yet counts as CdRom.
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
    // Bit 0 stands for A, so C to J are bits 2 to 9. K is the first letter past the last drive,
    // and looking it up gives null.
    EXPECT_EQ(table.DriveMask(), 0b11'1111'1100U);
    ASSERT_NE(table.Find('F'), nullptr);
    EXPECT_EQ(table.Find('F')->source, "/dev/sdb1");
    EXPECT_EQ(table.Find('F')->fileSystemType, "vfat");
    EXPECT_EQ(table.Find('K'), nullptr);
}

TEST_F(MountTableTest, GivesAContainerRootCAndItsFileMountsNothing) {
    // An overlay gets a letter here because it is the root; the one below /var/lib/docker in the
    // test above gets none. The two files come from a real disk, 254:1, but are no volumes a drive
    // could stand for.
    const MountTable table = Read(
        "600 550 0:52 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
        "601 600 0:55 / /proc rw - proc proc rw\n"
        "607 600 254:1 /var/lib/docker/containers/abc/resolv.conf /etc/resolv.conf rw - ext4 "
        "/dev/vda1 rw\n"
        "608 600 254:1 /var/lib/docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n");

    EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{{'C', "/", DriveType::Fixed}}));
}

TEST_F(MountTableTest, StopsAtZ) {
    // Root takes C and leaves 23 letters, D to Z, for the thirty disks: disk0 is D and disk22 is
    // Z, so disk23 to disk29 go without. Every disk has a minor number of its own, so that none is
    // dropped as a second mount of the same device. The mask has bits 2 to 25 set.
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

TEST_F(MountTableTest, IsNotReadFromAMissingOrEmptyFile) {
    const std::string sys = (dir.path() / "sys").string();
    EXPECT_FALSE(MountTable::Read((dir.path() / "missing").string(), sys, 0).has_value());
    // A directory is there to be opened but yields no text, so it has to end as a missing file
    // does and not as a table without drives.
    EXPECT_FALSE(MountTable::Read(dir.path().string(), sys, 0).has_value());
    EXPECT_FALSE(MountTable::Read(dir.Write("mountinfo", ""), sys, 0).has_value());
}

// Whatever is mounted on top of the root is out of this process's reach, and so is all that is
// mounted on it: "/" stays the lowest mount listed there, whatever the order of the lines.
TEST_F(MountTableTest, GivesCToTheRootOnceAndNothingToWhatIsMountedOnTopOfIt) {
    const std::string root = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    const std::string home = "28 22 8:3 / /home rw - ext4 /dev/sda3 rw\n";
    // Mount 40 covers the root and 42 covers 40. Mount 41 has a place of its own, /srv, but its
    // parent is 40, so it is out of reach too.
    const std::string onTop =
        "40 22 8:17 / / rw - ext4 /dev/sdb1 rw\n"
        "41 40 8:18 / /srv rw - xfs /dev/sdb2 rw\n"
        "42 40 8:19 / / rw - btrfs /dev/sdb3 rw\n";

    for (const std::string& mountInfo : {root + home + onTop, onTop + home + root}) {
        const MountTable table = Read(mountInfo);
        EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{{'C', "/", DriveType::Fixed},
                                                           {'D', "/home", DriveType::Fixed}}))
            << mountInfo;
        // All three mounts at "/" would give the same letter, path and type, so the source is what
        // tells the lowest one from those above it.
        EXPECT_EQ(table.Find('C')->source, "/dev/sda2");
    }
}

// A path into a mount point goes on to the last mount there: the one below is hidden, and so
// is what is mounted on it.
TEST_F(MountTableTest, GivesNoLetterToAMountHiddenByAnotherInTheSamePlace) {
    // Mount 32 lies on 30 in the same place, so 30 is hidden, and 31 with it because its parent is
    // 30. Mount 33 has 32 as its parent and stays within reach.
    const MountTable table = Read(
        "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "30 22 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
        "31 30 8:33 / /mnt/usb/inner rw - ext4 /dev/sdc1 rw\n"
        "32 30 8:49 / /mnt/usb rw - ext4 /dev/sdd1 rw\n"
        "33 32 8:65 / /mnt/usb/data rw - xfs /dev/sde1 rw\n"
        "34 22 8:81 / /srv rw - ext4 /dev/sdf1 rw\n");

    EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{{'C', "/", DriveType::Fixed},
                                                       {'D', "/mnt/usb", DriveType::Fixed},
                                                       {'E', "/mnt/usb/data", DriveType::Fixed},
                                                       {'F', "/srv", DriveType::Fixed}}));
    EXPECT_EQ(table.Find('D')->source, "/dev/sdd1");
}

// A mount made later on a directory above a mount point, on the same mount, hides that mount
// point and everything mounted on it; a name that only begins alike is another directory.
TEST_F(MountTableTest, GivesNoLetterToAMountHiddenByALaterMountAboveIt) {
    // Mount 33 at /media covers /media/usb, which was mounted earlier on the same parent, 22, and
    // with it mount 31. Being a tmpfs it gets no letter itself but hides others all the same.
    // Mount 34 sits on 33 and so remains visible. The same happens one level down, where 37 at
    // /srv/data/old hides 36 but not /srv/data, its own parent.
    const MountTable table = Read(
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
        "31 30 8:33 / /media/usb/inner rw - ext4 /dev/sdc1 rw\n"
        "32 22 8:49 / /mediaplayer rw - ext4 /dev/sdd1 rw\n"
        "33 22 0:40 / /media rw - tmpfs tmpfs rw\n"
        "34 33 8:65 / /media/card rw - vfat /dev/sde1 rw\n"
        "35 22 8:81 / /srv/data rw - ext4 /dev/sdf1 rw\n"
        "36 35 8:97 / /srv/data/old/disk rw - ext4 /dev/sdg1 rw\n"
        "37 35 0:41 / /srv/data/old rw - tmpfs tmpfs rw\n");

    // No device was added to sysfs here, and without an entry there these disks count as Fixed,
    // even the card.
    EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{{'C', "/", DriveType::Fixed},
                                                       {'D', "/mediaplayer", DriveType::Fixed},
                                                       {'E', "/media/card", DriveType::Fixed},
                                                       {'F', "/srv/data", DriveType::Fixed}}));
}

// In a chroot the mount holding the root is not listed; C: is still the root, and takes its
// type and file system from another mount of the same file system where one is listed.
TEST_F(MountTableTest, GivesCToARootThatIsNoMountPoint) {
    AddDisk("8:0", "sda", false);
    AddPartition("8:2", "sda", "sda2");
    const std::string jail =
        "601 22 0:55 / /proc rw - proc proc rw\n"
        "602 22 8:2 /srv/data /data rw - ext4 /dev/sda2 rw\n"
        "603 22 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n";

    // The root's number, 8:2, is that of the mount at /data, so C takes its source and type from
    // that line. /data itself gets no letter.
    const MountTable listed = Read(jail, makedev(8, 2));
    EXPECT_EQ(LettersOf(listed), (std::vector<Lettered>{{'C', "/", DriveType::Fixed},
                                                        {'D', "/mnt/usb", DriveType::Fixed}}));
    EXPECT_EQ(listed.Find('C')->source, "/dev/sda2");
    EXPECT_EQ(listed.Find('C')->fileSystemType, "ext4");

    // No line has 8:5, so nothing is known of the root's file system. C is there all the same, as
    // Fixed with empty strings, and the other letters do not shift.
    const MountTable unlisted = Read(jail, makedev(8, 5));
    EXPECT_EQ(LettersOf(unlisted), LettersOf(listed));
    EXPECT_EQ(unlisted.Find('C')->source, "");
    EXPECT_EQ(unlisted.Find('C')->fileSystemType, "");
}

// Types by what the device is, as sysfs names and marks it.
TEST_F(MountTableTest, TellsDiscImagesRamDisksAndSdCardsByTheirDevice) {
    AddBlockDevice("7:0", "virtual/block/loop0");
    AddBlockDevice("7:1", "virtual/block/loop1");
    AddBlockDevice("7:2", "virtual/block/loop2");
    AddBlockDevice("252:0", "virtual/block/zram0");
    AddBlockDevice("252:1", "virtual/block/zram1");
    AddBlockDevice("1:0", "virtual/block/ram0");
    AddDisk("8:16", "sdb", true);
    AddPartition("8:17", "sdb", "sdb1");
    // All three mmcblk disks say they are not removable, so the flag cannot tell a card from
    // soldered memory. The device/type file does: SD makes a drive Removable, while MMC and SDIO
    // leave it Fixed. The partitions have no such file and take the answer from their disk.
    AddDisk("179:0", "mmcblk0", false);
    dir.Write("sys/devices/bus/block/mmcblk0/device/type", "SD\n");
    AddPartition("179:1", "mmcblk0", "mmcblk0p1");
    AddDisk("179:8", "mmcblk1", false);
    dir.Write("sys/devices/bus/block/mmcblk1/device/type", "MMC\n");
    AddPartition("179:10", "mmcblk1", "mmcblk1p2");
    AddDisk("179:16", "mmcblk2", false);
    dir.Write("sys/devices/bus/block/mmcblk2/device/type", "SDIO\n");

    // Device and file system decide together: iso9660 or udf on a loop device is a CdRom, ext4 on
    // one is Fixed, and iso9660 on a USB stick stays Removable. The mount of 252:1 names its
    // source by label, so the zram device can be recognised only through its number in sysfs.
    const MountTable table = Read(
        "22 1 179:10 / / rw - ext4 /dev/mmcblk1p2 rw\n"
        "30 22 7:0 / /media/iso ro - iso9660 /dev/loop0 ro\n"
        "31 22 7:1 / /media/bluray ro - udf /dev/loop1 ro\n"
        "32 22 7:2 / /mnt/image rw - ext4 /dev/loop2 rw\n"
        "33 22 8:17 / /media/live ro - iso9660 /dev/sdb1 ro\n"
        "34 22 252:0 / /var/cache rw - ext4 /dev/zram0 rw\n"
        "35 22 252:1 / /var/tmp rw - ext4 /dev/disk/by-label/SCRATCH rw\n"
        "36 22 1:0 / /mnt/ram rw - ext2 /dev/ram0 rw\n"
        "37 22 179:1 / /media/card rw - vfat /dev/mmcblk0p1 rw\n"
        "38 22 179:16 / /mnt/sdio rw - ext4 /dev/mmcblk2 rw\n");

    EXPECT_EQ(LettersOf(table), (std::vector<Lettered>{
                                    {'C', "/", DriveType::Fixed},
                                    {'D', "/media/iso", DriveType::CdRom},
                                    {'E', "/media/bluray", DriveType::CdRom},
                                    {'F', "/mnt/image", DriveType::Fixed},
                                    {'G', "/media/live", DriveType::Removable},
                                    {'H', "/var/cache", DriveType::RamDisk},
                                    {'I', "/var/tmp", DriveType::RamDisk},
                                    {'J', "/mnt/ram", DriveType::RamDisk},
                                    {'K', "/media/card", DriveType::Removable},
                                    {'L', "/mnt/sdio", DriveType::Fixed},
                                }));
}

// A prefix test on "fuse" would be too wide, as fusectl is the kernel's own control file system.
// "fuse", "fuseblk" and names that go on after "fuse." count, and so does virtiofs.
TEST(DriveMount, IsServedByAProgramWhenFuseOrVirtiofs) {
    const struct {
        const char* type;
        bool served;
    } cases[] = {{"fuseblk", true},  {"fuse", true},   {"fuse.sshfs", true}, {"fuse.ntfs-3g", true},
                 {"virtiofs", true}, {"ext4", false},  {"nfs4", false},      {"fusectl", false},
                 {"vfat", false},    {"exfat", false}, {"", false}};
    for (const auto& c : cases) {
        DriveMount drive;
        // Nothing else is filled in, so the answer has to come from the file system type alone.
        drive.fileSystemType = c.type;
        EXPECT_EQ(drive.IsServedByAProgram(), c.served) << c.type;
    }
}

}  // namespace
}  // namespace tarnweld::linux_platform
