#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "cpu/CpuIdRecord.h"
#include "platform/Processor.h"
#include "platform/Scheduler.h"

namespace tarnweld {

// The processor count, everything CPUID tells about the processor, and its clock speed measured
// once at construction. Every step is virtual and reached through the object, so that a derived
// class can replace any single one (from the first refresh on: construction runs these).
class CCpuInfo {
public:
    CCpuInfo(platform::Processor& cpu, platform::Scheduler& priorities, bool measureSpeed,
             bool withReport);
    CCpuInfo(const CCpuInfo&) = delete;
    CCpuInfo& operator=(const CCpuInfo&) = delete;

    // Each step below can be replaced on its own by a derived class.
    virtual ~CCpuInfo() = default;
    virtual void QueryProcessorCount();
    virtual void MeasureSpeed();
    // Part of the class's interface; the program itself never copies one.
    virtual void CopyFrom(const CCpuInfo& other);
    virtual bool HasCpuid();
    virtual void QueryCpuid();
    virtual std::uint32_t QueryVendor();
    virtual void QuerySignature();
    virtual void QueryIntelCache();
    virtual void DetermineIntelName();
    virtual void CheckCacheDescriptors(std::uint32_t value, bool& noL2Flag, bool& largeL2Flag,
                                       bool skipLowByte);
    virtual std::uint32_t QueryExtendedMax();
    virtual void QueryExtendedFeatures();
    virtual void QueryBrandString();
    virtual void QueryL1Cache();
    virtual void QueryL2Cache();
    virtual std::uint32_t SpeedFromPerfCounter();
    virtual std::uint32_t SpeedFromTimer();
    virtual std::uint32_t SpeedFromRegistry();
    virtual std::uint32_t ReadTimeStamp();

    std::string GetCountText() const;
    std::string GetSpeedText() const;

    // Read-outs the program itself never uses.
    const CCpuIdRecord& GetCpuRecord() const { return cpuRecord; }
    std::string GetReport() const { return report.str(); }

protected:
    CCpuIdRecord cpuRecord;
    std::string speedText;
    std::string countText;
    bool reportOn = false;
    std::ostringstream report;
    platform::Processor& processor;
    platform::Scheduler& scheduler;

    CpuidRegisters Cpuid(std::uint32_t leaf);
    // Label, value and newline, flushed; nothing when the report is off.
    template <typename Value>
    void WriteReportLine(std::string_view label, const Value& value);
    void WriteRegisterLines(std::string_view prefix, const CpuidRegisters& registers);

private:
    bool IsSpeedMeasurable() const;
    std::uint32_t RunSpeedMethods();

    std::optional<std::string_view> IntelTableName();
    std::string_view IntelCacheRuleName(std::uint32_t model);
};

template <typename Value>
void CCpuInfo::WriteReportLine(std::string_view label, const Value& value) {
    if (reportOn) {
        report << label << value << '\n' << std::flush;
    }
}

}  // namespace tarnweld
