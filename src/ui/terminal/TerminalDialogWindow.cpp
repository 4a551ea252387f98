/*
 * Joins a DialogView to the curses screen. Show draws the view into the canvas and puts that on
 * the terminal; Wait sleeps until keys, a stop or the timeout and turns what came into dialog
 * events.
 */
#include "ui/terminal/TerminalDialogWindow.h"

namespace tarnweld::ui {

// The canvas takes its size from the view, so view must stay declared before canvas. The screen
// and signals are borrowed and must outlive the window.
TerminalDialogWindow::TerminalDialogWindow(const DialogTemplate& dialog, TerminalScreen& terminal,
                                           StopSignals& stopSignals)
    : view(dialog),
      canvas(view.Grid().rows, view.Grid().cols),
      screen(terminal),
      signals(stopSignals) {}

void TerminalDialogWindow::Show() {
    canvas.Clear();
    view.SetScreenSize(screen.Rows(), screen.Cols());
    view.Draw(canvas);
    canvas.Show(0, 0, view.Cursor());
}

void TerminalDialogWindow::Wait(int timeoutMilliseconds, DialogEvents& events) {
    const TerminalScreen::Wake wake = screen.Wait(signals.fd(), timeoutMilliseconds);
    // A terminal that hung up stops the program as SIGHUP does, also where the signal never
    // came: nobody sees this dialog any more.
    if (signals.Take() || screen.HungUp()) {
        // Keys that came with the stop are dropped.
        events.OnClose();
        return;
    }
    Deliver(wake.keys, events);
}

void TerminalDialogWindow::Deliver(const std::vector<Key>& keys, DialogEvents& events) {
    for (const Key& key : keys) {
        // An earlier key in the batch may have ended the dialog; the rest must not act on it.
        if (!Running()) {
            return;
        }
        if (key.name == KeyName::Resize) {
            screen.Repaint();
            continue;
        }
        switch (view.HandleKey(key)) {
            case DialogView::Command::Ok:
                events.OnOK();
                break;
            case DialogView::Command::Cancel:
                events.OnCancel();
                break;
            case DialogView::Command::None:
                break;
        }
    }
}

}  // namespace tarnweld::ui
