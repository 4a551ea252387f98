/*
 * Opens what a report run on Windows works with. Exported event files are the one source of
 * entries here, so OpenReader and OpenStore answer the database options with an error text.
 */
#include "report/ReportSystem.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/NativePlatform.h"
#include "report/WindowsEventReader.h"

namespace tarnweld::report {

// Windows keeps no journal: its events come exported.
OpenedReader OpenReader(const ReportOptions& options) {
    OpenedReader opened;
    if (options.from) {
        opened.error = "--from: the database is read by tarnweld-report on Linux";
        opened.wrongArguments = true;
        return opened;
    }
    if (options.windowsEvents.empty()) {
        opened.error =
            "Windows has no journal: name the exported events with --windows-events FILE";
        opened.wrongArguments = true;
        return opened;
    }
    opened.reader = std::make_unique<WindowsEventReader>(options.windowsEvents);
    return opened;
}

OpenedStore OpenStore(const ReportOptions& options, EntryReader&) {
    OpenedStore opened;
    // Without the option both the store and the error stay empty, which means that no loading was
    // asked for.
    if (options.store) {
        opened.error = "--store: the database is loaded by tarnweld-report on Linux";
    }
    return opened;
}

// Versions before Windows 10 1903 hand the command line over in the ANSI code page.
std::vector<std::string> CommandLine(int argc, char** argv) {
    return platform::NativePlatform::Arguments(argc, argv);
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

std::FILE* BinaryStandardInput() {
    // In text mode the C runtime would drop the CR of each CR LF and end the input at a Ctrl-Z
    // byte, which would spoil an export in UTF-16.
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

// In the folder TMP names; the C runtime deletes it when it is closed.
std::FILE* TemporaryFile(std::string& error) {
    // _wtempnam allocates the name with malloc, hence free as the deleter. It only proposes a name
    // and creates nothing.
    const std::unique_ptr<wchar_t, decltype(&std::free)> name(_wtempnam(L".", L"tarnweld-report-"),
                                                              &std::free);
    const int opened =
        name ? _wopen(name.get(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                      _S_IREAD | _S_IWRITE)
             : -1;
    std::FILE* const file = opened < 0 ? nullptr : _fdopen(opened, "w+b");
    if (file == nullptr) {
        error = std::string("cannot make a temporary file: ") + std::strerror(errno);
        if (opened >= 0) {
            _close(opened);
        }
    }
    return file;
}

}  // namespace tarnweld::report
