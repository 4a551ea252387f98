#include "ui/qt/WindowBackend.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <array>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/EscapedText.h"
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

// Qt ends the whole program when none of the platforms it is given starts, and a display that
// answered the probe may still refuse Qt's own connection. A platform that always starts comes
// last: Qt falling back to it tells that the display refused, and the window is passed over.
constexpr const char* kLastResort = "minimal";

// What Qt says while it starts, kept to tell why it could not.
std::vector<std::string>* startMessages = nullptr;

// Standard error held in memory while Qt starts: the X library beneath it writes there why the
// display refused. What it held goes on to standard error unless the caller keeps it.
class HeldStandardError {
public:
    HeldStandardError()
        : held(memfd_create("tarnweld-qt-start", MFD_CLOEXEC)),
          saved(held >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1) {
        if (saved >= 0) {
            dup2(held, STDERR_FILENO);
        }
    }
    ~HeldStandardError() { Release(true); }
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Its first line, once standard error is given back.
    std::string FirstLine() {
        const std::string text = Release(false);
        return text.substr(0, text.find('\n'));
    }

private:
    std::string Release(bool passOn) {
        std::string text;
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
            saved = -1;
            char buffer[4096];
            ssize_t got = 0;
            for (off_t at = 0; (got = pread(held, buffer, sizeof buffer, at)) > 0; at += got) {
                text.append(buffer, static_cast<std::size_t>(got));
            }
            if (passOn && !text.empty()) {
                [[maybe_unused]] const auto written =
                    write(STDERR_FILENO, text.data(), text.size());
            }
        }
        if (held >= 0) {
            close(held);
            held = -1;
        }
        return text;
    }

    int held;
    int saved;
};

void KeepStartMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (startMessages != nullptr) {
        startMessages->push_back(message.toStdString());
    }
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const bool guarded = !asked.split(';').contains(kLastResort);
    if (guarded) {
        qputenv("QT_QPA_PLATFORM",
                asked.isEmpty() ? QByteArray(kLastResort) : asked + ';' + kLastResort);
    }
    std::vector<std::string> messages;
    startMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(KeepStartMessage);
    HeldStandardError heldErrors;
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    startMessages = nullptr;
    qputenv("QT_QPA_PLATFORM", asked);
    if (guarded && QGuiApplication::platformName() == QLatin1String(kLastResort)) {
        application.reset();
        const std::string said = heldErrors.FirstLine();
        const std::string why = !said.empty() ? said : messages.empty() ? "" : messages.front();
        throw std::runtime_error("Qt cannot use the display" +
                                 (why.empty() ? std::string() : ": " + text::EscapedText(why)));
    }
    for (const std::string& message : messages) {
        std::cerr << message << std::endl;
    }
    return application;
}

class WindowBackend final : public Backend {
public:
    // Dialogs run their own loops; the usage box closing before the window opens must not
    // count as the last window going.
    WindowBackend() : application(StartApplication(argc, argv.data())) {
        QApplication::setQuitOnLastWindowClosed(false);
        RegisterWindowResources();
    }
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    void MessageBox(std::string_view text, std::string_view caption) override {
        QMessageBox box;
        box.setWindowTitle(ToQString(caption));
        box.setTextFormat(Qt::PlainText);
        box.setText(ToQString(text));
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override {
        return std::make_unique<WindowDialog>(dialog);
    }

private:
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
