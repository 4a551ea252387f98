#include "report/SessionSpool.h"

#include <cerrno>
#include <cstring>
#include <type_traits>

#include "report/ReportSystem.h"

namespace tarnweld::report {

static_assert(std::is_trivially_copyable_v<Session>);

void SessionSpool::Write(const Session& session) {
    if (failed) {
        return;
    }
    if (!file) {
        file.reset(TemporaryFile(failure));
        failed = !file;
    }
    if (file && std::fwrite(&session, sizeof session, 1, file.get()) != 1) {
        failure = std::string("cannot write a temporary file: ") + std::strerror(errno);
        failed = true;
    }
}

bool SessionSpool::ReadBack(const std::function<void(const Session&)>& each, std::string& error) {
    if (failed) {
        error = failure;
        return false;
    }
    if (!file) {
        return true;
    }
    if (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        error = std::string("cannot read a temporary file back: ") + std::strerror(errno);
        return false;
    }
    Session session;
    while (std::fread(&session, sizeof session, 1, file.get()) == 1) {
        each(session);
    }
    if (std::ferror(file.get()) != 0) {
        error = std::string("cannot read a temporary file back: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tarnweld::report
