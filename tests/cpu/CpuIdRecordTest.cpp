/*
 * Checks what a new CCpuIdRecord holds, how vendor text becomes a vendor code, and that assignment
 * carries the whole record over. The two assignment tests share FilledRecord for the values and
 * ExpectSameRecord for the comparison. A field added to the record needs a line in both, or a lost
 * copy of it would go unnoticed.
 */
#include "cpu/CpuIdRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnweld {
namespace {

TEST(CpuIdRecordTest, StartsEmptyWithUnknownVendor) {
    const CCpuIdRecord record;
    EXPECT_FALSE(record.cpuidAvailable);
    EXPECT_EQ(record.extendedFeatures, 0U);
    EXPECT_EQ(record.GetVendorString(), "Unknown");
    EXPECT_EQ(record.GetVendorCode(), VendorUnknown);
    EXPECT_EQ(record.GetProcessorName(), "");
    EXPECT_EQ(record.signatureRegisters, CpuidRegisters{});
    EXPECT_EQ(record.cacheRegisters, CpuidRegisters{});
    EXPECT_EQ(record.l2CacheRegisters, CpuidRegisters{});
}

// A match needs the same case, length and bytes: lower case, an added space, a shortened name and
// an added null character each give VendorUnknown. The length 13 keeps that null in the string,
// since "GenuineIntel" has 12 characters. "RiseRiseRise" also has 12 but maps to no code.
TEST(CpuIdRecordTest, VendorCodeNeedsTheExactText) {
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"GenuineIntel", VendorIntel},
        {"AuthenticAMD", VendorAmd},
        {"CyrixInstead", VendorCyrix},
        {"CentaurHauls", VendorCentaur},
        {"genuineintel", VendorUnknown},
        {"GenuineIntel ", VendorUnknown},
        {"Genuine", VendorUnknown},
        {std::string("GenuineIntel\0", 13), VendorUnknown},
        {"", VendorUnknown},
        {"RiseRiseRise", VendorUnknown},
    };
    for (const auto& [text, code] : cases) {
        // A new record for each case, so that no code can be left over from the case before.
        CCpuIdRecord record;
        record.SetVendorString(text);
        EXPECT_EQ(record.GetVendorCode(), code) << '"' << text << '"';
    }
}

// Every field differs from its starting value, and the three register sets differ from each other,
// so a field that is skipped or swapped shows up.
CCpuIdRecord FilledRecord() {
    CCpuIdRecord record;
    record.cpuidAvailable = true;
    record.extendedFeatures = 0xC1C7F9FF;
    record.SetVendorString("AuthenticAMD");
    record.processorName = "AMD Athlon(tm) Processor";
    record.signatureRegisters = {0x644, 1, 2, 0x183F9FF};
    record.cacheRegisters = {0x0408FF08, 0xFF18FF10, 0x40020140, 0x40020141};
    record.l2CacheRegisters = {3, 0x41004100, 0x01008140, 4};
    return record;
}

// EXPECT rather than ASSERT, so one run reports every field that differs. The vendor code is not
// compared here; the assignment test checks it separately.
void ExpectSameRecord(const CCpuIdRecord& actual, const CCpuIdRecord& expected) {
    EXPECT_EQ(actual.cpuidAvailable, expected.cpuidAvailable);
    EXPECT_EQ(actual.extendedFeatures, expected.extendedFeatures);
    EXPECT_EQ(actual.GetVendorString(), expected.GetVendorString());
    EXPECT_EQ(actual.GetProcessorName(), expected.GetProcessorName());
    EXPECT_EQ(actual.signatureRegisters, expected.signatureRegisters);
    EXPECT_EQ(actual.cacheRegisters, expected.cacheRegisters);
    EXPECT_EQ(actual.l2CacheRegisters, expected.l2CacheRegisters);
}

TEST(CpuIdRecordTest, AssignmentCopiesEveryField) {
    const CCpuIdRecord source = FilledRecord();
    CCpuIdRecord target;
    // Text already in the target shows that assignment replaces it.
    target.processorName = "to be replaced";
    target = source;
    ExpectSameRecord(target, source);
    EXPECT_EQ(target.GetVendorCode(), VendorAmd);
}

TEST(CpuIdRecordTest, SelfAssignmentChangesNothing) {
    CCpuIdRecord record = FilledRecord();
    CCpuIdRecord& alias = record;
    record = alias;
    // Compared with a newly filled record, because comparing the record with itself would prove
    // nothing.
    ExpectSameRecord(record, FilledRecord());

    // The setter is given the record's own vendor text, which has to come through unharmed.
    record.SetVendorString(record.GetVendorString());
    EXPECT_EQ(record.GetVendorString(), "AuthenticAMD");
}

}  // namespace
}  // namespace tarnweld
