/*
 * Starts the program: a command line that ConventionalAnswer has an answer for ends the run there,
 * and any other is handed to the application object.
 */
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/NativePlatform.h"
#include "shell/CommandLineHelp.h"
#include "shell/WatchApp.h"
#include "ui/AnswerOutput.h"
#include "ui/FrontEnd.h"

int main(int argc, char** argv) {
    tarnweld::platform::NativePlatform system;
    std::vector<std::string> arguments = tarnweld::platform::NativePlatform::Arguments(argc, argv);
    // Decided before the application object exists; the exit code then tells whether the answer
    // could be shown.
    if (const auto answer = tarnweld::ConventionalAnswer(arguments)) {
        return tarnweld::ui::ShowAnswer(*answer) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    tarnweld::CWatchApp app(system.Interfaces());
    return app.Run(tarnweld::ui::BuiltFrontEnds(), std::move(arguments));
}
