#include "installer/CommandLineValue.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tarnweld::installer {
namespace {

TEST(CommandLineValue, QuotationMarksAndControlCharactersAreRefusedAndTheRestTaken) {
    const struct {
        std::wstring_view value;
        bool fits;
    } cases[] = {
        {L"", true},
        {L"excel.exe winword.exe", true},
        {L"w\u00f6rd.exe C:\\Tools\\t.exe", true},
        {L"a\"b.exe", false},
        {L"\"", false},
        {L"a\tb.exe", false},
        {L"a\r\nb.exe", false},
        {L"a\x01", false},
        {L"a\x7f", false},
        {L"a\x85", false},  // NEL
        {L"a\xa0", true},   // no-break space, not a control character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsCommandLine(c.value), c.fits) << c.value.size();
    }
}

}  // namespace
}  // namespace tarnweld::installer
