#include "ui/qt/ColumnStops.h"

#include <QFontMetrics>
#include <QStringView>
#include <cstddef>

namespace tarnweld::ui {

bool ColumnStops::Fit(QStringView line, const QFontMetrics& metrics) {
    bool moved = false;
    std::size_t column = 0;
    // Only cells followed by a tab need a stop; the last cell runs to the end of the line.
    for (qsizetype start = 0, tab = line.indexOf(u'\t'); tab >= 0;
         start = tab + 1, tab = line.indexOf(u'\t', start), ++column) {
        const int width = metrics.horizontalAdvance(line.sliced(start, tab - start).toString());
        if (column == widths.size()) {
            widths.push_back(0);
        }
        if (width > widths[column]) {
            widths[column] = width;
            moved = true;
        }
    }
    return moved;
}

QList<QTextOption::Tab> ColumnStops::Tabs() const {
    QList<QTextOption::Tab> tabs;
    qreal position = 0;
    for (const int width : widths) {
        position += width + gap;
        tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
    }
    return tabs;
}

}  // namespace tarnweld::ui
