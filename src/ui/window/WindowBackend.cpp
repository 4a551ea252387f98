#include "ui/window/WindowBackend.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/window/QtText.h"
#include "ui/window/WindowDialog.h"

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
    WindowBackend(int& argc, char** argv) : argc_(argc), argv_(argv) {}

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
            application_ = std::make_unique<QApplication>(argc_, argv_);
            // Dialogs run their own loops; the usage box closing before the window opens must
            // not count as the last window going.
            QApplication::setQuitOnLastWindowClosed(false);
        }
        RegisterWindowResources();
    }

    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(int& argc, char** argv) {
    return std::make_unique<WindowBackend>(argc, argv);
}

}  // namespace tarnweld::ui
