#pragma once

#include <QDialog>
#include <QIcon>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"

class QTimer;

namespace tarnweld::ui {

class DialogUnits;

// The dialog's top-level widget. While a dialog runs in it, the close box, Enter and Escape go to
// that dialog, which decides whether to end; QDialog alone would end on each of them.
class DialogFrame final : public QDialog {
public:
    void Begin(DialogEvents& dialog);
    void Finish() { events = nullptr; }
    DialogEvents* Events() const { return events; }

    void End(int answer);
    std::optional<int> Result() const { return result; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DialogEvents* events = nullptr;
    std::optional<int> result;
};

// A dialog template as a Qt window: laid out in dialog units of its font, fixed in size, with no
// minimise or maximise box and a taskbar entry of its own.
class WindowDialog final : public DialogWindow {
public:
    explicit WindowDialog(const DialogTemplate& dialog);
    ~WindowDialog() override;
    WindowDialog(const WindowDialog&) = delete;
    WindowDialog& operator=(const WindowDialog&) = delete;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override;
    void SetCaption(std::string_view caption) override;
    void SetIcon(IconSize size) override;
    void ShowNotice(std::string_view notice) override;
    bool SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override;
    int RunModal(DialogEvents& events) override;
    void EndDialog(int result) override;

private:
    struct Child {
        int id;
        QWidget* widget;  // owned by frame
        std::unique_ptr<PaneWindow> pane;
    };

    struct Timer {
        QTimer* timer = nullptr;  // owned by frame
        bool alive = false;       // set and not killed
    };

    void AddControl(const ControlTemplate& control, const DialogUnits& units);
    void FocusFirstControl();
    void Tick(unsigned id);
    void StopTimers();

    DialogFrame frame;
    std::vector<Child> children;
    std::map<unsigned, Timer> timers;
    QIcon icon;
};

}  // namespace tarnweld::ui
