#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "report/RecordSpool.h"
#include "report/ReportData.h"

namespace tarnweld::report {

// The figures table for a terminal, written once all its rows are known without holding them:
// each row is measured as it comes (a column is as wide as its widest cell) and kept aside.
class FiguresTable {
public:
    explicit FiguresTable(const ReportData& data);

    void Add(const UsageRow& row);
    // The heading, the rows, the total (the report's, known by now) and what was skipped.
    bool Write(std::FILE* stream, std::string& error);

private:
    const ReportData& report;
    std::vector<std::size_t> widths;
    RecordSpool<UsageRow> rows;
};

}  // namespace tarnweld::report
