/*
 * Checks how a device's label is found among the links of a by-label folder, and how the escapes
 * in such a link's name are decoded. The lookup goes from device to link name, and the decoded
 * name is the label.
 */
#include "platform/linux/VolumeLabel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

TEST(FindVolumeLabel, FollowsTheLinkThatPointsAtTheDevice) {
    const TempDirectory dir;
    const auto stick = dir.Write("dev/sdb1", "");
    const auto disk = dir.Write("dev/sda2", "");
    dir.Write("dev/sdc1", "");
    const auto labels = dir.path() / "by-label";
    std::filesystem::create_directories(labels);
    // A link that leads nowhere must not end the search for the others.
    std::filesystem::create_symlink("gone", labels / "DANGLING");
    std::filesystem::create_symlink("../dev/sda2", labels / "root");
    // Relative targets resolve from the labels folder, not from the working directory.
    std::filesystem::create_symlink("../dev/sdb1", labels / "My\\x20Stick");

    EXPECT_EQ(FindVolumeLabel(labels.string(), stick.string()), "My Stick");
    EXPECT_EQ(FindVolumeLabel(labels.string(), disk.string()), "root");
    EXPECT_EQ(FindVolumeLabel(labels.string(), (dir.path() / "dev/sdc1").string()), "");
    EXPECT_EQ(FindVolumeLabel((dir.path() / "none").string(), stick.string()), "");
}

// Escapes without two hex digits, such as "\xZZ" or a cut "\x2", stay as they are.
TEST(DecodeLabelLinkName, UndoesTheEscapesOfUdev) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"DATA", "DATA"},         {"My\\x20Stick", "My Stick"}, {"a\\x2fb", "a/b"}, {"\\x5c", "\\"},
        {"bad\\xZZ", "bad\\xZZ"}, {"cut\\x2", "cut\\x2"},       {"\\x", "\\x"},
    };
    for (const auto& [name, label] : cases) {
        EXPECT_EQ(DecodeLabelLinkName(name), label) << name;
    }
}

}  // namespace
}  // namespace tarnweld::linux_platform
