/*
 * Checks the text that FormatByteCount makes of a byte count and a number of decimals. A table of
 * cases pins the scaling, the units and the rounding, each row running as a test of its own. Two
 * further tests repeat a pair of those figures under a foreign global locale, first one built here
 * and then one the system may have installed. Both change state that the whole process shares, so
 * a guard declared ahead of the change puts it back.
 */
#include "system/FormatByteCount.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <locale>
#include <ostream>
#include <string>

namespace tarnweld {
namespace {

struct ByteCountCase {
    std::int64_t bytes;
    int decimals;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ByteCountCase.
void PrintTo(const ByteCountCase& byteCase, std::ostream* out) {
    *out << byteCase.bytes << " with " << byteCase.decimals << " decimals";
}

class FormatByteCountTable : public testing::TestWithParam<ByteCountCase> {};

TEST_P(FormatByteCountTable, ScalesWhileAboveOneThousandAndAppendsTheUnit) {
    EXPECT_EQ(FormatByteCount(GetParam().bytes, GetParam().decimals), GetParam().expected);
}

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kTiB = kKiB * kKiB * kKiB * kKiB;

// A figure is divided by 1024 only while it is above 1000, so 1000 stays in bytes while 1001 gives
// 1001 / 1024 = 0.98 KB. The division goes on past TB: 2^60 is 1024 after five steps, still above
// 1000, and a sixth makes it 1.00.
INSTANTIATE_TEST_SUITE_P(
    Units, FormatByteCountTable,
    testing::Values(
        ByteCountCase{0, 2, "0.00 bytes"}, ByteCountCase{999, 2, "999.00 bytes"},
        ByteCountCase{1000, 2, "1000.00 bytes"}, ByteCountCase{1001, 2, "0.98 KB"},
        ByteCountCase{1023, 2, "1.00 KB"}, ByteCountCase{1024, 2, "1.00 KB"},
        ByteCountCase{1000 * kKiB, 2, "1000.00 KB"}, ByteCountCase{1000 * kKiB + 1, 2, "0.98 MB"},
        ByteCountCase{1'234'567, 2, "1.18 MB"}, ByteCountCase{std::int64_t{1} << 32, 2, "4.00 GB"},
        ByteCountCase{5'000'000'000, 2, "4.66 GB"}, ByteCountCase{kTiB, 2, "1.00 TB"},
        ByteCountCase{1000 * kTiB, 2, "1000.00 TB"},
        // Beyond the unit table the number stands alone.
        ByteCountCase{std::int64_t{1} << 50, 2, "1.00"},
        ByteCountCase{std::int64_t{1} << 60, 2, "1.00"}, ByteCountCase{0, 0, "0 bytes"},
        ByteCountCase{1001, 0, "1 KB"}, ByteCountCase{1'234'567, 0, "1 MB"},
        ByteCountCase{5'000'000'000, 0, "5 GB"}, ByteCountCase{1'234'567, 4, "1.1774 MB"}));

// A decimal comma and grouping by thousands, as many regional settings have.
class CommaNumbers : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 is a group size, and the last size repeats, so a stream using
    // this facet would write 1000 as 1.000,00.
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocaleGuard {
public:
    GlobalLocaleGuard() : saved(std::locale()) {}
    GlobalLocaleGuard(const GlobalLocaleGuard&) = delete;
    GlobalLocaleGuard& operator=(const GlobalLocaleGuard&) = delete;
    ~GlobalLocaleGuard() {
        std::locale::global(saved);
        // Setting a C++ global locale reaches the C library only if that locale has a name, so the
        // C side is reset by itself.
        std::setlocale(LC_ALL, "C");
    }

private:
    std::locale saved;
};

TEST(FormatByteCount, IgnoresTheGlobalLocale) {
    const GlobalLocaleGuard guard;
    // The new locale owns the facet and deletes it. Having no name, it leaves the C library's
    // locale alone, so this test covers the C++ side only.
    std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    EXPECT_EQ(FormatByteCount(1000, 2), "1000.00 bytes");
    EXPECT_EQ(FormatByteCount(1'234'567, 2), "1.18 MB");
}

TEST(FormatByteCount, IgnoresAnInstalledLocaleWithADecimalComma) {
    const GlobalLocaleGuard guard;
    bool installed = false;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
        try {
            // A named locale changes the C library's setting too. The constructor throws for a
            // name the system doesn't know, and the loop goes on to the next spelling.
            std::locale::global(std::locale(name));
            installed = true;
            break;
        } catch (const std::runtime_error&) {
        }
    }
    if (!installed) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    EXPECT_EQ(FormatByteCount(1000, 2), "1000.00 bytes");
    EXPECT_EQ(FormatByteCount(1'234'567, 2), "1.18 MB");
}

}  // namespace
}  // namespace tarnweld
