#include <string>
#include <vector>

#include "report/ReportRun.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    return tarnweld::report::ReportRun(arguments);
}
