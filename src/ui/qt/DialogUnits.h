#pragma once

#include <QRect>

class QFont;

namespace tarnweld::ui {

// Dialog templates measure in quarters of the font's average character width and eighths of its
// height, so a layout keeps its proportions whatever font the desktop uses.
class DialogUnits {
public:
    static DialogUnits Of(const QFont& font);

    int HorizontalBase() const { return horizontalBase; }
    int VerticalBase() const { return verticalBase; }

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    DialogUnits(int horizontal, int vertical);

    int horizontalBase;
    int verticalBase;
};

}  // namespace tarnweld::ui
