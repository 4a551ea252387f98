/*
 * Answers --help and --version first, then runs the watch app as a service. RunAsService gets the
 * arguments and a callback that builds the app on the service's front-end; its status becomes the
 * exit code.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/NativePlatform.h"
#include "shell/CommandLineHelp.h"
#include "shell/WatchApp.h"
#include "ui/AnswerOutput.h"
#include "ui/service/ServiceDispatcher.h"
#include "ui/win32/UserNotice.h"

// The monitor as a Windows service, which the service control manager starts.
int main(int argc, char** argv) {
    tarnweld::platform::NativePlatform system;
    std::vector<std::string> arguments = tarnweld::platform::NativePlatform::Arguments(argc, argv);
    if (const auto answer = tarnweld::ConventionalAnswer(arguments)) {
        return tarnweld::ui::ShowAnswer(*answer) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const std::optional<int> status = tarnweld::ui::RunAsService(
        std::move(arguments),
        [&system](tarnweld::ui::Backend& shownBy, std::vector<std::string> commandLine) {
            tarnweld::CWatchApp app(system.Interfaces());
            app.Run(shownBy, std::move(commandLine));
        });
    // No status means that the process did not run as a service, which is explained to the user.
    if (!status) {
        tarnweld::ui::TellFailure(
            "tarnweld-service.exe runs as the service Tarnweld, started by the service control "
            "manager: install it with the installer's MODE=service, or start tarnweld.exe to "
            "watch in a window.\n");
        return EXIT_FAILURE;
    }
    return *status;
}
