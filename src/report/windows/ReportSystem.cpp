#include "report/ReportSystem.h"

#include <fcntl.h>
#include <io.h>

#include <ctime>

#include "platform/NativePlatform.h"
#include "report/WindowsEventReader.h"

namespace tarnweld::report {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
Seconds DaysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return Seconds{era} * 146097 + dayOfEra - 719468;
}

}  // namespace

// Windows keeps no journal: its events come exported.
OpenedReader OpenReader(const ReportOptions& options) {
    OpenedReader opened;
    if (options.windowsEvents.empty()) {
        opened.error =
            "Windows has no journal: name the exported events with --windows-events FILE";
        opened.wrongArguments = true;
        return opened;
    }
    opened.reader = std::make_unique<WindowsEventReader>(options.windowsEvents);
    return opened;
}

// The local time of day less the time in UTC; Windows counts no leap seconds.
Seconds LocalOffset(Seconds time) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    if (localtime_s(&fields, &value) != 0) {
        return 0;
    }
    const Seconds local =
        DaysFromCivil(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday) * 86400 +
        fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    return local - time;
}

// Versions before Windows 10 1903 hand the command line over in the ANSI code page.
std::vector<std::string> CommandLine(int argc, char** argv) {
    return platform::NativePlatform::Arguments(argc, argv);
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

std::FILE* BinaryStandardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

}  // namespace tarnweld::report
