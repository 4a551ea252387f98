#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "report/TemporaryFile.h"

namespace tarnweld::report {

// Records (sessions, rows) kept aside, to be read back in the order written: in memory up to a
// batch, then in a temporary file of their own, written a batch at a time. The file is made at
// the first full batch; a failure to make or write it is told on reading.
template <typename Record>
class RecordSpool {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    void Write(const Record& record) {
        if (failed) {
            return;
        }
        if (batch.empty()) {
            batch.reserve(kBatch);
        }
        batch.push_back(record);
        if (batch.size() == kBatch) {
            Flush();
        }
    }

    // Each record written; false, with the reason, where they could not all be kept.
    bool ReadBack(const std::function<void(const Record&)>& each, std::string& error) {
        if (!file && !failed) {
            for (const Record& record : batch) {
                each(record);
            }
        } else {
            Flush();
            if (file &&
                (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)) {
                Fail("cannot read a temporary file back: ");
            }
            ReadFile(each);
        }
        error = failure;
        return !failed;
    }

private:
    static constexpr std::size_t kBatch = std::max<std::size_t>(1, (64 << 10) / sizeof(Record));

    struct Closer {
        void operator()(std::FILE* opened) const { std::fclose(opened); }
    };
    void Fail(const char* what) {
        if (!failed) {
            failure = what + std::string(std::strerror(errno));
            failed = true;
        }
    }
    void Flush() {
        if (failed || batch.empty()) {
            return;
        }
        if (!file) {
            file.reset(TemporaryFile(failure));
            failed = !file;
        }
        if (file &&
            std::fwrite(batch.data(), sizeof(Record), batch.size(), file.get()) != batch.size()) {
            Fail("cannot write a temporary file: ");
        }
        batch.clear();
    }
    void ReadFile(const std::function<void(const Record&)>& each) {
        std::vector<Record> read(kBatch);
        while (!failed && file) {
            const std::size_t got = std::fread(read.data(), sizeof(Record), kBatch, file.get());
            for (std::size_t i = 0; i < got; ++i) {
                each(read[i]);
            }
            if (got < kBatch) {
                break;
            }
        }
        if (file && std::ferror(file.get()) != 0) {
            Fail("cannot read a temporary file back: ");
        }
    }

    std::vector<Record> batch;
    std::unique_ptr<std::FILE, Closer> file;
    bool failed = false;
    std::string failure;
};

}  // namespace tarnweld::report
