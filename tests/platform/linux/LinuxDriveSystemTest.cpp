/*
 * Checks the drive letters, types, sizes and volume data that are derived from a mount table. The
 * fixture builds a data directory, a share and a label link in a temporary directory and writes a
 * table that mounts D: and E: there, so that answers can be compared with a direct statvfs of the
 * same place. LoadSystemLibrary reads the table, so it has to be called before drives are asked
 * about and again before a changed table shows. The final test takes the machine's own mounts
 * instead.
 */
#include "platform/linux/LinuxDriveSystem.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

using platform::DriveType;

// Bit 0 is A:, which puts C: at bit 2. The fixture's three drives together give 4 + 8 + 16 = 28.
constexpr std::uint32_t kLetterC = 1U << 2;
constexpr std::uint32_t kLetterD = 1U << 3;
constexpr std::uint32_t kLetterE = 1U << 4;

// Gets the expected figures without going through the class under test. A failed call is reported
// but does not stop the test, which then goes on with zeros. The return type needs the word struct
// because a function has the same name.
struct statvfs StatOf(const std::string& path) {
    struct statvfs figures {};
    EXPECT_EQ(statvfs(path.c_str(), &figures), 0) << path;
    return figures;
}

// "/" stays the real root; D: and E: are mounted, as far as the table says, on directories
// of the test, so their queries reach a real file system.
class LinuxDriveSystemTest : public testing::Test {
protected:
    LinuxDriveSystemTest() {
        // The member initialisers only work out paths, so the directories are made here. The table
        // can be written after the drive system is built, as it is not read before
        // LoadSystemLibrary.
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(share);
        std::filesystem::create_directories(dir.path() / "by-label");
        // /dev/null stands in for the data disk's device node.
        std::filesystem::create_symlink("/dev/null", dir.path() / "by-label" / "DATA");
        WriteTable("/dev/null");
    }

    // Writes the whole table anew. In each line the fifth field is the mount point, and the file
    // system type and the source follow the dash. The source given here is that of D: alone.
    void WriteTable(const std::string& dataSource) const {
        dir.Write("mountinfo",
                  "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
                  "2 1 8:17 / " +
                      data.string() + " rw - xfs " + dataSource +
                      " rw\n"
                      "3 1 0:50 / " +
                      share.string() + " rw - nfs4 server:/export rw\n");
    }

    TempDirectory dir;
    std::filesystem::path data = dir.path() / "data";
    std::filesystem::path share = dir.path() / "share";
    LinuxDriveSystem system{{.mountInfo = (dir.path() / "mountinfo").string(),
                             .sysRoot = (dir.path() / "sys").string(),
                             .labelDir = (dir.path() / "by-label").string()}};
};

TEST_F(LinuxDriveSystemTest, AnswersTypesAndMountPointsFromTheTable) {
    ASSERT_TRUE(system.LoadSystemLibrary());
    EXPECT_EQ(system.GetLogicalDrives(), kLetterC | kLetterD | kLetterE);
    EXPECT_EQ(system.GetDriveType("C:\\"), DriveType::Fixed);
    EXPECT_EQ(system.GetDriveType("D:\\"), DriveType::Fixed);
    EXPECT_EQ(system.GetDriveType("E:\\"), DriveType::Remote);
    EXPECT_EQ(system.GetMountPoint("C:\\"), "/");
    EXPECT_EQ(system.GetMountPoint("E:\\"), share.string());
    // Roots are matched exactly: F: and A: are well formed but not mounted, while the empty text,
    // the small letter and the name without a colon are no roots at all.
    for (const char* unused : {"F:\\", "A:\\", "", "c:\\", "CD"}) {
        EXPECT_EQ(system.GetDriveType(unused), DriveType::NoRootDir) << unused;
        EXPECT_EQ(system.GetMountPoint(unused), "") << unused;
        EXPECT_FALSE(system.GetDiskFreeSpaceEx(unused).has_value()) << unused;
        EXPECT_FALSE(system.GetVolumeInformation(unused).has_value()) << unused;
    }
}

TEST_F(LinuxDriveSystemTest, ReadsTheTableOncePerInventory) {
    ASSERT_TRUE(system.LoadSystemLibrary());
    // Drops D: and E: from the file, yet E: is still answered as remote until the next load, so
    // one inventory works from a single view of the mounts.
    dir.Write("mountinfo", "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n");

    EXPECT_EQ(system.GetDriveType("E:\\"), DriveType::Remote);
    ASSERT_TRUE(system.LoadSystemLibrary());
    EXPECT_EQ(system.GetLogicalDrives(), kLetterC);
    EXPECT_EQ(system.GetDriveType("E:\\"), DriveType::NoRootDir);
}

TEST_F(LinuxDriveSystemTest, AnInventoryCannotStartWithoutTheTable) {
    std::filesystem::remove(dir.path() / "mountinfo");
    // Nothing was loaded before, so there is no older table to answer from. Even C: is missing
    // then, although a table that can be read need not list it.
    EXPECT_FALSE(system.LoadSystemLibrary());
    EXPECT_EQ(system.GetLogicalDrives(), 0U);
    EXPECT_EQ(system.GetDriveType("C:\\"), DriveType::NoRootDir);
}

// As in a chroot, whose root is no mount point: C: is the root, with the root's sizes.
TEST_F(LinuxDriveSystemTest, CIsTheRootAlsoWhereNoMountIsListedThere) {
    dir.Write("mountinfo", "2 1 8:17 / " + data.string() + " rw - xfs /dev/null rw\n");
    ASSERT_TRUE(system.LoadSystemLibrary());
    EXPECT_EQ(system.GetLogicalDrives(), kLetterC | kLetterD);
    EXPECT_EQ(system.GetMountPoint("C:\\"), "/");
    EXPECT_EQ(system.GetDriveType("C:\\"), DriveType::Fixed);
    const struct statvfs root = StatOf("/");
    const auto space = system.GetDiskFreeSpaceEx("C:\\");
    ASSERT_TRUE(space.has_value());
    // f_blocks counts units of f_frsize, not of f_bsize. The 64-bit factor keeps the product from
    // overflowing where unsigned long has 32 bits.
    EXPECT_EQ(space->totalBytes, root.f_blocks * std::uint64_t{root.f_frsize});
}

TEST_F(LinuxDriveSystemTest, SizesComeFromStatvfsOfTheMountPoint) {
    ASSERT_TRUE(system.LoadSystemLibrary());
    const struct statvfs expected = StatOf(data.string());
    const std::uint64_t fragment = expected.f_frsize;

    // Both directories lie in the same temporary directory and so on one file system, which lets
    // one expected total serve for both drives.
    for (const char* root : {"D:\\", "E:\\"}) {
        const auto space = system.GetDiskFreeSpaceEx(root);
        ASSERT_TRUE(space.has_value()) << root;
        EXPECT_EQ(space->totalBytes, expected.f_blocks * fragment) << root;
    }
    const auto basic = system.GetDiskFreeSpace("D:\\");
    ASSERT_TRUE(basic.has_value());
    // The fragment stands as the sector and a cluster is one sector, so clusters and blocks are
    // the same count.
    EXPECT_EQ(basic->bytesPerSector, fragment);
    EXPECT_EQ(basic->sectorsPerCluster, 1U);
    // The count stops at 4,294,967,295 instead of wrapping. With fragments of 4,096 bytes that
    // limit is met just below 16 TiB.
    EXPECT_EQ(basic->totalClusters, std::min<std::uint64_t>(expected.f_blocks, UINT32_MAX));
}

TEST_F(LinuxDriveSystemTest, VolumeDataIsTheLabelTheFileSystemIdAndType) {
    ASSERT_TRUE(system.LoadSystemLibrary());
    // Only the low 32 bits of the file system id are kept: 0x123456789ABCDEF0 would give
    // 0x9ABCDEF0.
    const auto serial = static_cast<std::uint32_t>(StatOf(data.string()).f_fsid);

    const auto local = system.GetVolumeInformation("D:\\");
    ASSERT_TRUE(local.has_value());
    // The label is the name of the link whose target is the drive's source in the table, here
    // /dev/null for both.
    EXPECT_EQ(local->volumeName, "DATA");
    EXPECT_EQ(local->serialNumber, serial);
    EXPECT_EQ(local->fileSystemName, "xfs");

    const auto network = system.GetVolumeInformation("E:\\");
    ASSERT_TRUE(network.has_value());
    // No link leads to server:/export, so the name is empty, but the query as a whole still
    // succeeds.
    EXPECT_EQ(network->volumeName, "");
    EXPECT_EQ(network->fileSystemName, "nfs4");
}

TEST_F(LinuxDriveSystemTest, VolumeQueryFailsWhenTheMountPointIsGone) {
    ASSERT_TRUE(system.LoadSystemLibrary());
    // Removed only after the load, so D: is still in the table that was read while its mount point
    // no longer exists.
    std::filesystem::remove(data);
    EXPECT_FALSE(system.GetVolumeInformation("D:\\").has_value());
    EXPECT_FALSE(system.GetDiskFreeSpaceEx("D:\\").has_value());
}

TEST(LinuxDriveSystem, CIsTheRootWithItsStatvfsFigures) {
    LinuxDriveSystem system;
    ASSERT_TRUE(system.LoadSystemLibrary());
    // Tests the one bit, since the machine may have further drives.
    ASSERT_NE(system.GetLogicalDrives() & kLetterC, 0U);
    EXPECT_EQ(system.GetMountPoint("C:\\"), "/");

    const struct statvfs root = StatOf("/");
    const auto space = system.GetDiskFreeSpaceEx("C:\\");
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->totalBytes, root.f_blocks * std::uint64_t{root.f_frsize});
    // Others write to the same disk meanwhile: free space may move a little between calls.
    const auto freeBytes = static_cast<double>(root.f_bfree * std::uint64_t{root.f_frsize});
    // The tolerance is 1 GiB, or 1,073,741,824 bytes, either way.
    EXPECT_NEAR(static_cast<double>(space->totalFreeBytes), freeBytes, 1024.0 * 1024 * 1024);

    const auto volume = system.GetVolumeInformation("C:\\");
    ASSERT_TRUE(volume.has_value());
    EXPECT_EQ(volume->serialNumber, static_cast<std::uint32_t>(root.f_fsid));
    EXPECT_FALSE(volume->fileSystemName.empty());
}

}  // namespace
}  // namespace tarnweld::linux_platform
