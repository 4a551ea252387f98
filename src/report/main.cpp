/*
 * Runs the report on the command line's arguments and exits with its status.
 */
#include <string>
#include <vector>

#include "report/ReportRun.h"
#include "report/ReportSystem.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = tarnweld::report::CommandLine(argc, argv);
    return tarnweld::report::ReportRun(arguments);
}
