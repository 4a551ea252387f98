#pragma once

#include <string_view>

#include "ui/CellLayout.h"

namespace tarnweld::ui {

enum class CellStyle { Normal, Bold, Reverse };
enum class CellMark { Track, Thumb };  // the parts of a scroll bar

struct CellPoint {
    int row = 0;
    int col = 0;
};

// A grid of character cells to draw on; nothing drawn past its edges shows.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    // Text that CellLine made, from this cell on.
    virtual void Put(int row, int col, std::wstring_view text, CellStyle style) = 0;
    virtual void Put(int row, int col, CellMark mark) = 0;
    // Lines and corners on the outer cells of the rectangle.
    virtual void Frame(const CellRect& rect) = 0;
};

}  // namespace tarnweld::ui
