// The browser's keys and mouse in the terms of Windows messages: DOM key
// codes, the Alt keys followed one by one, and the cursor that cannot be
// moved by the page across mode switches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/input_map.h"
#include "platform/portable/win_api.h"
#include "platform/web/web_input.h"

using namespace webinput;

namespace {

unsigned VirtualKeyOf(const char* code, uint32_t keyCodePoint) {
    int scan = ScanCode(code);
    return inputmap::VirtualKey(scan, KeyCode(keyCodePoint, scan));
}

}  // namespace

TEST(WebInput, DomCodesGiveVirtualKeys) {
    const struct {
        const char* code;
        uint32_t key;  // KeyboardEvent.key's one character, 0 for named keys
        unsigned vk;
    } cases[] = {
        {"KeyB", 'b', 0x42},
        {"KeyB", 'B', 0x42},
        {"KeyB", 0x0438, 0x42},  // Cyrillic и: the key's US place
        {"KeyQ", 'a', 0x41},     // AZERTY: the layout's letter
        {"KeyZ", 'z', 0x5A},
        {"Digit1", '!', 0x31},
        {"Digit7", '7', 0x37},
        {"Digit0", ')', 0x30},
        {"Numpad1", '1', 0x61},
        {"Numpad0", 0, 0x60},
        {"Space", ' ', 0x20},
        {"Escape", 0, 0x1B},
        {"Enter", 0, 0x0D},
        {"F1", 0, 0x70},
        {"F10", 0, 0x79},
        {"F12", 0, 0x7B},
        {"ArrowUp", 0, 0x26},
        {"AltLeft", 0, 0x12},
        {"AltRight", 0, 0x12},
        {"ControlRight", 0, 0x11},
        {"ShiftLeft", 0, 0x10},
        {"F13", 0, 0},
        {"F0", 0, 0},
        {"Minus", '-', 0},
        {"KeyAB", 0, 0},
        {"Digit", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.code, c.key), c.vk) << c.code << " typing U+" << std::hex << c.key;
}

TEST(WebInput, LeftAltMakesSystemKeysAltGrDoesNot) {
    const struct {
        std::vector<std::pair<const char*, bool>> before;  // codes going down (true) or up
        unsigned message;
        uint32_t lParam;
    } cases[] = {
        {{}, WM_KEYDOWN, 0x00000001},
        {{{"AltLeft", true}}, WM_SYSKEYDOWN, 0x20000001},
        {{{"AltRight", true}}, WM_KEYDOWN, 0x00000001},
        {{{"ControlLeft", true}, {"AltLeft", true}}, WM_KEYDOWN, 0x00000001},
        {{{"AltLeft", true}, {"AltLeft", false}}, WM_KEYDOWN, 0x00000001},
        {{{"AltLeft", true}, {"ShiftLeft", true}}, WM_SYSKEYDOWN, 0x20000001},
    };
    for (const auto& c : cases) {
        unsigned mods = 0;
        for (const auto& [code, down] : c.before) mods = UpdateModifiers(mods, ScanCode(code), down);
        inputmap::KeyMessage m = inputmap::KeyEventMessage(true, false, 'B', mods);
        EXPECT_EQ(m.message, c.message) << c.before.size() << " keys before";
        EXPECT_EQ(uint32_t(m.lParam), c.lParam) << c.before.size() << " keys before";
    }
}

// An 800x600 picture at 1:1 in the middle of a 1000x600 canvas.
constexpr screenmap::PixelRect Middle{100, 0, 800, 600};

TEST(WebInput, MouseReportsPicturePixelsOnceEach) {
    Mouse mouse;
    int x = -1, y = -1;
    ASSERT_TRUE(MouseMoved(mouse, Middle, 800, 600, 200, 100, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    EXPECT_FALSE(MouseMoved(mouse, Middle, 800, 600, 200, 100, &x, &y));
    // In the bar: the nearest edge pixel.
    ASSERT_TRUE(MouseMoved(mouse, Middle, 800, 600, 40, 100, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    // 320x200 stretched over the same place: 2.5 device pixels a column.
    Mouse small;
    ASSERT_TRUE(MouseMoved(small, Middle, 320, 200, 103, 4, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_FALSE(MouseMoved(small, Middle, 320, 200, 104, 5, &x, &y));
}

TEST(WebInput, ModeSwitchKeepsTheCursorOnItsPixel) {
    // The cursor at picture (100, 100) of 800x600; then 640x480 takes the
    // same place, where that screen point shows pixel (80, 80).
    Mouse mouse;
    int x, y;
    ASSERT_TRUE(MouseMoved(mouse, Middle, 800, 600, 200, 100, &x, &y));
    MouseNewPicture(mouse, 640, 480);
    EXPECT_FALSE(MouseMoved(mouse, Middle, 640, 480, 200, 100, &x, &y)) << "moved to " << x << ", " << y;
    ASSERT_TRUE(MouseMoved(mouse, Middle, 640, 480, 201, 100, &x, &y));
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 100);
    // Clamped to the picture's edge.
    ASSERT_TRUE(MouseMoved(mouse, Middle, 640, 480, 900, 700, &x, &y));
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
}

TEST(WebInput, SmallerModeClampsTheCursorAsWindowsDoes) {
    // At (600, 500) of 800x600 the cursor lies outside 320x200: it moves to
    // the corner, which the program sees as a jump at the next motion.
    Mouse mouse;
    int x, y;
    ASSERT_TRUE(MouseMoved(mouse, Middle, 800, 600, 700, 500, &x, &y));
    EXPECT_EQ(x, 600);
    MouseNewPicture(mouse, 320, 200);
    ASSERT_TRUE(MouseMoved(mouse, Middle, 320, 200, 700, 500, &x, &y));
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 199);
}

TEST(WebInput, NoAnchorBeforeTheFirstMotion) {
    Mouse mouse;
    MouseNewPicture(mouse, 320, 200);
    int x, y;
    ASSERT_TRUE(MouseMoved(mouse, Middle, 320, 200, 103, 4, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}
