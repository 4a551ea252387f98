/*
 * Checks how a drive list turns the answers of a fake drive system into text records. Constructing
 * a list already fills it, and Enumerate fills it again with the flags it is given, so tests
 * change the fake between the two to see what is replaced and what is kept. The fake also logs
 * which roots were asked for their type and counts library releases. The last tests cover copying
 * of lists and of single records.
 */
#include "system/DriveList.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/FakeDriveSystem.h"

namespace tarnweld {
namespace {

using platform::DiskFreeSpace;
using platform::DiskFreeSpaceEx;
using platform::DriveType;

std::vector<std::string> RootsOf(const CDriveList& list) {
    std::vector<std::string> roots;
    for (const DriveInfo& drive : list.drives) {
        roots.push_back(drive.rootPath);
    }
    return roots;
}

// A tuple of references, so comparing two of them compares all eight texts. The drive must outlive
// the result.
auto TextsOf(const DriveInfo& drive) {
    return std::tie(drive.typeName, drive.rootPath, drive.totalText, drive.freeText,
                    drive.volumeName, drive.serialText, drive.fileSystemName, drive.mountPoint);
}

// The constructor takes its flags by reference.
CDriveList ListOf(fakes::FakeDriveSystem& system, DriveKindFlags flags) {
    // The parameter is a variable of its own, so callers can pass constants and combined flags.
    return CDriveList(system, flags);
}

// ---- sizes -------------------------------------------------------------------------------

struct SizeCase {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Says whether the extended query exists at all. An empty spaceEx with this set stands for a
    // query that exists but fails.
    bool hasSpaceEx;
    std::optional<DiskFreeSpaceEx> spaceEx;
    std::optional<DiskFreeSpace> space;
    std::string totalText;
    std::string freeText;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes.
void PrintTo(const SizeCase& sizeCase, std::ostream* out) {
    *out << sizeCase.name;
}

class DriveSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(DriveSizes, ComeFromTheExtendedQueryWhenPresentElseTheBasicOne) {
    fakes::FakeDriveSystem system;
    system.hasSpaceEx = GetParam().hasSpaceEx;
    auto& drive = system.Add('C', DriveType::Fixed);
    drive.spaceEx = GetParam().spaceEx;
    drive.space = GetParam().space;

    const CDriveList list = ListOf(system, DriveKindFixed);

    ASSERT_EQ(list.drives.size(), 1U);
    EXPECT_EQ(list.drives[0].totalText, GetParam().totalText);
    EXPECT_EQ(list.drives[0].freeText, GetParam().freeText);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, DriveSizes,
    testing::Values(SizeCase{"Extended", true, DiskFreeSpaceEx{1, 40'015'757'312, 12'345'678'901},
                             std::nullopt, "37.27 GB", "11.50 GB"},
                    // The bytes available to the caller are not what is shown.
                    SizeCase{"ExtendedIgnoresQuota", true, DiskFreeSpaceEx{0, 2048, 1000},
                             std::nullopt, "2.00 KB", "1000.00 bytes"},
                    SizeCase{"ExtendedFails", true, std::nullopt, DiskFreeSpace{8, 512, 1, 1}, "0",
                             "0"},
                    SizeCase{"Basic", false, std::nullopt,
                             DiskFreeSpace{8, 512, 250'000, 1'000'000}, "3.81 GB", "976.56 MB"},
                    // 4,000,000 clusters of 4 KiB wrap around in 32 bits.
                    SizeCase{"BasicBeyond32Bits", false, std::nullopt,
                             DiskFreeSpace{8, 512, 4'000'000, 4'000'000}, "15.26 GB", "15.26 GB"},
                    SizeCase{"BasicFails", false, DiskFreeSpaceEx{1, 1, 1}, std::nullopt,
                             "0.00 bytes", "0.00 bytes"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---- selection ---------------------------------------------------------------------------

class DriveSelection : public testing::Test {
protected:
    DriveSelection() {
        system.Add('A', DriveType::Removable);
        system.Add('C', DriveType::Fixed);
        system.Add('D', DriveType::CdRom);
        system.Add('E', DriveType::Remote);
        system.Add('F', DriveType::Removable);
        system.Add('G', DriveType::Fixed);
        system.Add('H', DriveType::RamDisk);
        system.Add('I', DriveType::Unknown);
        system.Add('J', DriveType::NoRootDir);
    }

    fakes::FakeDriveSystem system;
};

// A value of 15 takes all four kinds. Both 0 and 16 select nothing, and Enumerate still returns
// non-zero for them: an empty list is no failure.
TEST_F(DriveSelection, AcceptsTheKindsTheFlagsName) {
    const struct {
        DriveKindFlags flags;
        std::vector<std::string> roots;
    } cases[] = {
        {0, {}},
        {DriveKindFixed, {"C:\\", "G:\\"}},
        {DriveKindFixed | DriveKindNetwork, {"C:\\", "E:\\", "G:\\"}},
        {DriveKindRemovable, {"A:\\", "F:\\"}},
        {DriveKindCdRom, {"D:\\"}},
        {15, {"A:\\", "C:\\", "D:\\", "E:\\", "F:\\", "G:\\"}},
        {16, {}},
    };
    for (const auto& [flags, roots] : cases) {
        // Enumerate takes its flags by non-const reference, and the case table is const.
        DriveKindFlags given = flags;
        // The list starts out holding C: and G:, so the empty cases also show that old records are
        // dropped.
        CDriveList list = ListOf(system, DriveKindFixed);
        EXPECT_NE(list.Enumerate(given), 0) << "flags " << flags;
        EXPECT_EQ(RootsOf(list), roots) << "flags " << flags;
    }
}

TEST_F(DriveSelection, NamesEachType) {
    const CDriveList list = ListOf(system, 15);
    std::vector<std::string> names;
    for (const DriveInfo& drive : list.drives) {
        names.push_back(drive.typeName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Removable drive", "Fixed drive", "CD-ROM drive",
                                               "Network drive", "Removable drive", "Fixed drive"}));
}

// A: and B: are fixed drives here, yet a list of fixed drives leaves them out. The query log shows
// that they are not even asked for their type, rather than being filtered out afterwards.
TEST(DriveList, ExaminesAAndBOnlyWhenRemovableDrivesAreAsked) {
    fakes::FakeDriveSystem system;
    system.Add('A', DriveType::Fixed);
    system.Add('B', DriveType::Fixed);
    system.Add('C', DriveType::Fixed);

    const CDriveList fixed = ListOf(system, DriveKindFixed);
    EXPECT_EQ(RootsOf(fixed), (std::vector<std::string>{"C:\\"}));
    EXPECT_EQ(system.typeQueries, (std::vector<std::string>{"C:\\"}));

    // Emptied so that the next comparison sees only the second list's queries.
    system.typeQueries.clear();
    const CDriveList withRemovable = ListOf(system, DriveKindFixed | DriveKindRemovable);
    EXPECT_EQ(RootsOf(withRemovable), (std::vector<std::string>{"A:\\", "B:\\", "C:\\"}));
    EXPECT_EQ(system.typeQueries, (std::vector<std::string>{"A:\\", "B:\\", "C:\\"}));
}

// The walk passes over both CD-ROM drives and goes on to E:.
TEST(DriveList, LeavesACdRomAtCOrDOutOfTheFixedAndNetworkLists) {
    fakes::FakeDriveSystem system;
    system.Add('C', DriveType::CdRom);
    system.Add('D', DriveType::CdRom);
    system.Add('E', DriveType::Fixed);
    for (const DriveKindFlags flags : {1, 3}) {
        EXPECT_EQ(RootsOf(ListOf(system, flags)), (std::vector<std::string>{"E:\\"}));
    }
}

// ---- library load and release ------------------------------------------------------------

TEST(DriveList, KeepsThePreviousRecordsWhenTheLibraryCannotBeLoaded) {
    fakes::FakeDriveSystem system;
    system.Add('C', DriveType::Fixed).volume = {"SYSTEM", 0x1234, "NTFS"};
    system.Add('D', DriveType::Fixed);
    CDriveList list = ListOf(system, DriveKindFixed);
    const std::vector<DriveInfo> before = list.drives;

    system.loadFails = true;
    // With D: gone from the fake, a list that was read again in spite of the failed load would
    // differ from the saved one.
    system.drives.erase('D');
    DriveKindFlags flags = DriveKindFixed;
    EXPECT_EQ(list.Enumerate(flags), 0);

    ASSERT_EQ(list.drives.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(TextsOf(list.drives[i]), TextsOf(before[i]));
    }
    EXPECT_EQ(system.releases, 1);  // only the successful load was released
}

TEST(DriveList, ReplacesTheRecordsAndReturnsTheReleaseResult) {
    fakes::FakeDriveSystem system;
    system.Add('C', DriveType::Fixed);
    system.Add('D', DriveType::Fixed);
    CDriveList list = ListOf(system, DriveKindFixed);
    ASSERT_EQ(list.drives.size(), 2U);

    // D is bit 3, so this clears the value 8 in the drive mask and leaves C: alone.
    system.mask &= ~(1U << ('D' - 'A'));
    system.freeResult = 0;
    DriveKindFlags flags = DriveKindFixed;
    // The 0 comes from the failed release, after the records were replaced. A return of 0
    // therefore does not tell a caller that the list is unchanged.
    EXPECT_EQ(list.Enumerate(flags), 0);
    EXPECT_EQ(RootsOf(list), (std::vector<std::string>{"C:\\"}));
}

// ---- volume data -------------------------------------------------------------------------

TEST(DriveList, ReadsVolumeDataAndTheMountPoint) {
    fakes::FakeDriveSystem system;
    auto& labelled = system.Add('C', DriveType::Fixed);
    labelled.volume = {"SYSTEM", 0xDEADBEEF, "ext4"};
    labelled.mountPoint = "/";
    system.Add('D', DriveType::Fixed).volume = {"", 7, "vfat"};
    // Stands for a volume query that fails. The drive stays in the list with empty names and the
    // serial "0", whereas D: has no label but a real serial.
    system.Add('E', DriveType::Fixed).volume = std::nullopt;

    const CDriveList list = ListOf(system, DriveKindFixed);

    ASSERT_EQ(list.drives.size(), 3U);
    const DriveInfo& c = list.drives[0];
    EXPECT_EQ(c.volumeName, "SYSTEM");
    // Read as a signed 32-bit number this would be -559038737.
    EXPECT_EQ(c.serialText, "3735928559");  // unsigned, top bit set
    EXPECT_EQ(c.fileSystemName, "ext4");
    EXPECT_EQ(c.mountPoint, "/");
    EXPECT_EQ(list.drives[1].volumeName, "");
    EXPECT_EQ(list.drives[1].serialText, "7");
    const DriveInfo& failed = list.drives[2];
    EXPECT_EQ(std::tie(failed.volumeName, failed.serialText, failed.fileSystemName),
              std::make_tuple("", "0", ""));
}

// Marks each record with its root path, so a test can tell whether the override was called.
class LabelledDriveList : public CDriveList {
public:
    using CDriveList::CDriveList;
    void ReadVolumeInfo(DriveInfo& info) override { info.volumeName = "by " + info.rootPath; }
};

TEST(DriveList, ReadsVolumeDataThroughTheVirtualTable) {
    fakes::FakeDriveSystem system;
    system.Add('C', DriveType::Fixed);
    DriveKindFlags flags = DriveKindFixed;
    LabelledDriveList list(system, flags);

    // The constructor's own enumeration cannot reach the override, because the derived part does
    // not exist yet while the base is being built. Only this second call can.
    list.Enumerate(flags);

    // Still one record: the second enumeration replaced the first one's.
    ASSERT_EQ(list.drives.size(), 1U);
    EXPECT_EQ(list.drives[0].volumeName, "by C:\\");
}

// ---- copies ------------------------------------------------------------------------------

TEST(DriveList, CopyFromCopiesRecordByRecordAndIgnoresItself) {
    fakes::FakeDriveSystem system;
    system.Add('C', DriveType::Fixed).volume = {"SYSTEM", 1, "ext4"};
    system.Add('E', DriveType::Remote).mountPoint = "/mnt/share";
    const CDriveList source = ListOf(system, DriveKindFixed | DriveKindNetwork);
    // A system without drives, so whatever the target holds later must come from the copy.
    fakes::FakeDriveSystem empty;
    CDriveList target = ListOf(empty, DriveKindFixed);

    target.CopyFrom(source);
    // Copying a list onto itself must keep its records; clearing the target first would lose them.
    target.CopyFrom(target);

    ASSERT_EQ(target.drives.size(), source.drives.size());
    for (std::size_t i = 0; i < source.drives.size(); ++i) {
        EXPECT_EQ(TextsOf(target.drives[i]), TextsOf(source.drives[i]));
    }
}

TEST(DriveInfo, StartsUnknownAndCopiesAllItsTexts) {
    const DriveInfo fresh;
    // Only the type name has a starting text; the other seven are empty.
    EXPECT_EQ(TextsOf(fresh), std::make_tuple("Unknown", "", "", "", "", "", "", ""));

    // All eight texts differ, so a field that is left out or swapped in a copy shows up.
    DriveInfo source;
    source.typeName = "Fixed drive";
    source.rootPath = "C:\\";
    source.totalText = "37.27 GB";
    source.freeText = "11.50 GB";
    source.volumeName = "SYSTEM";
    source.serialText = "42";
    source.fileSystemName = "ext4";
    source.mountPoint = "/";
    const DriveInfo copy(source);
    EXPECT_EQ(TextsOf(copy), TextsOf(source));
    DriveInfo assigned;
    assigned = source;
    EXPECT_EQ(TextsOf(assigned), TextsOf(source));
}

// Counts the calls to Assign and still lets the base copy the texts.
class CountingDriveInfo : public DriveInfo {
public:
    void Assign(const DriveInfo& other) override {
        ++assigns;
        DriveInfo::Assign(other);
    }
    int assigns = 0;
};

TEST(DriveInfo, AssignmentGoesThroughTheVirtualTableExceptOntoItself) {
    CountingDriveInfo target;
    // Assigning through the base reference uses DriveInfo's own operator, so the count shows that
    // it hands the work to the virtual Assign.
    DriveInfo& asBase = target;
    DriveInfo source;
    source.rootPath = "D:\\";

    asBase = source;
    // Self-assignment must return before Assign is reached, which keeps the count at 1.
    asBase = asBase;

    EXPECT_EQ(target.assigns, 1);
    EXPECT_EQ(target.rootPath, "D:\\");
}

}  // namespace
}  // namespace tarnweld
