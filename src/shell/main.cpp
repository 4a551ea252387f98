#include "platform/linux/LinuxPlatform.h"
#include "shell/WatchApp.h"

int main(int argc, char** argv) {
    tarnweld::linux_platform::LinuxPlatform system;
    tarnweld::CWatchApp app(system.Interfaces());
    return app.Run(argc, argv);
}
