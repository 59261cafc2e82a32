/*
 * Turns browser keyboard, mouse, focus and visibility events into the program's key codes, button
 * bits and window messages. KeyOfCode maps a KeyboardEvent.code string to a keys::Key. It tries
 * the numbered families first (letters, digits, numpad digits, F1 to F12) and then the NamedKeys
 * table. KeyEvent passes that key through the Page's modifier bits before asking for a virtual key
 * and message. The focus and visibility handlers share the same Page and clear its modifiers on
 * any loss. NewView compares the page's view count with the last one seen.
 */
#include "web_input.h"

#include <cstring>

namespace webinput {

namespace {

struct NamedKey {
    const char* code;
    keys::Key key;
};

// Keys named outside the runs KeyOfCode counts itself.
constexpr NamedKey NamedKeys[] = {
    {"Enter", keys::Key::Return},
    {"Escape", keys::Key::Escape},
    {"Backspace", keys::Key::Backspace},
    {"Tab", keys::Key::Tab},
    {"Space", keys::Key::Space},
    {"ArrowRight", keys::Key::Right},
    {"ArrowLeft", keys::Key::Left},
    {"ArrowDown", keys::Key::Down},
    {"ArrowUp", keys::Key::Up},
    {"ControlLeft", keys::Key::LeftCtrl},
    {"ShiftLeft", keys::Key::LeftShift},
    {"AltLeft", keys::Key::LeftAlt},
    {"ControlRight", keys::Key::RightCtrl},
    {"ShiftRight", keys::Key::RightShift},
    {"AltRight", keys::Key::RightAlt},
};

// On a match *rest points just past the prefix; on a mismatch it is left unset, so callers test
// the result before reading it.
bool StartsWith(const char* text, const char* prefix, const char** rest) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0) return false;
    *rest = text + n;
    return true;
}

// A number 1 to 99 making up the whole text, else 0.
int SmallNumber(const char* text) {
    if (text[0] < '0' || text[0] > '9') return 0;
    int n = text[0] - '0';
    if (text[1] == '\0') return n;
    // Two digits only when the first is not zero: "12" gives 12, "07" gives 0, and a third
    // character gives 0.
    if (text[1] < '0' || text[1] > '9' || text[2] != '\0' || n == 0) return 0;
    return n * 10 + (text[1] - '0');
}

}  // namespace

keys::Key KeyOfCode(const char* code) {
    if (!code || !*code) return keys::Key::None;
    const char* rest;
    if (StartsWith(code, "Key", &rest) && rest[0] >= 'A' && rest[0] <= 'Z' && rest[1] == '\0')
        return keys::Letter(rest[0]);
    if (StartsWith(code, "Digit", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0')
        return keys::Digit(rest[0] - '0');
    if (StartsWith(code, "Numpad", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0')
        return keys::Numpad(rest[0] - '0');
    // "F13", "F0" and a bare "F" get no function key here and fall through to the table, so they
    // end as Other.
    if (StartsWith(code, "F", &rest)) {
        int n = SmallNumber(rest);
        if (n >= 1 && n <= 12) return keys::Function(n);
    }
    for (const NamedKey& k : NamedKeys)
        if (std::strcmp(code, k.code) == 0) return k.key;
    return keys::Key::Other;
}

unsigned Buttons(unsigned domButtons) {
    unsigned buttons = 0;
    if (domButtons & 1) buttons |= keys::ButtonLeft;
    if (domButtons & 2) buttons |= keys::ButtonRight;
    if (domButtons & 4) buttons |= keys::ButtonMiddle;
    return buttons;
}

bool KeyEvent(Page& page, bool down, bool repeat, uint32_t character, const char* code, unsigned* vk,
              keys::KeyMessage* message) {
    keys::Key key = KeyOfCode(code);
    // Modifiers are followed before the virtual-key test, so a key with no virtual key still
    // changes page.mods.
    page.mods = keys::UpdateModifiers(page.mods, key, down);
    *vk = keys::VirtualKey(key, character);
    if (!*vk) return false;
    *message = keys::KeyEventMessage(down, repeat, *vk, page.mods);
    return true;
}

bool FocusChanged(Page& page, bool focused) {
    page.focused = focused;
    // Focus and visibility are kept apart; the window counts as active only while both are true.
    if (!focused) page.mods = 0;
    return page.focused && page.visible;
}

bool VisibilityChanged(Page& page, bool visible) {
    page.visible = visible;
    if (!visible) page.mods = 0;
    return page.focused && page.visible;
}

bool NewView(View& view, int viewCount) {
    // The very first event is never reported as a new view, because seen is still false then.
    bool changed = view.seen && viewCount != view.count;
    view.seen = true;
    view.count = viewCount;
    return changed;
}

}  // namespace webinput
