/*
 * Checks the dialog and the icon group in the test's own executable by walking their raw bytes. A
 * reader holds one position that moves forward with what is read, so the calls must follow the
 * binary layout exactly, and a field of no interest is still read to step over it. The dialog's
 * position, size and controls are compared with the template built in code, which keeps the two
 * descriptions of the window alike; the icon images are compared with fixed values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/WatchDlgTemplate.h"

#include <windows.h>

#include <richedit.h>

namespace tarnweld {
namespace {

// Reads a compiled extended dialog template field by field.
class TemplateReader {
public:
    explicit TemplateReader(const unsigned char* start) : at(start) {}

    // Copying the bytes allows a field at an address not aligned for its type. The reader knows no
    // end of the data, so callers ask only for fields the layout has.
    template <typename Value>
    Value Read() {
        Value value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::wstring ReadText() {
        std::wstring text;
        for (wchar_t c = Read<wchar_t>(); c != L'\0'; c = Read<wchar_t>()) {
            text += c;
        }
        return text;
    }
    // A name or, after 0xFFFF, a number.
    std::wstring ReadNameOrNumber() {
        // A lone zero word falls through to ReadText and gives an empty text, while the words
        // 0xFFFF and 0x0080 give "#128".
        if (Peek() == 0xFFFF) {
            Read<std::uint16_t>();
            return L"#" + std::to_wstring(Read<std::uint16_t>());
        }
        return ReadText();
    }
    void AlignTo(std::uintptr_t bytes, const unsigned char* base) {
        // Counted from the start of the resource, not from address zero: at offset 70 with bytes =
        // 4, two bytes are skipped to reach 72; at 72 none are.
        while ((static_cast<std::uintptr_t>(at - base)) % bytes != 0) {
            ++at;
        }
    }

private:
    std::uint16_t Peek() const {
        std::uint16_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    const unsigned char* at;
};

constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

TEST(DialogResourceTest, Dialog102IsTheMainWindowsTemplate) {
    // A null module means the executable of this process, so the resource has to be linked into
    // the test program.
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(5));
    ASSERT_NE(found, nullptr);
    const auto* base =
        static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
    TemplateReader reader(base);
    EXPECT_EQ(reader.Read<std::uint16_t>(), 1);       // version
    EXPECT_EQ(reader.Read<std::uint16_t>(), 0xFFFF);  // extended
    reader.Read<DWORD>();                             // help id
    EXPECT_EQ(reader.Read<DWORD>(), DWORD{WS_EX_APPWINDOW});
    EXPECT_EQ(reader.Read<DWORD>(),
              DWORD{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT});
    const ui::DialogTemplate expected = WatchDlgTemplate();
    const auto items = reader.Read<std::uint16_t>();
    // A mismatch ends the test here, because the loop below reads one item for each expected
    // control and with fewer items would run past the last.
    ASSERT_EQ(items, expected.controls.size());
    EXPECT_EQ(reader.Read<std::int16_t>(), expected.x);
    EXPECT_EQ(reader.Read<std::int16_t>(), expected.y);
    EXPECT_EQ(reader.Read<std::int16_t>(), expected.width);
    EXPECT_EQ(reader.Read<std::int16_t>(), expected.height);
    EXPECT_EQ(reader.ReadNameOrNumber(), L"");  // no menu
    EXPECT_EQ(reader.ReadNameOrNumber(), L"");  // the dialog class
    EXPECT_EQ(reader.ReadText(), L"Tarnweld");
    // The font fields, from here to the typeface name, are present only because the style holds
    // DS_SETFONT.
    EXPECT_EQ(reader.Read<std::uint16_t>(), 8);  // points
    EXPECT_EQ(reader.Read<std::uint16_t>(), 0);  // weight
    EXPECT_EQ(reader.Read<std::uint8_t>(), 0);   // italic
    EXPECT_EQ(reader.Read<std::uint8_t>(), 1);   // character set
    EXPECT_EQ(reader.ReadText(), L"MS Sans Serif");

    for (const ui::ControlTemplate& control : expected.controls) {
        SCOPED_TRACE(control.id);
        // Items start on 4-byte boundaries, but the texts and 16-bit fields before them can end
        // halfway between two.
        reader.AlignTo(4, base);
        reader.Read<DWORD>();                       // help id
        EXPECT_EQ(reader.Read<DWORD>(), DWORD{0});  // extended style
        const DWORD style = reader.Read<DWORD>();
        // The comparison is exact, so a style bit too many fails just as a missing one does.
        EXPECT_EQ(style, kPaneStyle |
                             (control.multiline ? DWORD{ES_MULTILINE | ES_AUTOVSCROLL} : 0) |
                             (control.readOnly ? DWORD{ES_READONLY} : 0) |
                             (control.verticalScroll ? DWORD{WS_VSCROLL} : 0));
        EXPECT_EQ(reader.Read<std::int16_t>(), control.x);
        EXPECT_EQ(reader.Read<std::int16_t>(), control.y);
        EXPECT_EQ(reader.Read<std::int16_t>(), control.width);
        EXPECT_EQ(reader.Read<std::int16_t>(), control.height);
        EXPECT_EQ(reader.Read<DWORD>(), static_cast<DWORD>(control.id));
        EXPECT_EQ(reader.ReadNameOrNumber(), L"RICHEDIT");
        EXPECT_EQ(reader.ReadNameOrNumber(), L"");  // no initial text
        reader.Read<std::uint16_t>();               // no creation data
    }
}

// The icon group's directory: a count, then 14 bytes an image (width, height, colours, reserved,
// planes, bits per pixel, size, id).
TEST(DialogResourceTest, Icon128HoldsSixteenAndThirtyTwoPixelImagesOfEightBits) {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14));
    ASSERT_NE(found, nullptr);
    const auto* base =
        static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
    TemplateReader reader(base);
    reader.Read<std::uint16_t>();
    EXPECT_EQ(reader.Read<std::uint16_t>(), 1);  // icons
    const auto count = reader.Read<std::uint16_t>();
    std::vector<std::pair<int, int>> images;  // size, bits per pixel
    for (int image = 0; image < count; ++image) {
        const int width = reader.Read<std::uint8_t>();
        reader.Read<std::uint8_t>();
        // Colours and reserved, one byte each, are stepped over in a single 16-bit read; the next
        // read skips the planes.
        reader.Read<std::uint16_t>();
        reader.Read<std::uint16_t>();
        images.emplace_back(width, reader.Read<std::uint16_t>());
        reader.Read<DWORD>();
        reader.Read<std::uint16_t>();
    }
    // The vectors compare in order, so the 16-pixel image has to come first in the group, and a
    // further image fails the test.
    EXPECT_EQ(images, (std::vector<std::pair<int, int>>{{16, 8}, {32, 8}}));
}

}  // namespace
}  // namespace tarnweld
