#include "ui/qt/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace tarnweld::ui {

namespace {

constexpr int kHorizontalDivisor = 4;
constexpr int kVerticalDivisor = 8;

// Rounds to the nearest pixel, halves away from zero, as dialog-unit mapping traditionally does.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

}  // namespace

DialogUnits::DialogUnits(int horizontal, int vertical)
    : horizontalBase(horizontal), verticalBase(vertical) {}

DialogUnits DialogUnits::Of(const QFont& font) {
    // The average over the letters, not the font's own figure: the letters are what fills a pane.
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(font);
    const int letterCount = static_cast<int>(kLetters.size());
    const int average = (metrics.horizontalAdvance(kLetters) + letterCount / 2) / letterCount;
    return DialogUnits(average, metrics.height());
}

int DialogUnits::X(int units) const {
    return Scale(units, horizontalBase, kHorizontalDivisor);
}

int DialogUnits::Y(int units) const {
    return Scale(units, verticalBase, kVerticalDivisor);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

}  // namespace tarnweld::ui
