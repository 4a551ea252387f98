#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "report/TemporaryFile.h"

namespace tarnweld::report {

// Records (sessions, rows) kept aside in a temporary file of their own, to be read back in the
// order written. The file is made at the first record; a failure to make or write it is told on
// reading.
template <typename Record>
class RecordSpool {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    void Write(const Record& record) {
        if (failed) {
            return;
        }
        if (!file) {
            file.reset(TemporaryFile(failure));
            failed = !file;
        }
        if (file && std::fwrite(&record, sizeof record, 1, file.get()) != 1) {
            Fail("cannot write a temporary file: ");
        }
    }

    // Each record written; false, with the reason, where they could not all be kept.
    bool ReadBack(const std::function<void(const Record&)>& each, std::string& error) {
        if (file && (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)) {
            Fail("cannot read a temporary file back: ");
        }
        Record record;
        while (!failed && file && std::fread(&record, sizeof record, 1, file.get()) == 1) {
            each(record);
        }
        if (file && std::ferror(file.get()) != 0) {
            Fail("cannot read a temporary file back: ");
        }
        error = failure;
        return !failed;
    }

private:
    struct Closer {
        void operator()(std::FILE* opened) const { std::fclose(opened); }
    };
    void Fail(const char* what) {
        if (!failed) {
            failure = what + std::string(std::strerror(errno));
            failed = true;
        }
    }

    std::unique_ptr<std::FILE, Closer> file;
    bool failed = false;
    std::string failure;
};

}  // namespace tarnweld::report
