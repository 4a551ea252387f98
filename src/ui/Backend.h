#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ui/DialogTemplate.h"
#include "ui/TextFields.h"

namespace tarnweld::ui {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

enum class IconSize { Big, Small };

// What a dialog window reports to the dialog that runs in it.
class DialogEvents {
public:
    virtual bool OnInitDialog() = 0;
    virtual void OnTimer(unsigned id) = 0;
    virtual void OnClose() = 0;  // the close box, or a signal that stands for it
    virtual void OnOK() = 0;
    virtual void OnCancel() = 0;

protected:
    ~DialogEvents() = default;
};

// One text control of a dialog window.
class PaneWindow {
public:
    virtual ~PaneWindow() = default;

    virtual std::string GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;
    // Adds at the end in time proportional to the text added.
    virtual void AppendText(std::string_view text) = 0;
    // The same, with named values that describe the text; a pane with nowhere to keep them
    // shows the text alone.
    virtual void AppendWithFields(std::string_view text, const TextFields& /*fields*/) {
        AppendText(text);
    }
    // An event that has no line of its own: a pane that keeps fields keeps them; on the others
    // it shows nothing.
    virtual void RecordEvent(const TextFields& /*fields*/) {}
    // Keeps at most this many of the newest lines; 0 keeps every line.
    virtual void LimitLines(std::size_t lines) = 0;
    virtual std::size_t GetTextLength() const = 0;
    // Zero-based line that holds the character at this index of the text.
    virtual int LineFromChar(std::size_t index) const = 0;
    // Scrolls down by this many lines (up when negative), never past the last line.
    virtual void LineScroll(int lines) = 0;
    // A note on what the pane shows, for a person who points at it or moves to it.
    virtual void SetToolTip(std::string_view text) = 0;
};

// A dialog built from a template; its controls exist from construction on.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Null when the template has no control with this id.
    virtual PaneWindow* Control(int id) = 0;
    virtual std::string GetCaption() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    virtual void SetIcon(IconSize size) = 0;
    // A word about the program's own state for whoever watches it, shown until the next one;
    // an empty one takes the last one back.
    virtual void ShowNotice(std::string_view notice) = 0;
    // A timer fires OnTimer every interval; a late one fires once, it does not queue up.
    virtual bool SetTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // Calls OnInitDialog, then delivers events until EndDialog; returns its result.
    virtual int RunModal(DialogEvents& events) = 0;
    virtual void EndDialog(int result) = 0;
};

// One way of showing the program: window, terminal, stream or memory.
class Backend {
public:
    virtual ~Backend() = default;

    // A box with an OK button and no icon, owned by no window; returns when dismissed.
    virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
    // Loads what the dialog's panes are made of (the framework's rich-edit initialisation);
    // false where that failed, and no dialog can then be made.
    virtual bool InitRichEdit() { return true; }
    virtual std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) = 0;
    // Once the dialog has ended: deals with what the front-end still holds and gives the exit
    // status of the program, EXIT_FAILURE when something it was given could not be shown.
    virtual int Finish() { return EXIT_SUCCESS; }
};

}  // namespace tarnweld::ui
