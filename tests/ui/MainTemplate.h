#pragma once

#include "ui/DialogTemplate.h"

namespace tarnweld::ui {

// The program's main dialog: the log, two status lines and the editable spinner pane.
inline DialogTemplate MainTemplate() {
    DialogTemplate dialog{102, "Tarnweld", 0, 0, 320, 211, {}};
    dialog.controls = {
        {1000, 7, 7, 306, 154, true, true, true},
        {1001, 7, 161, 306, 14, false, true, false},
        {1002, 7, 176, 306, 14, false, true, false},
        {1003, 7, 191, 306, 14, false, false, false},
    };
    return dialog;
}

}  // namespace tarnweld::ui
