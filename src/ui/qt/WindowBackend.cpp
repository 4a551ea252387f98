#include "ui/qt/WindowBackend.h"

#include <QApplication>
#include <QMessageBox>
#include <array>

#include "ui/qt/DisplayProbe.h"
#include "ui/qt/QtText.h"
#include "ui/qt/WindowDialog.h"

// Resources linked from a static library must be registered by name, at global scope.
static void RegisterWindowResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(window);
        return true;
    }();
    static_cast<void>(registered);
}

namespace tarnweld::ui {

namespace {

class WindowBackend final : public Backend {
public:
    WindowBackend() = default;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    void MessageBox(std::string_view text, std::string_view caption) override {
        EnsureApplication();
        QMessageBox box;
        box.setWindowTitle(ToQString(caption));
        box.setTextFormat(Qt::PlainText);
        box.setText(ToQString(text));
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override {
        EnsureApplication();
        return std::make_unique<WindowDialog>(dialog);
    }

private:
    void EnsureApplication() {
        if (QApplication::instance() == nullptr) {
            application = std::make_unique<QApplication>(argc, argv.data());
            // Dialogs run their own loops; the usage box closing before the window opens must
            // not count as the last window going.
            QApplication::setQuitOnLastWindowClosed(false);
        }
        RegisterWindowResources();
    }

    // The program's arguments are names to watch, never options of Qt's: Qt gets none of them.
    // It keeps both for as long as the application lives.
    char programName[9] = "tarnweld";
    int argc = 1;
    std::array<char*, 2> argv{programName, nullptr};
    std::unique_ptr<QApplication> application;
};

}  // namespace

FrontEnd WindowFrontEnd() {
    return {"window", ProbeDisplay, [] { return std::make_unique<WindowBackend>(); }};
}

}  // namespace tarnweld::ui
