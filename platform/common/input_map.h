// The names the GDI and web back ends used before keys.h and pointer.h,
// in SDL's encodings (USB usage scan codes, SDL's modifier bits and button
// order): forwards only, to go once every back end speaks the new ones.
#pragma once
#include <cstdint>

#include "keys.h"
#include "pointer.h"
#include "screen_map.h"

namespace inputmap {

constexpr int ScanA = 4;
constexpr int ScanZ = 29;
constexpr int Scan1 = 30;
constexpr int Scan9 = 38;
constexpr int Scan0 = 39;
constexpr int ScanReturn = 40;
constexpr int ScanEscape = 41;
constexpr int ScanBackspace = 42;
constexpr int ScanTab = 43;
constexpr int ScanSpace = 44;
constexpr int ScanF1 = 58;
constexpr int ScanF12 = 69;
constexpr int ScanRight = 79;
constexpr int ScanLeft = 80;
constexpr int ScanDown = 81;
constexpr int ScanUp = 82;
constexpr int ScanKp1 = 89;
constexpr int ScanKp9 = 97;
constexpr int ScanKp0 = 98;
constexpr int ScanLCtrl = 224;
constexpr int ScanLShift = 225;
constexpr int ScanLAlt = 226;
constexpr int ScanRCtrl = 228;
constexpr int ScanRShift = 229;
constexpr int ScanRAlt = 230;

constexpr unsigned ModLCtrl = 0x0040;
constexpr unsigned ModRCtrl = 0x0080;
constexpr unsigned ModLAlt = 0x0100;
constexpr unsigned ModRAlt = 0x0200;

// A USB usage scan code as a keys::Key.
keys::Key KeyOfScan(int scancode);

inline unsigned VirtualKey(int scancode, int keycode) {
    return keys::VirtualKey(KeyOfScan(scancode), (keycode & 0x40000000) ? 0 : uint32_t(keycode));
}

inline unsigned OwnModifiers(unsigned mods) {
    unsigned own = 0;
    if (mods & ModLCtrl) own |= keys::ModLeftCtrl;
    if (mods & ModRCtrl) own |= keys::ModRightCtrl;
    if (mods & ModLAlt) own |= keys::ModLeftAlt;
    if (mods & ModRAlt) own |= keys::ModRightAlt;
    return own;
}

using KeyMessage = keys::KeyMessage;
inline KeyMessage KeyEventMessage(bool down, bool repeat, unsigned virtualKey, unsigned mods) {
    return keys::KeyEventMessage(down, repeat, virtualKey, OwnModifiers(mods));
}

// Buttons in SDL's order: left 1, middle 2, right 4.
inline uintptr_t MouseKeyFlags(uint32_t buttons, bool shift, bool control) {
    unsigned own = 0;
    if (buttons & 1) own |= keys::ButtonLeft;
    if (buttons & 2) own |= keys::ButtonMiddle;
    if (buttons & 4) own |= keys::ButtonRight;
    return keys::MouseKeyFlags(own, shift, control);
}

using MouseTrack = pointer::Track;
constexpr uint64_t WarpSettleMicros = pointer::WarpSettleMicros;

inline bool TrackMotion(MouseTrack& track, const screenmap::PixelRect& rect, int width, int height, int sx, int sy,
                        uint64_t now, int* px, int* py) {
    pointer::Seen seen = pointer::Motion(track, {rect, width, height, 1.0}, sx, sy, now);
    *px = seen.x;
    *py = seen.y;
    return seen.moved;
}

inline bool TrackNewPicture(MouseTrack& track, const screenmap::PixelRect& rect, int width, int height,
                            int cursorX, int cursorY, uint64_t now, int* warpX, int* warpY) {
    pointer::Warp warp =
        pointer::NewPicture(track, {rect, width, height, 1.0}, {true, double(cursorX), double(cursorY)}, true, now);
    *warpX = warp.x;
    *warpY = warp.y;
    return warp.needed;
}

}  // namespace inputmap
