#include "gdi_keys.h"

#include "keys.h"

namespace gdikeys {

namespace {
constexpr unsigned WmKeyDown = 0x0100, WmKeyUp = 0x0101, WmSysKeyDown = 0x0104, WmSysKeyUp = 0x0105;
constexpr unsigned VkLControl = 0xA2, VkRControl = 0xA3, VkLMenu = 0xA4, VkRMenu = 0xA5;
}  // namespace

ProgramKey TranslateKey(unsigned message, uintptr_t wParam, intptr_t lParam, bool (*held)(unsigned vk)) {
    bool system = message == WmSysKeyDown || message == WmSysKeyUp;
    if (!system && message != WmKeyDown && message != WmKeyUp) return {false, 0, 0, 0, false, false, false, 0};
    bool down = message == WmKeyDown || message == WmSysKeyDown;
    bool repeat = down && (uint32_t(lParam) & (1u << 30)) != 0;
    // VK_MENU and VK_CONTROL stand for either key; only the sided codes
    // tell AltGr (right Alt, with a left Ctrl that Windows adds) from Alt.
    unsigned mods = 0;
    if (held(VkLControl)) mods |= keys::ModLeftCtrl;
    if (held(VkRControl)) mods |= keys::ModRightCtrl;
    if (held(VkLMenu)) mods |= keys::ModLeftAlt;
    if (held(VkRMenu)) mods |= keys::ModRightAlt;
    unsigned vk = unsigned(wParam) & 0xFF;
    keys::KeyMessage m = keys::KeyEventMessage(down, repeat, vk, mods);
    return {true, m.message, vk, m.lParam, system, down, repeat, mods};
}

}  // namespace gdikeys
