/*
 * Checks a reader of small files against real files in a temporary folder. Contents must come back
 * whole whatever the buffer size, a start only up to its limit, and a failure as the errno value
 * of the call that failed.
 */
#include "platform/linux/SmallFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

TEST(SmallFileReaderTest, ReadsWholeFilesPastItsBufferAndStartsUpToTheLimit) {
    const TempDirectory dir;
    const std::string large(10'000, 'x');
    dir.Write("large", large);
    dir.Write("small", "1\n");
    dir.Write("empty", "");
    const std::string root = dir.path().string();

    // The buffer of 16 is far smaller than the 10,000 bytes of the large file, so one filling
    // cannot hold it.
    SmallFileReader reader(16);
    EXPECT_EQ(reader.Read(AT_FDCWD, (root + "/large").c_str()).text, large);
    EXPECT_EQ(reader.Read(AT_FDCWD, (root + "/small").c_str()).text, "1\n");
    EXPECT_EQ(reader.ReadOnePiece(AT_FDCWD, (root + "/large").c_str()).text, large);
    const FileReading empty = reader.Read(AT_FDCWD, (root + "/empty").c_str());
    EXPECT_FALSE(empty.Failed());
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(reader.ReadStart(AT_FDCWD, (root + "/large").c_str(), 100).text,
              large.substr(0, 100));

    // No buffer to begin with, and a limit well above the file's two bytes: the text ends where
    // the file does.
    SmallFileReader unbuffered(0);
    EXPECT_EQ(unbuffered.ReadStart(AT_FDCWD, (root + "/small").c_str(), 4096).text, "1\n");
}

TEST(SmallFileReaderTest, TellsTheErrorOfTheCallThatFailed) {
    const TempDirectory dir;
    SmallFileReader reader;
    const std::string root = dir.path().string();
    EXPECT_EQ(reader.Read(AT_FDCWD, (root + "/missing").c_str()).error, ENOENT);
    // A directory can be opened for reading; it is the read that fails.
    EXPECT_EQ(reader.Read(AT_FDCWD, root.c_str()).error, EISDIR);
    // An error left behind by an earlier call is not taken for one of this call.
    errno = EMFILE;
    dir.Write("there", "text");
    const FileReading there = reader.Read(AT_FDCWD, (root + "/there").c_str());
    EXPECT_FALSE(there.Failed());
    EXPECT_EQ(there.text, "text");
}

}  // namespace
}  // namespace tarnweld::linux_platform
