/*
 * Describes the main window as data: one dialog with four panes stacked from top to bottom, whose
 * ids CWatchDlg::DoDataExchange uses to attach its control members.
 */
#pragma once

#include "ui/DialogTemplate.h"

namespace tarnweld {

inline constexpr int kIdLogPane = 1000;
inline constexpr int kIdCpuMemoryPane = 1001;
inline constexpr int kIdDrivePane = 1002;
inline constexpr int kIdSpinnerPane = 1003;

// Dialog 102: the log, the two status lines and the spinner, in tab order.
inline ui::DialogTemplate WatchDlgTemplate() {
    // The panes meet without overlapping: the log covers y 7 to 161, where the first status line
    // starts, and the rows below follow 15 apart at a height of 14. A change to one height means
    // moving the panes under it.
    return {
        .id = 102,
        .caption = "Tarnweld",
        .x = 0,
        .y = 0,
        .width = 320,
        .height = 211,
        .controls =
            {
                {.id = kIdLogPane,
                 .x = 7,
                 .y = 7,
                 .width = 306,
                 .height = 154,
                 .multiline = true,
                 .readOnly = true,
                 .verticalScroll = true},
                {.id = kIdCpuMemoryPane,
                 .x = 7,
                 .y = 161,
                 .width = 306,
                 .height = 14,
                 .readOnly = true},
                {.id = kIdDrivePane,
                 .x = 7,
                 .y = 176,
                 .width = 306,
                 .height = 14,
                 .readOnly = true},
                {.id = kIdSpinnerPane, .x = 7, .y = 191, .width = 306, .height = 14},
            },
    };
}

}  // namespace tarnweld
