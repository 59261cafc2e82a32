// velkaro.scr's keys: a real key message, with the keys Windows says are
// held, becomes the program's key message. Windows reports VK_MENU and
// VK_CONTROL held for either key; AltGr is right Alt with a left Ctrl that
// Windows adds, and on a layout without AltGr right Alt comes alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "platform/gdi/gdi_keys.h"

namespace {

constexpr unsigned KeyDown = 0x100, KeyUp = 0x101, SysKeyDown = 0x104, SysKeyUp = 0x105, Char = 0x102;
constexpr unsigned LCtrl = 0xA2, RCtrl = 0xA3, LAlt = 0xA4, RAlt = 0xA5;

unsigned HeldKeys[4];
int HeldCount = 0;

bool Held(unsigned vk) {
    for (int i = 0; i < HeldCount; ++i) {
        unsigned k = HeldKeys[i];
        if (k == vk) return true;
        if (vk == 0x12 && (k == LAlt || k == RAlt)) return true;    // VK_MENU
        if (vk == 0x11 && (k == LCtrl || k == RCtrl)) return true;  // VK_CONTROL
    }
    return false;
}

struct KeyCase {
    const char* what;
    unsigned message;
    unsigned vk;
    uint32_t lParam;
    std::initializer_list<unsigned> held;
    unsigned wantMessage;
    uint32_t wantLParam;
    bool wantSystem;
};

TEST(GdiKeys, AltGrIsNoAlt) {
    const KeyCase cases[] = {
        {"B", KeyDown, 'B', 0x00300001, {}, KeyDown, 0x00000001, false},
        {"B released", KeyUp, 'B', 0xC0300001, {}, KeyUp, 0xC0000001, false},
        {"B repeated", KeyDown, 'B', 0x40300001, {}, KeyDown, 0x40000001, false},
        {"left Alt+B", SysKeyDown, 'B', 0x20300001, {LAlt}, SysKeyDown, 0x20000001, true},
        {"left Alt+B released", SysKeyUp, 'B', 0xE0300001, {LAlt}, SysKeyUp, 0xE0000001, true},
        {"F10", SysKeyDown, 0x79, 0x00440001, {}, SysKeyDown, 0x00000001, true},
        // AltGr on a German or Polish layout: Windows itself sends a plain key.
        {"AltGr+B", KeyDown, 'B', 0x20300001, {LCtrl, RAlt}, KeyDown, 0x00000001, false},
        {"AltGr+7", KeyDown, '7', 0x20080001, {LCtrl, RAlt}, KeyDown, 0x00000001, false},
        // Right Alt on a layout without AltGr: Windows says system key, the
        // program gets an ordinary one, and the system still sees its own.
        {"right Alt+7", SysKeyDown, '7', 0x20080001, {RAlt}, KeyDown, 0x00000001, true},
        {"right Alt+7 released", SysKeyUp, '7', 0xE0080001, {RAlt}, KeyUp, 0xC0000001, true},
        // Right Alt itself going down (extended key).
        {"right Alt", SysKeyDown, 0x12, 0x21380001, {RAlt}, KeyDown, 0x00000001, true},
        {"left Alt", SysKeyDown, 0x12, 0x20380001, {LAlt}, SysKeyDown, 0x20000001, true},
        // Ctrl with left Alt is how Windows types AltGr, too.
        {"Ctrl+left Alt+B", KeyDown, 'B', 0x20300001, {LCtrl, LAlt}, KeyDown, 0x00000001, false},
        {"right Ctrl+left Alt+B", KeyDown, 'B', 0x20300001, {RCtrl, LAlt}, KeyDown, 0x00000001, false},
    };
    for (const KeyCase& c : cases) {
        HeldCount = 0;
        for (unsigned k : c.held) HeldKeys[HeldCount++] = k;
        gdikeys::ProgramKey key = gdikeys::TranslateKey(c.message, c.vk, intptr_t(c.lParam), Held);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(key.post);
        EXPECT_EQ(key.message, c.wantMessage);
        EXPECT_EQ(key.virtualKey, c.vk);
        EXPECT_EQ(uint32_t(key.lParam), c.wantLParam);
        EXPECT_EQ(key.system, c.wantSystem);
    }
}

TEST(GdiKeys, OnlyKeyMessagesGoToTheProgram) {
    HeldCount = 0;
    for (unsigned message : {Char, 0x0106u /* WM_SYSCHAR */, 0x0200u /* WM_MOUSEMOVE */})
        EXPECT_FALSE(gdikeys::TranslateKey(message, 'b', 1, Held).post) << std::hex << message;
}

}  // namespace
