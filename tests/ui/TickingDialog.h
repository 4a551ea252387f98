/*
 * A dialog for tests that is driven by its own 10 ms timer: each tick raises the count, writes the
 * status pane and then calls onTick. The run goes on until the callback or a close ends it.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MainTemplate.h"
#include "ui/Dialog.h"

namespace tarnweld::ui {

// Writes to every pane on each tick and lets the test decide what a tick does besides.
class TickingDialog : public CDialog {
public:
    explicit TickingDialog(Backend& shownBy) : CDialog(shownBy, MainTemplate()) {}

    std::function<void(TickingDialog&)> onTick;
    std::vector<std::string> calls;
    int ticks = 0;
    CRichEditCtrl log;
    CRichEditCtrl status;

protected:
    void DoDataExchange() override {
        DDX_Control(1000, log);
        DDX_Control(1001, status);
    }
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText(GetWindowText() + " Refresh 10 ms");
        SetTimer(1, 10);
        return true;
    }
    void OnTimer(unsigned) override {
        ++ticks;
        status.SetWindowText("CPU : 1x2394 MHz\tMEM 256 MB:118 MB");
        // An empty callback is allowed; calling an empty std::function would throw.
        if (onTick) {
            onTick(*this);
        }
    }
    void OnClose() override {
        calls.push_back("close");
        KillTimer(1);
        CDialog::OnClose();
    }
};

}  // namespace tarnweld::ui
