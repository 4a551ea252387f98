/*
 * Builds the argument text that follows the program's quoted path on its command line, or a
 * message saying why it cannot be built. ArgumentsOf first refuses characters the line cannot
 * carry, then places the interval, then splits, checks and quotes each name, and measures the
 * whole line last. Nothing is kept between calls.
 */
#include "installer/CommandLineValue.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace tarnweld::installer {

namespace {

std::wstring_view Trimmed(std::wstring_view text) {
    const auto blank = [](wchar_t c) { return c == L' '; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The views point into the caller's text, which must outlive them. "a.exe| |b.exe" gives two
// names, as the middle piece is empty once trimmed.
std::vector<std::wstring_view> NamesOf(std::wstring_view programs) {
    std::vector<std::wstring_view> names;
    while (true) {
        const std::size_t end = programs.find(kProgramSeparator);
        // With no separator left, end is npos and substr takes all the remaining text, so the last
        // name is handled before the loop returns.
        const std::wstring_view name = Trimmed(programs.substr(0, end));
        if (!name.empty()) {
            names.push_back(name);
        }
        if (end == std::wstring_view::npos) {
            return names;
        }
        programs.remove_prefix(end + 1);
    }
}

// One argument as the runtime splits a command line: in quotation marks, and the backslashes
// before the closing one doubled, so that they stay backslashes.
std::wstring Quoted(std::wstring_view argument) {
    std::size_t trailing = 0;
    while (trailing < argument.size() && argument[argument.size() - 1 - trailing] == L'\\') {
        ++trailing;
    }
    return L'"' + std::wstring(argument) + std::wstring(trailing, L'\\') + L'"';
}

// The separator of earlier versions, a blank, in a name such as "excel.exe winword.exe".
bool LooksLikeTwoNames(std::wstring_view name) {
    std::wstring folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return folded.find(L".exe ") != std::wstring::npos;
}

std::wstring Unfit(const wchar_t* property) {
    return std::wstring(L"Tarnweld: the value of ") + property +
           L" holds a quotation mark or a control character, which the command line that "
           L"starts the program cannot carry. Nothing was installed.";
}

}  // namespace

// Refuses the quotation mark, everything below the blank (tabs and line feeds included), and 0x7F
// to 0x9F. An empty value passes.
bool FitsCommandLine(std::wstring_view value) {
    return std::none_of(value.begin(), value.end(), [](wchar_t c) {
        return c == L'"' || c < L' ' || c == L'\x7f' || (c >= L'\x80' && c < L'\xa0');
    });
}

InstalledArguments ArgumentsOf(std::wstring_view interval, std::wstring_view programs,
                               std::size_t programPathLength) {
    if (!FitsCommandLine(interval)) {
        return {{}, Unfit(L"INTERVAL")};
    }
    if (!FitsCommandLine(programs)) {
        return {{}, Unfit(L"PROGRAMS")};
    }
    interval = Trimmed(interval);
    // An interval with a blank inside is quoted so that it stays one argument and does not shift
    // the names after it.
    std::wstring arguments = interval.empty() ? std::wstring(kDefaultInterval)
                             : interval.find(L' ') != std::wstring::npos ? Quoted(interval)
                                                                         : std::wstring(interval);
    for (const std::wstring_view name : NamesOf(programs)) {
        if (LooksLikeTwoNames(name)) {
            return {{},
                    L"Tarnweld: PROGRAMS separates the names to watch with |, as in "
                    L"PROGRAMS=\"excel.exe|winword.exe\"; \"" +
                        std::wstring(name) +
                        L"\" would be watched as one name. Nothing was installed."};
        }
        arguments += L' ' + Quoted(name);
    }
    // The quoted path, a blank, the arguments and the terminating null.
    const std::size_t length = programPathLength + 2 + 1 + arguments.size() + 1;
    // A path of 40 characters with the arguments 2000 "excel.exe" (16) gives 40 + 2 + 1 + 16 + 1 =
    // 60. The limit counts the terminating null too, so a length of exactly 32767 still passes,
    // and the message takes one off both figures to speak of visible characters.
    if (length > kCommandLineLimit) {
        return {{},
                L"Tarnweld: the command line that starts the program would be " +
                    std::to_wstring(length - 1) +
                    L" characters long; Windows starts no program whose command line is longer "
                    L"than " +
                    std::to_wstring(kCommandLineLimit - 1) +
                    L". Give PROGRAMS fewer or shorter names. Nothing was installed."};
    }
    // The empty refusal is what tells the caller of success. Without names the arguments are the
    // interval alone.
    return {arguments, {}};
}

}  // namespace tarnweld::installer
