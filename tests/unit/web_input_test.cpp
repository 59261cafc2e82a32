// The browser's keys and mouse in the terms of Windows messages: DOM key
// codes, the Alt keys followed one by one, and the cursor that cannot be
// moved by the page across mode switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/common/keys.h"
#include "platform/common/modes.h"
#include "platform/common/pointer.h"
#include "platform/common/scaler.h"
#include "platform/portable/win_api.h"
#include "platform/web/web_input.h"

using namespace webinput;

namespace {

unsigned VirtualKeyOf(const char* code, uint32_t keyCodePoint) {
    Page page;
    unsigned vk = 0;
    keys::KeyMessage m;
    KeyEvent(page, true, false, keyCodePoint, code, &vk, &m);
    return vk;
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

// Key events in order, each a DOM code going down or up, or the page's
// focus or visibility changing; the last key's message is checked.
struct Step {
    enum What { Down, Up, Blur, Focus, Hide, Show } what;
    const char* code = nullptr;
};

TEST(WebInput, ModifiersFollowKeysAndFocus) {
    using S = Step;
    const struct {
        const char* name;
        std::vector<Step> before;
        unsigned message;
        uint32_t lParam;
        bool active;
    } cases[] = {
        {"plain", {}, WM_KEYDOWN, 0x00000001, true},
        {"left Alt held", {{S::Down, "AltLeft"}}, WM_SYSKEYDOWN, 0x20000001, true},
        {"AltGr held", {{S::Down, "AltRight"}}, WM_KEYDOWN, 0x00000001, true},
        {"Ctrl and Alt (AltGr)", {{S::Down, "ControlLeft"}, {S::Down, "AltLeft"}}, WM_KEYDOWN, 0x00000001, true},
        {"Alt let go", {{S::Down, "AltLeft"}, {S::Up, "AltLeft"}}, WM_KEYDOWN, 0x00000001, true},
        {"Alt and Shift", {{S::Down, "AltLeft"}, {S::Down, "ShiftLeft"}}, WM_SYSKEYDOWN, 0x20000001, true},
        // Alt let go in another window never comes up here.
        {"Alt held, focus lost and back", {{S::Down, "AltLeft"}, {S::Blur}, {S::Focus}}, WM_KEYDOWN, 0x00000001, true},
        {"Alt held, page hidden and shown", {{S::Down, "AltLeft"}, {S::Hide}, {S::Show}}, WM_KEYDOWN, 0x00000001, true},
        {"Ctrl held, focus lost (Ctrl+Alt stays no AltGr)",
         {{S::Down, "ControlLeft"}, {S::Blur}, {S::Focus}, {S::Down, "AltLeft"}},
         WM_SYSKEYDOWN,
         0x20000001,
         true},
        {"Alt pressed again after the focus came back",
         {{S::Blur}, {S::Focus}, {S::Down, "AltLeft"}},
         WM_SYSKEYDOWN,
         0x20000001,
         true},
        {"focus back, page still hidden", {{S::Hide}, {S::Blur}, {S::Focus}}, WM_KEYDOWN, 0x00000001, false},
        {"no focus", {{S::Blur}}, WM_KEYDOWN, 0x00000001, false},
        {"shown, focus still elsewhere", {{S::Blur}, {S::Hide}, {S::Show}}, WM_KEYDOWN, 0x00000001, false},
    };
    for (const auto& c : cases) {
        Page page;
        bool active = true;
        unsigned vk;
        keys::KeyMessage m;
        for (const Step& step : c.before) {
            switch (step.what) {
            case S::Down:
            case S::Up: KeyEvent(page, step.what == S::Down, false, 0, step.code, &vk, &m); break;
            case S::Blur: active = FocusChanged(page, false); break;
            case S::Focus: active = FocusChanged(page, true); break;
            case S::Hide: active = VisibilityChanged(page, false); break;
            case S::Show: active = VisibilityChanged(page, true); break;
            }
        }
        ASSERT_TRUE(KeyEvent(page, true, false, 'b', "KeyB", &vk, &m)) << c.name;
        EXPECT_EQ(vk, 0x42u) << c.name;
        EXPECT_EQ(m.message, c.message) << c.name;
        EXPECT_EQ(uint32_t(m.lParam), c.lParam) << c.name;
        EXPECT_EQ(active, c.active) << c.name;
    }
}

TEST(WebInput, DomButtonsBecomeMouseKeyFlags) {
    // DOM: left 1, right 2, middle 4; MK_LBUTTON 1, MK_RBUTTON 2, MK_MBUTTON 0x10.
    const struct {
        uint32_t dom;
        uintptr_t flags;
    } cases[] = {{0, 0}, {1, 0x01}, {2, 0x02}, {4, 0x10}, {7, 0x13}};
    for (const auto& c : cases)
        EXPECT_EQ(keys::MouseKeyFlags(Buttons(c.dom), false, false), c.flags) << "DOM buttons " << c.dom;
}

// --- the pointer ---------------------------------------------------------

// A picture shown on a canvas, the way the page lays it out: a browser
// window of cssWidth x cssHeight at a device-pixel ratio.
struct Screen {
    const char* name;
    int cssWidth, cssHeight;
    double ratio;
    int mode;  // index into modes::Offered
};

pointer::Mapping MappingOf(const Screen& s) {
    int canvasWidth = int(s.cssWidth * s.ratio + 0.5), canvasHeight = int(s.cssHeight * s.ratio + 0.5);
    int width = modes::Offered[s.mode].width, height = modes::Offered[s.mode].height;
    return {scaler::PictureRect(width, height, canvasWidth, canvasHeight), width, height, s.ratio};
}

// The pointer's track and the page's view, as the layer and the web back
// end keep them.
struct Followed {
    pointer::Track track;
    View view;
};

// Moves the pointer to CSS pixel (cssX, cssY); posts are counted.
struct Driver {
    Followed pointer;
    pointer::Mapping mapping;
    int view = 0;
    int x = -1, y = -1;  // the position last posted
    int posts = 0;
    bool To(double cssX, double cssY) {
        double px = cssX * mapping.unit, py = cssY * mapping.unit;
        // As the web back end hands it to the layer, which keeps the track.
        if (NewView(pointer.view, view)) pointer::NewPicture(pointer.track, mapping, {true, px, py}, false, 0);
        pointer::Seen seen = pointer::Motion(pointer.track, mapping, px, py, 0);
        if (!seen.moved) return false;
        x = seen.x;
        y = seen.y;
        ++posts;
        return true;
    }
};

const Screen Screens[] = {
    {"1024x768 in a 1200x700 window", 1200, 700, 1, 6},
    {"1024x768 in 1280x720 at 150 %", 1280 * 2 / 3, 720 * 2 / 3, 1.5, 6},
    {"800x600 in 1920x1080 at 125 %", 1536, 864, 1.25, 5},
    {"800x600 in a 1024x600 window at 125 %", 1024, 600, 1.25, 5},
    {"640x480 in a phone's 390x844 at 3", 390, 844, 3, 4},
    {"320x200 on 1366x768", 1366, 768, 1, 0},
    {"400x300 on 3840x2160 at 2", 1920, 1080, 2, 2},
    {"800x600 in a 150x110 window", 150, 110, 1, 5},
};

TEST(WebInput, OneCssPixelStepsNeverJumpAndTwoPixelMovesDo) {
    for (const Screen& s : Screens) {
        Driver d{{}, MappingOf(s)};
        const pointer::Mapping& v = d.mapping;
        // Across the whole window, along each axis, one CSS pixel at a time.
        for (int axis = 0; axis < 2; ++axis) {
            int extent = axis == 0 ? s.cssWidth : s.cssHeight;
            double other = (axis == 0 ? s.cssHeight : s.cssWidth) / 3.0;
            d.pointer = {};
            d.To(axis == 0 ? 0 : other, axis == 0 ? other : 0);
            int worst = 0;
            for (int c = 1; c < extent; ++c) {
                int lx = d.x, ly = d.y;
                d.To(axis == 0 ? c : other, axis == 0 ? other : c);
                int moved = std::max(std::abs(d.x - lx), std::abs(d.y - ly));
                worst = std::max(worst, moved);
            }
            EXPECT_LE(worst, 1) << s.name << (axis ? ", down" : ", across");
            // No step over the picture is lost: it is crossed to its far
            // edge, or by one pixel a step where it has more pixels than
            // the window has CSS pixels.
            int size = axis == 0 ? v.width : v.height;
            int cssPixels = int((axis == 0 ? v.place.w : v.place.h) / s.ratio);
            EXPECT_GE(axis == 0 ? d.x : d.y, std::min(size - 1, cssPixels - 1))
                << s.name << (axis ? ", down" : ", across");
        }
        // A move covering two picture pixels of the screen, from the middle,
        // each way along each axis.
        for (int dir : {1, -1}) {
            for (int axis = 0; axis < 2; ++axis) {
                double twoPixels = axis == 0 ? 2.0 * v.place.w / v.width / s.ratio  // CSS pixels
                                             : 2.0 * v.place.h / v.height / s.ratio;
                double jump = std::max(std::ceil(twoPixels), 2.0);
                d.pointer = {};
                double cx = s.cssWidth / 2.0, cy = s.cssHeight / 2.0;
                d.To(cx, cy);
                int lx = d.x, ly = d.y;
                d.To(cx + (axis == 0 ? dir * jump : 0), cy + (axis == 1 ? dir * jump : 0));
                int moved = axis == 0 ? (d.x - lx) * dir : (d.y - ly) * dir;
                EXPECT_GE(moved, 2) << s.name << ": a jump of " << jump << " CSS pixels, axis " << axis << " way "
                                    << dir;
            }
        }
    }
}

TEST(WebInput, AJumpAfterManySmallStepsStillEndsIt) {
    // Shown smaller than its mode, small steps lag behind the pointer; a
    // jump back towards where the program saw it last must still jump.
    for (const Screen& s : Screens) {
        Driver d{{}, MappingOf(s)};
        double y = s.cssHeight / 2.0;
        d.To(0, y);
        for (int c = 1; c < s.cssWidth / 2; ++c) d.To(c, y);
        int lx = d.x;
        double twoPixels = 2.0 * d.mapping.place.w / d.mapping.width / s.ratio;
        d.To(s.cssWidth / 2 - 1 - std::max(std::ceil(twoPixels), 2.0), y);
        EXPECT_LE(d.x, lx - 2) << s.name;
    }
}

// An 800x600 canvas at 1:1, the picture filling it.
pointer::Mapping Full(int width, int height) {
    return {scaler::PictureRect(width, height, 800, 600), width, height, 1};
}

TEST(WebInput, ANewPictureKeepsTheCursorOnItsPixel) {
    // At (100, 100) of 800x600, then 640x480 on the same canvas: a step
    // right moves on from (100, 100), not from the pixel that screen point
    // shows in the new picture (80, 80).
    Driver d{{}, Full(800, 600)};
    d.To(100, 100);
    ASSERT_EQ(d.x, 100);
    d.mapping = Full(640, 480);
    pointer::NewPicture(d.pointer.track, d.mapping, {}, false, 0);
    d.To(101, 100);
    EXPECT_EQ(d.x, 101);
    EXPECT_EQ(d.y, 100);
    // Steps go on from there at the new scale: 1.25 screen pixels a column.
    for (int i = 0; i < 10; ++i) d.To(102 + i, 100);
    EXPECT_EQ(d.x, 109);
}

TEST(WebInput, ASmallerModeClampsTheCursorAndLosesNoMoveBack) {
    // At (700, 500) of 800x600, then 320x200 (stretched over the same
    // canvas): the cursor stands on (319, 199); pushed further right it
    // stays there, and one step back is seen at once.
    Driver d{{}, Full(800, 600)};
    d.To(700, 500);
    d.mapping = Full(320, 200);
    pointer::NewPicture(d.pointer.track, d.mapping, {}, false, 0);
    // The program saw (700, 500) last; as on Windows, where the cursor is
    // clamped into the smaller screen, its next move is a jump.
    for (int i = 1; i <= 40; ++i) d.To(700 + i, 500);
    EXPECT_EQ(d.posts, 1) << "no move invented while pushed against the edge (at " << d.x << ")";
    for (int i = 1; i <= 3; ++i) d.To(740 - i, 500);
    EXPECT_EQ(d.posts, 2);
    EXPECT_EQ(d.x, 318);
    EXPECT_EQ(d.y, 199);
}

TEST(WebInput, ALayoutChangeBetweenTwoStepsIsNoJump) {
    // Entering full screen: the canvas grows from 1280x633 to 1280x720 CSS
    // pixels and the viewport's origin moves up by the toolbar's 87 pixels,
    // so the still pointer's coordinates grow by 87.
    const struct {
        const char* name;
        double ratio;
        int beforeW, beforeH, afterW, afterH;
        double shiftX, shiftY;  // CSS pixels
    } cases[] = {
        {"full screen at 1", 1, 1280, 633, 1280, 720, 0, 87},
        {"full screen at 1.25", 1.25, 1024, 506, 1024, 576, 0, 70},
        {"window narrowed", 1, 1280, 720, 1000, 720, 0, 0},
        {"ratio 1 to 1.5 (zoom)", 1, 1200, 700, 800, 467, -400, -233},
    };
    for (const auto& c : cases) {
        Driver d{{}, MappingOf({c.name, c.beforeW, c.beforeH, c.ratio, 6})};
        d.To(500, 300);
        d.To(501, 300);
        int lx = d.x, ly = d.y;
        d.mapping = MappingOf({c.name, c.afterW, c.afterH, c.ratio, 6});
        pointer::NewPicture(d.pointer.track, d.mapping, {}, false, 0);
        ++d.view;
        d.To(501 + c.shiftX, 300 + c.shiftY);  // the pointer has not moved
        EXPECT_EQ(d.x, lx) << c.name;
        EXPECT_EQ(d.y, ly) << c.name;
        d.To(502 + c.shiftX, 300 + c.shiftY);
        EXPECT_LE(std::abs(d.x - lx), 1) << c.name;
        EXPECT_LE(std::abs(d.y - ly), 1) << c.name;
        d.To(540 + c.shiftX, 300 + c.shiftY);
        EXPECT_GE(d.x - lx, 2) << c.name << ": a jump after the change";
    }
}

TEST(WebInput, ATapIsAJump) {
    // 800x600 filling an 800x600 canvas at 1:1; the second move of a tap
    // goes three pixels (two pixels' worth and one unit) towards the middle.
    const struct {
        const char* name;
        bool moved;
        int mx, my;  // the mouse before (when moved)
        int tx, ty;  // the tap
        std::vector<std::pair<int, int>> posts;
    } cases[] = {
        {"first input", false, 0, 0, 100, 100, {{100, 100}, {103, 100}}},
        {"first input, right half", false, 0, 0, 700, 100, {{700, 100}, {697, 100}}},
        {"where the mouse is", true, 300, 200, 300, 200, {{303, 200}}},
        {"one pixel away", true, 300, 200, 301, 201, {{301, 201}, {304, 201}}},
        {"far away", true, 300, 200, 50, 500, {{50, 500}}},
    };
    for (const auto& c : cases) {
        Driver d{{}, Full(800, 600)};
        if (c.moved) d.To(c.mx, c.my);
        pointer::Seen moves[2];
        int n = pointer::Tap(d.pointer.track, d.mapping, c.tx, c.ty, 0, moves);
        ASSERT_EQ(n, int(c.posts.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(moves[i].x, c.posts[i].first) << c.name << " post " << i;
            EXPECT_EQ(moves[i].y, c.posts[i].second) << c.name << " post " << i;
        }
        EXPECT_TRUE(moves[n - 1].jump) << c.name << ": ends it";
    }
}
