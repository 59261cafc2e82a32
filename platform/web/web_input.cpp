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
    {"Enter", keys::Key::Return},        {"Escape", keys::Key::Escape},
    {"Backspace", keys::Key::Backspace}, {"Tab", keys::Key::Tab},
    {"Space", keys::Key::Space},         {"ArrowRight", keys::Key::Right},
    {"ArrowLeft", keys::Key::Left},      {"ArrowDown", keys::Key::Down},
    {"ArrowUp", keys::Key::Up},          {"ControlLeft", keys::Key::LeftCtrl},
    {"ShiftLeft", keys::Key::LeftShift}, {"AltLeft", keys::Key::LeftAlt},
    {"ControlRight", keys::Key::RightCtrl}, {"ShiftRight", keys::Key::RightShift},
    {"AltRight", keys::Key::RightAlt},
};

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
    page.mods = keys::UpdateModifiers(page.mods, key, down);
    *vk = keys::VirtualKey(key, character);
    if (!*vk) return false;
    *message = keys::KeyEventMessage(down, repeat, *vk, page.mods);
    return true;
}

bool FocusChanged(Page& page, bool focused) {
    page.focused = focused;
    if (!focused) page.mods = 0;
    return page.focused && page.visible;
}

bool VisibilityChanged(Page& page, bool visible) {
    page.visible = visible;
    if (!visible) page.mods = 0;
    return page.focused && page.visible;
}

pointer::Seen PointerMoved(Pointer& p, const pointer::Mapping& mapping, double x, double y, int viewCount) {
    if (p.track.known && viewCount != p.view) {
        // The pointer has not moved; its coordinates have.
        pointer::NewPicture(p.track, mapping, {true, x, y}, false, 0);
    }
    p.view = viewCount;
    return pointer::Motion(p.track, mapping, x, y, 0);
}

void PointerNewPicture(Pointer& p, const pointer::Mapping& mapping) {
    pointer::NewPicture(p.track, mapping, {}, false, 0);
}

int TapMoves(Pointer& p, const pointer::Mapping& mapping, double x, double y, int viewCount, pointer::Seen moves[2]) {
    int n = 0;
    pointer::Seen seen = PointerMoved(p, mapping, x, y, viewCount);
    if (seen.moved) moves[n++] = seen;
    if (seen.jump) return n;
    // Then two pixels' worth and one unit more, towards the middle.
    double away = 2.0 * mapping.place.w / mapping.width + mapping.unit;
    seen = pointer::Motion(p.track, mapping, p.track.x < mapping.width / 2 ? x + away : x - away, y, 0);
    if (seen.moved) moves[n++] = seen;
    return n;
}

}  // namespace webinput
