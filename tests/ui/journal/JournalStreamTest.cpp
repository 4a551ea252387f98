#include "ui/journal/JournalStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarnweld::ui {
namespace {

// A pipe stands for the journal's stream: what counts is its device and inode.
class JournalStreamTest : public ::testing::Test {
protected:
    JournalStreamTest() {
        EXPECT_EQ(pipe(fds), 0);
        struct stat stream {};
        EXPECT_EQ(fstat(fds[1], &stream), 0);
        device = std::to_string(stream.st_dev);
        inode = std::to_string(stream.st_ino);
    }
    ~JournalStreamTest() override {
        close(fds[0]);
        close(fds[1]);
    }

    int fds[2] = {-1, -1};
    std::string device;
    std::string inode;
};

TEST_F(JournalStreamTest, OnlyTheExactDeviceAndInodeOfTheDescriptorMatch) {
    EXPECT_TRUE(IsJournalStream(device + ":" + inode, fds[1]));
    const std::string other = std::to_string(std::stoull(inode) + 1);
    const std::vector<std::string> others = {
        device + ":" + other,                      // another stream
        inode + ":" + device,                      // the numbers swapped
        device + ":" + inode + "\n",               // anything after them
        device + ":" + inode + ":1",               // a third number
        " " + device + ":" + inode,                // a blank
        "+" + device + ":" + inode,                // a sign
        device + ":-" + inode,                     // a minus
        device + inode,                            // no colon
        ":" + inode,                               // no device
        device + ":",                              // no inode
        std::string(),                             // nothing
        device + ":18446744073709551616" + inode,  // beyond 64 bits
    };
    for (const std::string& value : others) {
        EXPECT_FALSE(IsJournalStream(value, fds[1])) << value;
    }
}

TEST_F(JournalStreamTest, AClosedDescriptorIsNoStream) {
    const int closed = dup(fds[1]);
    close(closed);
    EXPECT_FALSE(IsJournalStream(device + ":" + inode, closed));
}

}  // namespace
}  // namespace tarnweld::ui
