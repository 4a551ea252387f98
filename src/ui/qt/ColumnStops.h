#pragma once

#include <QList>
#include <QTextOption>
#include <vector>

class QFontMetrics;
class QStringView;

namespace tarnweld::ui {

// Tab stops that put the tab-separated columns of every line under one another: each column is
// as wide as the widest cell seen in it, plus a gap. Columns only widen, so lines already shown
// never lose their alignment.
class ColumnStops {
public:
    explicit ColumnStops(int columnGap) : gap(columnGap) {}

    // Widens the columns to hold the cells of this line; true when a stop moved.
    bool Fit(QStringView line, const QFontMetrics& metrics);
    QList<QTextOption::Tab> Tabs() const;

private:
    int gap;
    std::vector<int> widths;
};

}  // namespace tarnweld::ui
