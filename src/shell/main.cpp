#include "platform/NativePlatform.h"
#include "shell/WatchApp.h"
#include "ui/FrontEnd.h"

int main(int argc, char** argv) {
    tarnweld::platform::NativePlatform system;
    tarnweld::CWatchApp app(system.Interfaces());
    return app.Run(tarnweld::ui::BuiltFrontEnds(), argc, argv);
}
