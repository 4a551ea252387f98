/*
 * Event log XML is parsed from strings in memory, and the records passed to the callback are
 * compared with what was written. ParseSystemTime is checked by itself, as microseconds since 1970
 * or nothing. The Read helper gathers the records and overwrites the caller's result on each call,
 * so one result variable serves several readings and has to be checked before the next.
 */
#include "report/WindowsEventXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnweld::report {
namespace {

TEST(WindowsEventXml, SystemTimesReadAsTheEventLogWritesThem) {
    constexpr std::int64_t kMarch1 = 1772323200LL * 1000000;  // 2026-03-01 00:00:00 UTC
    const struct {
        // Digits past the microsecond are cut off, not rounded: .1234567 gives 123456, and
        // .999999999 stays at 999999 instead of reaching the next second. The T and the closing Z
        // are both required, and an offset such as +01:00 is refused.
        const char* text;
        // Empty for a refused text, since 0 is a valid answer: the first moment of 1970.
        std::optional<std::int64_t> micros;
    } cases[] = {
        {"2026-03-01T00:00:00.0000000Z", kMarch1},
        {"2026-03-01T10:00:00.1234567Z", kMarch1 + 36000LL * 1000000 + 123456},
        {"2026-03-01T00:00:01Z", kMarch1 + 1000000},
        {"2026-03-01T00:00:00.999999999Z", kMarch1 + 999999},
        {"1970-01-01T00:00:00Z", 0},
        {"2026-03-01 00:00:00Z", std::nullopt},
        {"2026-03-01T00:00:00", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-03-01T00:00:00+01:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSystemTime(c.text), c.micros) << c.text;
    }
}

std::vector<WindowsEventRecord> Read(const std::string& text, WindowsEventXmlResult& result) {
    std::vector<WindowsEventRecord> records;
    // Each record is copied, so the list does not depend on the reader's object after the callback
    // returns.
    result = ReadWindowsEventXml(text, [&](const WindowsEventRecord& r) { records.push_back(r); });
    return records;
}

// A prefixed namespace, an empty string, escapes, and a UTF-16 export with its byte-order mark.
TEST(WindowsEventXml, FieldsAreReadWhateverTheNamespacePrefixAndEncoding) {
    const std::string event =
        "<e:Event xmlns:e='http://schemas.microsoft.com/win/2004/08/events/event'><e:System>"
        "<e:Provider Name='Tarnweld'/><e:EventID Qualifiers='0'>2</e:EventID>"
        "<e:TimeCreated SystemTime='1970-01-01T00:00:05Z'/><e:EventRecordID>77</e:EventRecordID>"
        "<e:Computer>ws1.corp</e:Computer></e:System><e:EventData><e:Data>a&amp;b.exe</e:Data>"
        "<e:Data></e:Data><e:Data>x\xc3\xa9</e:Data></e:EventData></e:Event>";
    std::string utf16 = "\xff\xfe";
    // A zero byte after each character makes little-endian UTF-16, matching the mark FF FE; this
    // works because the text is plain ASCII.
    for (const char c : std::string("<Events>") + "<Event><System><Provider Name='T'/>" +
                            "</System></Event></Events>") {
        utf16 += c;
        utf16 += '\0';
    }
    WindowsEventXmlResult result;
    const auto records = Read(event, result);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(records[0].provider, "Tarnweld");
    EXPECT_EQ(records[0].eventId, 2U);
    EXPECT_EQ(records[0].timeCreated, 5000000);
    EXPECT_EQ(records[0].recordId, 77U);
    EXPECT_EQ(records[0].computer, "ws1.corp");
    // The empty string keeps its place, so the third value is not taken for the second.
    EXPECT_EQ(records[0].strings, (std::vector<std::string>{"a&b.exe", "", "x\xc3\xa9"}));

    const auto wide = Read(utf16, result);
    ASSERT_EQ(wide.size(), 1U);
    EXPECT_EQ(wide[0].provider, "T");
    // This event has no EventID element, which must read as absent and not as 0.
    EXPECT_FALSE(wide[0].eventId);
}

TEST(WindowsEventXml, AFaultKeepsTheEventsBeforeTheOneItMayHaveCut) {
    const std::string one = "<Event><System><EventID>1</EventID></System></Event>";
    WindowsEventXmlResult result;
    // The third event breaks off inside a closing tag, so it is not handed over, while the two
    // whole ones before it are.
    EXPECT_EQ(Read(one + one + "<Event><System><EventID>1</Event", result).size(), 2U);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(Read("not xml at all <", result).size(), 0U);
    EXPECT_TRUE(result.error);
    // Empty text is an export without events, not an error.
    EXPECT_EQ(Read("", result).size(), 0U);
    EXPECT_FALSE(result.error);
}

}  // namespace
}  // namespace tarnweld::report
