#include "ui/posix/StandardStreams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "support/TempDirectory.h"

namespace tarnweld::ui {
namespace {

class Descriptor {
public:
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd; }
    void Close() {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }

private:
    int fd;
};

// Under a file-size limit, as `ulimit -f` or LimitFSIZE= set it, the write that reaches the limit
// fails like that of a full disk, and the program lives on to say so.
TEST(DescriptorSink, AFileAtTheSizeLimitFailsAsAFullDiskDoes) {
    const TempDirectory directory;
    const Descriptor file(
        open((directory.path() / "log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_GE(file.get(), 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const LogOutput::Sink sink = DescriptorSink(file.get());
    const WriteOutcome first = sink("0123456789abc");
    const WriteOutcome beyond = sink("abc");
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(first.kind, WriteOutcome::Kind::Written);
    EXPECT_EQ(first.bytes, 10U);
    EXPECT_EQ(beyond.kind, WriteOutcome::Kind::Failing);
    EXPECT_EQ(beyond.reason, "File too large");
}

// Once its other side has closed, a terminal fails every write with EIO: it is gone for good.
TEST(DescriptorSink, ATerminalThatHungUpIsGone) {
    Descriptor master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(master.get(), 0);
    ASSERT_EQ(grantpt(master.get()), 0);
    ASSERT_EQ(unlockpt(master.get()), 0);
    const Descriptor terminal(open(ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(terminal.get(), 0);

    const LogOutput::Sink sink = DescriptorSink(terminal.get());
    EXPECT_EQ(sink("line\n").kind, WriteOutcome::Kind::Written);
    master.Close();
    const WriteOutcome afterHangUp = sink("line\n");
    EXPECT_EQ(afterHangUp.kind, WriteOutcome::Kind::Gone);
    EXPECT_EQ(afterHangUp.reason, "Input/output error");
}

}  // namespace
}  // namespace tarnweld::ui
