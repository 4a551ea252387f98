#pragma once

#include "platform/Platform.h"
#include "ui/WinApp.h"

namespace tarnweld {

inline constexpr const char* kUsageCaption = "Parameters error";
inline constexpr const char* kUsageText =
    "Please use Tarnweld.exe like this:\n"
    "Tarnweld.exe RefreshTime(ms) prog1.exe prog2.exe prog3.exe ...\n"
    "Exemple: Tarnweld.exe 2000 iexplore.exe msinm.exe msdev.exe";

// Start-up: idle scheduling class, the usage box when nothing was given, the rich-edit library,
// then the main window.
class CWatchApp : public ui::CWinApp {
public:
    explicit CWatchApp(platform::Platform& system) : platform(system) {}

protected:
    bool InitInstance() override;

private:
    platform::Platform& platform;
};

}  // namespace tarnweld
