// The caseless key of a process name: any bytes, UTF-8 or not.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Require.h"
#include "platform/linux/ProcWalk.h"
#include "text/CaseFold.h"

namespace tarnweld::fuzz {
namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// below 0x80. An empty text counts as ASCII.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Changes A to Z alone, whatever the locale; bytes from 0x80 up stay as they are.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return upper;
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld::fuzz;
    using tarnweld::text::FoldCase;
    // Built once and reused for all inputs of the process.
    static const tarnweld::linux_platform::ProcWalk walk;
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    std::string key;
    FoldCase(name, key);
    std::string again;
    FoldCase(key, again);
    Require(again == key, "a key is its own key");
    std::string fromUpper;
    // For example, "Bash" and "BASH" must both give the key of "Bash".
    FoldCase(AsciiUpper(name), fromUpper);
    Require(fromUpper == key, "the case of ASCII letters does not change a key");
    // Reads as "if ASCII, then lower case": a name with a byte from 0x80 up passes here unchecked.
    Require(!IsAscii(name) || key == AsciiLower(name), "an ASCII name's key is its lower case");

    std::string walkKey;
    walk.CaselessKey(name, walkKey);
    Require(walkKey == key, "the process walk keys names by their folding");
    return 0;
}
