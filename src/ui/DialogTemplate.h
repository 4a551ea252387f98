#pragma once

#include <string>
#include <vector>

namespace tarnweld::ui {

// Positions and sizes are in dialog units; each backend maps them to its own measure.
struct ControlTemplate {
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool multiline = false;
    bool readOnly = false;
    bool verticalScroll = false;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<ControlTemplate> controls;  // in tab order
};

}  // namespace tarnweld::ui
