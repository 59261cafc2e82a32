#include "web_input.h"

#include <cstring>

namespace webinput {

namespace {

struct NamedKey {
    const char* code;
    int scan;
};

// Keys named outside the runs ScanCode counts itself.
constexpr NamedKey NamedKeys[] = {
    {"Enter", inputmap::ScanReturn},     {"Escape", inputmap::ScanEscape},
    {"Backspace", inputmap::ScanBackspace}, {"Tab", inputmap::ScanTab},
    {"Space", inputmap::ScanSpace},      {"ArrowRight", inputmap::ScanRight},
    {"ArrowLeft", inputmap::ScanLeft},   {"ArrowDown", inputmap::ScanDown},
    {"ArrowUp", inputmap::ScanUp},       {"ControlLeft", inputmap::ScanLCtrl},
    {"ShiftLeft", inputmap::ScanLShift}, {"AltLeft", inputmap::ScanLAlt},
    {"ControlRight", inputmap::ScanRCtrl}, {"ShiftRight", inputmap::ScanRShift},
    {"AltRight", inputmap::ScanRAlt},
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

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

int ScanCode(const char* code) {
    if (!code) return 0;
    const char* rest;
    if (StartsWith(code, "Key", &rest) && rest[0] >= 'A' && rest[0] <= 'Z' && rest[1] == '\0')
        return inputmap::ScanA + (rest[0] - 'A');
    if (StartsWith(code, "Digit", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0')
        return rest[0] == '0' ? inputmap::Scan0 : inputmap::Scan1 + (rest[0] - '1');
    if (StartsWith(code, "Numpad", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0')
        return rest[0] == '0' ? inputmap::ScanKp0 : inputmap::ScanKp1 + (rest[0] - '1');
    if (StartsWith(code, "F", &rest)) {
        int n = SmallNumber(rest);
        if (n >= 1 && n <= 12) return inputmap::ScanF1 + n - 1;
    }
    for (const NamedKey& k : NamedKeys)
        if (std::strcmp(code, k.code) == 0) return k.scan;
    return 0;
}

int KeyCode(uint32_t keyCodePoint, int scanCode) {
    if (keyCodePoint) return int(keyCodePoint);
    return 0x40000000 | scanCode;
}

unsigned UpdateModifiers(unsigned mods, int scanCode, bool down) {
    unsigned bit = 0;
    switch (scanCode) {
    case inputmap::ScanLCtrl: bit = inputmap::ModLCtrl; break;
    case inputmap::ScanRCtrl: bit = inputmap::ModRCtrl; break;
    case inputmap::ScanLAlt: bit = inputmap::ModLAlt; break;
    case inputmap::ScanRAlt: bit = inputmap::ModRAlt; break;
    default: return mods;
    }
    return down ? mods | bit : mods & ~bit;
}

bool MouseMoved(Mouse& mouse, const screenmap::PixelRect& rect, int width, int height, int sx, int sy,
                int* px, int* py) {
    mouse.screenX = sx;
    mouse.screenY = sy;
    if (width <= 0 || height <= 0) return false;
    screenmap::PictureFromScreen(rect, width, height, sx, sy, px, py);
    if (mouse.anchored) {
        int ax, ay;
        screenmap::PictureFromScreen(rect, width, height, mouse.anchorScreenX, mouse.anchorScreenY, &ax, &ay);
        *px = Clamp(mouse.anchorPictureX + *px - ax, 0, width - 1);
        *py = Clamp(mouse.anchorPictureY + *py - ay, 0, height - 1);
    }
    inputmap::MouseTrack& t = mouse.track;
    if (t.known && *px == t.x && *py == t.y) return false;
    t.known = true;
    t.x = *px;
    t.y = *py;
    return true;
}

void MouseNewPicture(Mouse& mouse, int width, int height) {
    if (!mouse.track.known || width <= 0 || height <= 0) return;
    mouse.anchored = true;
    mouse.anchorScreenX = mouse.screenX;
    mouse.anchorScreenY = mouse.screenY;
    mouse.anchorPictureX = Clamp(mouse.track.x, 0, width - 1);
    mouse.anchorPictureY = Clamp(mouse.track.y, 0, height - 1);
}

}  // namespace webinput
