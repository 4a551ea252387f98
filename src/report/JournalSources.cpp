#include "report/JournalSources.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

namespace fs = std::filesystem;

// The journal file format's header: its signature, then flags, state and padding, then the
// file's, the machine's, the last boot's and the sequence numbers' 128-bit ids.
constexpr std::string_view kSignature = "LPKSHHRH";
constexpr std::size_t kFileIdAt = 24;
constexpr std::size_t kMachineIdAt = 40;
constexpr std::size_t kSeqnumIdAt = 72;
constexpr std::size_t kIdSize = 16;
constexpr std::size_t kHeaderRead = kSeqnumIdAt + kIdSize;

using Id = std::array<char, kIdSize>;

struct FileHeader {
    Id fileId{};
    std::pair<Id, Id> source;
};

Id IdAt(const std::array<char, kHeaderRead>& header, std::size_t at) {
    Id id{};
    std::copy_n(header.begin() + static_cast<std::ptrdiff_t>(at), kIdSize, id.begin());
    return id;
}

std::optional<FileHeader> ReadHeader(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kHeaderRead> header{};
    if (!file.read(header.data(), header.size())) {
        const int reason = errno;
        error = "cannot read the journal file " + text::EscapedText(path) + ": " +
                (file.is_open() && reason == 0 ? "not a journal file" : std::strerror(reason));
        return std::nullopt;
    }
    if (std::string_view(header.data(), kSignature.size()) != kSignature) {
        error = "not a journal file: " + text::EscapedText(path);
        return std::nullopt;
    }
    return FileHeader{IdAt(header, kFileIdAt),
                      {IdAt(header, kMachineIdAt), IdAt(header, kSeqnumIdAt)}};
}

bool IsJournalFile(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.ends_with(".journal") || name.ends_with(".journal~");
}

// A folder named by a machine's 128-bit id in hexadecimal, as the journal keeps them.
bool IsMachineFolder(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool AddFolder(const fs::path& folder, bool nested, std::vector<std::string>& files,
               std::string& error) {
    std::error_code failure;
    fs::directory_iterator entries(folder, failure);
    for (; !failure && entries != fs::directory_iterator(); entries.increment(failure)) {
        const fs::path& path = entries->path();
        std::error_code ignored;
        if (entries->is_regular_file(ignored) && IsJournalFile(path)) {
            files.push_back(path.string());
        } else if (nested && entries->is_directory(ignored) && IsMachineFolder(path) &&
                   !AddFolder(path, false, files, error)) {
            return false;
        }
    }
    if (failure) {
        error = "cannot read the folder " + text::EscapedText(folder.string()) + ": " +
                failure.message();
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<JournalSource>> JournalSources(const JournalChoice& choice,
                                                         std::string& error) {
    std::vector<std::string> files = choice.files;
    if (choice.directory && !AddFolder(*choice.directory, true, files, error)) {
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    std::map<std::pair<Id, Id>, JournalSource> sources;
    std::set<Id> seen;
    for (const std::string& file : files) {
        const auto header = ReadHeader(file, error);
        if (!header) {
            return std::nullopt;
        }
        if (!seen.insert(header->fileId).second) {
            continue;
        }
        JournalSource& source = sources[header->source];
        source.files.push_back(file);
        std::error_code unknown;
        const std::uintmax_t size = fs::file_size(file, unknown);
        source.bytes += unknown ? 0 : size;
    }
    std::vector<JournalSource> grouped;
    for (auto& [ids, source] : sources) {
        grouped.push_back(std::move(source));
    }
    return grouped;
}

}  // namespace tarnweld::report
