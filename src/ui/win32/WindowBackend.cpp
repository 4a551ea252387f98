#include "ui/win32/WindowBackend.h"

#include <cstdlib>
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
    // The rich-edit library: its control class "RICHEDIT" is the class of every pane.
    explicit WindowBackend(LoadedLibrary richEditLibrary) : richEdit(std::move(richEditLibrary)) {
        const INITCOMMONCONTROLSEX toolTips{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        InitCommonControlsEx(&toolTips);
    }

    void MessageBox(std::string_view text, std::string_view caption) override {
        MessageBoxW(nullptr, ToUtf16(text).c_str(), ToUtf16(caption).c_str(), MB_OK);
    }

    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override {
        return std::make_unique<WindowDialog>(dialog, failure);
    }

    int Finish() override {
        if (!failure->error) {
            return EXIT_SUCCESS;
        }
        TellFailure("tarnweld: the window could not be made (error " +
                    std::to_string(*failure->error) + ")\n");
        return EXIT_FAILURE;
    }

private:
    LoadedLibrary richEdit;
    const std::shared_ptr<DialogFailure> failure = std::make_shared<DialogFailure>();
};

// Without the rich-edit library no dialog can be made: the front-end does not start. Where
// standard output is not redirected, the stream has nowhere to go either: the user is told.
std::unique_ptr<Backend> StartWindow() {
    LoadedLibrary richEdit(LoadLibraryW(L"RICHED32.DLL"));
    if (!richEdit) {
        const DWORD error = GetLastError();
        if (!IsRedirected(StandardStream::Output)) {
            TellFailure(
                "tarnweld: the window cannot be made: the rich-edit library RICHED32.DLL "
                "could not be loaded (error " +
                std::to_string(error) + ")\n");
        }
        return nullptr;
    }
    return std::make_unique<WindowBackend>(std::move(richEdit));
}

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

FrontEnd WindowFrontEnd() {
    return {"window", ProbeDesktop, StartWindow};
}

}  // namespace tarnweld::ui
