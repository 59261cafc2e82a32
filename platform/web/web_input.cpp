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

uint32_t Buttons(uint32_t domButtons) {
    return (domButtons & 1) | (domButtons & 4 ? 2 : 0) | (domButtons & 2 ? 4 : 0);
}

bool KeyEvent(Page& page, bool down, bool repeat, uint32_t keyCodePoint, const char* code, unsigned* vk,
              inputmap::KeyMessage* message) {
    int scan = ScanCode(code);
    page.mods = UpdateModifiers(page.mods, scan, down);
    *vk = inputmap::VirtualKey(scan, KeyCode(keyCodePoint, scan));
    if (!*vk) return false;
    *message = inputmap::KeyEventMessage(down, repeat, *vk, page.mods);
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

namespace {

double ClampTo(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

// Along one axis, the picture pixel under a point of the canvas (device
// pixels, fractional), and the point in the middle of a picture pixel.
int PixelAt(double point, int origin, int extent, int size) {
    double p = (point - origin) * size / extent;
    return p < 0 ? 0 : p >= size ? size - 1 : int(p);
}
double MiddleOf(int pixel, int origin, int extent, int size) { return origin + (pixel + 0.5) * extent / size; }

// The program's position along one axis after the cursor moved `step`
// device pixels to where picture pixel `to` lies, from `last`: a step of at
// most one input unit moves it by one pixel at most, a step covering two
// picture pixels or more by two at least, and only the way the cursor went.
int Judge(int last, int to, double step, double unit, double pixelsPerDevice, int size) {
    if (step == 0) return last;
    int dir = step > 0 ? 1 : -1;
    double distance = step * dir;
    if (distance <= unit + 1e-9 || distance * pixelsPerDevice < 2) return (to - last) * dir > 0 ? last + dir : last;
    if ((to - last) * dir >= 2) return to;
    int p = last + 2 * dir;
    return p < 0 ? 0 : p >= size ? size - 1 : p;
}

}  // namespace

bool PointerMoved(Pointer& pointer, const View& view, double x, double y, double unit, int viewCount,
                  int* px, int* py) {
    if (view.width <= 0 || view.height <= 0 || view.canvasWidth <= 0 || view.canvasHeight <= 0) return false;
    double dx = 0, dy = 0;
    if (pointer.placed && viewCount == pointer.view) {
        dx = x - pointer.lastX;
        dy = y - pointer.lastY;
    }
    if (!pointer.placed && !pointer.track.known) {
        pointer.cursorX = x;
        pointer.cursorY = y;
    }
    pointer.placed = true;
    pointer.view = viewCount;
    pointer.lastX = x;
    pointer.lastY = y;
    // A cursor stops at the screen's edges.
    pointer.cursorX = ClampTo(pointer.cursorX + dx, 0, view.canvasWidth - 1e-6);
    pointer.cursorY = ClampTo(pointer.cursorY + dy, 0, view.canvasHeight - 1e-6);
    int mx = PixelAt(pointer.cursorX, view.place.x, view.place.w, view.width);
    int my = PixelAt(pointer.cursorY, view.place.y, view.place.h, view.height);
    inputmap::MouseTrack& t = pointer.track;
    if (!t.known) {
        *px = mx;
        *py = my;
    } else {
        *px = Judge(t.x, mx, dx, unit, double(view.width) / view.place.w, view.width);
        *py = Judge(t.y, my, dy, unit, double(view.height) / view.place.h, view.height);
        if (*px == t.x && *py == t.y) return false;
    }
    t.known = true;
    t.x = *px;
    t.y = *py;
    return true;
}

void PointerNewPicture(Pointer& pointer, const View& view) {
    inputmap::MouseTrack& t = pointer.track;
    if (!t.known || view.width <= 0 || view.height <= 0) return;
    t.x = Clamp(t.x, 0, view.width - 1);
    t.y = Clamp(t.y, 0, view.height - 1);
    pointer.cursorX = MiddleOf(t.x, view.place.x, view.place.w, view.width);
    pointer.cursorY = MiddleOf(t.y, view.place.y, view.place.h, view.height);
}

int TapMoves(Pointer& pointer, const View& view, double x, double y, int xs[2], int ys[2]) {
    if (view.width <= 0 || view.height <= 0) return 0;
    int mx = PixelAt(x, view.place.x, view.place.w, view.width);
    int my = PixelAt(y, view.place.y, view.place.h, view.height);
    inputmap::MouseTrack& t = pointer.track;
    int n = 0;
    if (!t.known) {
        xs[n] = mx;
        ys[n++] = my;
        t.known = true;
        t.x = mx;
        t.y = my;
    }
    int dx = mx - t.x, dy = my - t.y;
    if (dx > 1 || dx < -1 || dy > 1 || dy < -1) {
        xs[n] = mx;
        ys[n++] = my;
    } else {
        // Two pixels away, towards the middle, where there is room.
        xs[n] = t.x < view.width / 2 ? t.x + 2 : t.x - 2;
        ys[n++] = t.y;
    }
    t.x = xs[n - 1];
    t.y = ys[n - 1];
    pointer.placed = false;
    return n;
}

}  // namespace webinput
