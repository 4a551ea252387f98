#include "ui/win32/PaneTabStops.h"

#include <span>
#include <string_view>

#include <windows.h>

namespace tarnweld::ui {

namespace {

// The widest cell of each column that a tab follows, as common names make it: a time of day,
// a computer name of Windows' own 15 characters, a long program name of Windows with a
// six-digit process id, and a run time of three-digit hours.
constexpr std::wstring_view kLogCells[] = {L"00:00:00", L"DESKTOP-1A2B3C4",
                                           L"SearchProtocolHost.exe (123456)", L"000:00:00"};
constexpr int kLogGap = 2;  // average characters
// The first half of the CPU and memory line of a machine with many processors.
constexpr std::wstring_view kStatusCells[] = {L"CPU : 128x0000 MHz"};
constexpr int kStatusGap = 4;

class DeviceContext {
public:
    explicit DeviceContext(HWND control) : window(control), context(GetDC(control)) {}
    ~DeviceContext() { ReleaseDC(window, context); }
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    HDC Get() const { return context; }

private:
    HWND window;
    HDC context;
};

// A rich edit may not tell its font; the dialog gave it its own.
HFONT FontOf(HWND control) {
    if (const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0))) {
        return font;
    }
    return reinterpret_cast<HFONT>(SendMessageW(GetParent(control), WM_GETFONT, 0, 0));
}

long Width(HDC context, std::wstring_view text) {
    SIZE size{};
    GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

std::vector<long> PaneTabStops(HWND control, const ControlTemplate& pane) {
    const std::span<const std::wstring_view> cells =
        pane.multiline ? std::span<const std::wstring_view>(kLogCells) : kStatusCells;
    const DeviceContext context(control);
    const HGDIOBJ previous = SelectObject(context.Get(), FontOf(control));
    TEXTMETRICW metrics{};
    GetTextMetricsW(context.Get(), &metrics);
    const long gap = metrics.tmAveCharWidth * (pane.multiline ? kLogGap : kStatusGap);
    const long pixelsPerInch = GetDeviceCaps(context.Get(), LOGPIXELSX);
    std::vector<long> stops;
    long position = 0;
    for (const std::wstring_view cell : cells) {
        position += Width(context.Get(), cell) + gap;
        stops.push_back(MulDiv(position, 1440, pixelsPerInch));
    }
    SelectObject(context.Get(), previous);
    return stops;
}

}  // namespace tarnweld::ui
