#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/CellLayout.h"
#include "ui/ModelPane.h"
#include "ui/terminal/Canvas.h"
#include "ui/terminal/CellColumns.h"
#include "ui/terminal/Key.h"

namespace tarnweld::ui {

// One pane in character cells. Read-only panes scroll with the arrow and page keys (Left and
// Right sideways); an editable one takes printable keys and edits its one line at a cursor.
// The tab-separated cells of a multi-line pane's lines stand in columns as wide as the widest
// cell seen in each; other panes' tabs go to every eighth column.
class TerminalPane : public ModelPane {
public:
    explicit TerminalPane(const ControlTemplate& controlTemplate);

    const CellRect& Cells() const { return cells; }
    bool Editable() const { return !ReadOnly(); }

    void SetText(std::string_view newText) override;
    void AppendText(std::string_view added) override;

    void HandleKey(const Key& key);
    // Draws the text; a pane with more lines than rows also gets a scroll bar just right of it.
    void Draw(Canvas& canvas) const;
    // Where the cursor of an editable pane shows.
    CellPoint Cursor() const;

private:
    void Edit(const Key& key);
    void Scroll(const Key& key);
    void Insert(char32_t character);
    void KeepCursorInView();
    std::string VisibleLine(int line) const;
    int WidestVisibleLine() const;
    void DrawScrollBar(Canvas& canvas) const;

    CellRect cells;
    std::size_t cursor = 0;  // byte index in the text of an editable pane
    int firstColumn = 0;     // horizontal scroll
    CellColumns columns;     // of a multi-line pane, as the log's lines line up
};

}  // namespace tarnweld::ui
