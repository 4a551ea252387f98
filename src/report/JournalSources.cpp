/*
 * Groups journal files by the writer and number sequence named in their headers, so that each
 * group can be read on its own. Only the first 88 bytes of a file are read for this, plus its
 * size, which serves as the measure of the work it brings. Files without a readable header come
 * first in the result, in the order listed, followed by the groups in the order of their ids.
 */
#include "report/JournalSources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "report/JournalFileCheck.h"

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
// 72 + 16 = 88 bytes: the header up to the end of the last id needed.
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

std::optional<FileHeader> ReadHeader(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kHeaderRead> header{};
    // A file shorter than kHeaderRead fails the read, and so counts as having no header.
    if (!file.read(header.data(), header.size()) ||
        std::string_view(header.data(), kSignature.size()) != kSignature) {
        return std::nullopt;
    }
    return FileHeader{IdAt(header, kFileIdAt),
                      {IdAt(header, kMachineIdAt), IdAt(header, kSeqnumIdAt)}};
}

std::string Hex(const Id& id) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : id) {
        // The cast keeps a byte above 127 from becoming a negative index where char is signed:
        // 0xAF gives 10 and 15, so "af".
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15U];
    }
    return hex;
}

std::uint64_t SizeOf(const std::string& path) {
    std::error_code unknown;
    const std::uintmax_t size = fs::file_size(path, unknown);
    // A size that cannot be found counts as 0, since it only weighs the work.
    return unknown ? 0 : size;
}

}  // namespace

std::optional<std::vector<JournalSource>> JournalSources(const JournalChoice& choice,
                                                         std::string& error) {
    const auto files =
        choice.directory ? JournalFilesIn(*choice.directory, error) : std::optional(choice.files);
    if (!files) {
        return std::nullopt;
    }
    std::map<std::pair<Id, Id>, JournalSource> sources;
    std::vector<JournalSource> grouped;
    std::set<Id> seen;
    for (const std::string& file : *files) {
        const auto header = ReadHeader(file);
        if (!header) {
            // The empty id marks a source that has no sequence to resume in.
            grouped.push_back({{}, {file}, SizeOf(file)});
        } else if (seen.insert(header->fileId).second) {
            JournalSource& source = sources[header->source];
            source.id = Hex(header->source.first) + Hex(header->source.second);
            source.files.push_back(file);
            source.bytes += SizeOf(file);
        }
    }
    for (auto& [ids, source] : sources) {
        grouped.push_back(std::move(source));
    }
    return grouped;
}

}  // namespace tarnweld::report
