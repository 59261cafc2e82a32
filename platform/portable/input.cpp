// Input from the back ends as the program's messages: keys and buttons in
// order, the pointer through the common pointer rule, event by event, and
// its motion merged between reads by the queue.
#include "input.h"

#include "backend.h"
#include "black_outputs.h"
#include "keys.h"
#include "queue.h"

namespace {

pointer::Track Pointer;
pointer::Mapping Layout{{0, 0, 0, 0}, 0, 0, 1.0};
unsigned Buttons;  // keys::Button bits, as in_Button has them
blackoutputs::Watch BlackOutputs;

void PostMove(const pointer::Seen& seen, unsigned buttons, bool shift, bool ctrl) {
    if (seen.moved) win_PostMotion(keys::MouseKeyFlags(buttons, shift, ctrl), MAKELPARAM(seen.x, seen.y));
}

}  // namespace

void in_Key(unsigned virtualKey, bool down, bool repeat, unsigned mods) {
    if (!virtualKey) return;
    keys::KeyMessage m = keys::KeyEventMessage(down, repeat, virtualKey, mods);
    win_PostInput(m.message, virtualKey, m.lParam);
}

void in_Button(unsigned button, bool down) {
    Buttons = down ? Buttons | button : Buttons & ~button;
    UINT message = 0;
    switch (button) {
    case keys::ButtonLeft: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case keys::ButtonRight: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case keys::ButtonMiddle: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
    }
    // At the position the program was last told of, as Windows has it.
    if (Pointer.known)
        win_PostInput(message, keys::MouseKeyFlags(Buttons, false, false), MAKELPARAM(Pointer.x, Pointer.y));
}

pointer::Warp in_PointerLayout(const pointer::Mapping& mapping, pointer::Cursor cursor, bool canWarp) {
    Layout = mapping;
    return pointer::NewPicture(Pointer, mapping, cursor, canWarp, bk_NowMicros());
}

void in_PointerMoved(double x, double y, unsigned buttons, bool shift, bool ctrl, pointer::Cursor cursor) {
    PostMove(pointer::Motion(Pointer, Layout, x, y, bk_NowMicros(), cursor), buttons, shift, ctrl);
}

void in_PointerTap(double x, double y) {
    pointer::Seen moves[2];
    int n = pointer::Tap(Pointer, Layout, x, y, bk_NowMicros(), moves);
    // Two messages, not one merged move: the first may be the one that
    // only records where the pointer is.
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            win_PostInput(WM_MOUSEMOVE, 0, MAKELPARAM(moves[i].x, moves[i].y));
        else
            PostMove(moves[i], 0, false, false);
    }
}

void in_BlackOutputMotion(double x, double y, const scaler::Rect& desktop) {
    blackoutputs::Motion(BlackOutputs, desktop, x, y, bk_NowMicros());
}

void in_Close() { win_PostInput(WM_CLOSE, 0, 0); }

void in_Focus(bool active) { win_SetFocus(active); }

void in_QueueRead() {
    if (blackoutputs::Read(BlackOutputs)) win_PostInput(WM_CLOSE, 0, 0);
}
