#include "ui/win32/WindowBackend.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include <windows.h>

#include <commctrl.h>
// The backend's own operation carries the name that windows.h turns into MessageBoxA or W.
#undef MessageBox

#include "ui/win32/StandardStreams.h"
#include "ui/win32/UserNotice.h"
#include "ui/win32/WideText.h"
#include "ui/win32/WindowDialog.h"

namespace tarnweld::ui {

namespace {

struct LibraryRelease {
    void operator()(HMODULE library) const { FreeLibrary(library); }
};
using LoadedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

class WindowBackend final : public Backend {
public:
    explicit WindowBackend(StandIn standInFor) : startStandIn(std::move(standInFor)) {
        const INITCOMMONCONTROLSEX toolTips{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        InitCommonControlsEx(&toolTips);
    }

    void MessageBox(std::string_view text, std::string_view caption) override {
        if (standIn) {
            standIn->MessageBox(text, caption);
            return;
        }
        MessageBoxW(nullptr, ToUtf16(text).c_str(), ToUtf16(caption).c_str(), MB_OK);
    }

    // The rich-edit library: its control class "RICHEDIT" is the class of every pane. Without
    // it no dialog can be made: where standard output is redirected the stand-in shows the
    // program instead; elsewhere the user is told, and the program ends with a failure.
    bool InitRichEdit() override {
        if (richEdit || standIn) {
            return true;
        }
        richEdit.reset(LoadLibraryW(L"RICHED32.DLL"));
        if (richEdit) {
            return true;
        }
        const std::string why =
            "tarnweld: the window cannot be made: the rich-edit library RICHED32.DLL could not "
            "be loaded (error " +
            std::to_string(GetLastError()) + ")";
        if (startStandIn && IsRedirected(StandardStream::Output)) {
            standIn = startStandIn();
        }
        if (standIn) {
            std::cerr << why << ": the log goes to standard output\n" << std::flush;
            return true;
        }
        TellFailure(why + "\n");
        unloaded = true;
        return false;
    }

    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override {
        if (standIn) {
            return standIn->CreateDialogWindow(dialog);
        }
        if (unloaded) {
            return nullptr;
        }
        return std::make_unique<WindowDialog>(dialog, failure);
    }

    int Finish() override {
        if (standIn) {
            return standIn->Finish();
        }
        if (unloaded) {
            return EXIT_FAILURE;
        }
        if (!failure->error) {
            return EXIT_SUCCESS;
        }
        TellFailure("tarnweld: the window could not be made (error " +
                    std::to_string(*failure->error) + ")\n");
        return EXIT_FAILURE;
    }

private:
    LoadedLibrary richEdit;
    StandIn startStandIn;
    std::unique_ptr<Backend> standIn;  // once it shows the program
    bool unloaded = false;             // the library could not be loaded, and that was told
    const std::shared_ptr<DialogFailure> failure = std::make_shared<DialogFailure>();
};

// A window that cannot be made here (no desktop, as under Wine without a display) leaves the
// choice to the other front-ends.
Fit ProbeDesktop(bool) {
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) {
        return Fit::Absent("no desktop to show a window on (error " +
                           std::to_string(GetLastError()) + ")");
    }
    DestroyWindow(probe);
    return Fit::Suits();
}

}  // namespace

FrontEnd WindowFrontEnd(StandIn standIn) {
    return {"window", ProbeDesktop,
            [standIn = std::move(standIn)] { return std::make_unique<WindowBackend>(standIn); }};
}

}  // namespace tarnweld::ui
