#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"
#include "ui/TextFields.h"

namespace tarnweld::ui {

class MemoryBackend;
class MemoryPane;

// One text added to a pane, with the fields that came with it.
struct Appended {
    std::string text;
    TextFields fields;
};

// A dialog held as plain values, driven by hand from a test.
class MemoryDialogWindow : public DialogWindow {
public:
    MemoryDialogWindow(MemoryBackend& shownBy, DialogTemplate dialog);
    ~MemoryDialogWindow() override;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override { return caption; }
    void SetCaption(std::string_view text) override { caption = text; }
    void SetIcon(IconSize size) override { icons.push_back(size); }
    void ShowNotice(std::string_view notice) override { notices.emplace_back(notice); }
    bool SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override { timers.erase(id); }
    int RunModal(DialogEvents& dialog) override;
    void EndDialog(int answer) override;

    // What a user or the system does while the dialog runs; nothing once it has ended.
    void FireTimers();  // each live timer once, in ascending id
    void FireTimer(unsigned id);
    void ClickClose();
    void PressEnter();
    void PressEscape();
    // A user's edit replaces the text of an editable pane; read-only panes refuse it.
    void TypeInPane(int id, std::string text);

    bool HasTimer(unsigned id) const { return timers.contains(id); }
    unsigned TimerInterval(unsigned id) const;
    // Empty, or 0 lines, for an id that is not in the template.
    std::string PaneText(int id) const;
    std::string ToolTip(int id) const;
    // Every text added to the pane, in order, where the backend keeps them; empty for an id that
    // is not in the template.
    std::vector<Appended> AppendedTo(int id) const;
    // The events without a line recorded in the pane, where the backend keeps appended texts.
    std::vector<TextFields> RecordedIn(int id) const;
    int TopLine(int id) const;  // the first line in view
    int VisibleLines(int id) const;
    bool ended() const { return hasEnded; }
    const DialogTemplate& Template() const { return dialogTemplate; }

    std::vector<IconSize> icons;
    std::vector<std::string> notices;

private:
    MemoryPane* Find(int id) const;
    bool Running() const { return events != nullptr && !hasEnded; }

    MemoryBackend& backend;
    DialogTemplate dialogTemplate;
    std::string caption;
    std::vector<std::unique_ptr<MemoryPane>> panes;
    std::map<unsigned, unsigned> timers;  // id to interval
    DialogEvents* events = nullptr;       // while RunModal runs
    bool hasEnded = false;
    int result = -1;
};

enum class MemoryEvent { MessageBoxShown, RichEditInitialised, DialogCreated };

// The backend of the tests: records what the program shows and lets the test act as the user.
class MemoryBackend : public Backend {
public:
    void MessageBox(std::string_view text, std::string_view caption) override;
    bool InitRichEdit() override;
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;

    std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, caption
    // Runs after OnInitDialog; if the dialog has not ended when it returns, RunModal gives -1.
    std::function<void(MemoryDialogWindow&)> whileModal;
    std::vector<MemoryEvent> events;
    // Stands for a dialog whose controls cannot be created.
    bool refuseDialogs = false;
    // Whether panes keep every text added with its fields; off, so that long runs stay small.
    bool keepAppended = false;
};

}  // namespace tarnweld::ui
