#include <cstdlib>
#include <string>
#include <vector>

#include "platform/NativePlatform.h"
#include "shell/CommandLineHelp.h"
#include "shell/WatchApp.h"
#include "ui/AnswerOutput.h"
#include "ui/FrontEnd.h"

int main(int argc, char** argv) {
    tarnweld::platform::NativePlatform system;
    const std::vector<std::string> arguments(argv, argv + argc);
    if (const auto answer = tarnweld::ConventionalAnswer(arguments)) {
        return tarnweld::ui::ShowAnswer(*answer) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    tarnweld::CWatchApp app(system.Interfaces());
    return app.Run(tarnweld::ui::BuiltFrontEnds(), argc, argv);
}
