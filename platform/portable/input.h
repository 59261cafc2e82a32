// Input, as the back ends hand it to the window system: in meaning and in
// each back end's own units, never as window messages. The window system
// makes the program's messages from it as Windows makes them from the
// devices: motion that arrives between two reads of the queue becomes one
// WM_MOUSEMOVE at the latest position. Plain types only, so that a back end
// over the real windows.h can include it too.
#pragma once
#include <cstdint>

// Relative, so that whatever includes the layer finds them.
#include "../common/pointer.h"
#include "../common/scaler.h"

// A key went down (an auto-repeat when `repeat`) or up: its virtual-key
// code (keys::VirtualKey) and the keys::Modifier bits held.
void in_Key(unsigned virtualKey, bool down, bool repeat, unsigned mods);

// A mouse button (keys::Button) went down or up.
void in_Button(unsigned button, bool down);

// Where the picture lies in the back end's pointer units, and where the
// pointer stands now if the back end knows. Called for every new picture,
// size or place. A back end that can move the pointer (`canWarp`) is told
// where to put it so that it stays on its picture pixel.
pointer::Warp in_PointerLayout(const pointer::Mapping& mapping, pointer::Cursor cursor, bool canWarp);

// The pointer moved to (x, y), in the units of the last layout; the
// buttons (keys::Button bits) and Shift and Ctrl held. `cursor` is where
// the system has the pointer now, where the back end can ask: it tells
// motion queued before a warp from motion after it.
void in_PointerMoved(double x, double y, unsigned buttons, bool shift, bool ctrl, pointer::Cursor cursor = {});

// A tap on a touch screen, which ends the program as a jump does.
void in_PointerTap(double x, double y);

// The pointer moved over a black window of another output, to (x, y) in
// desktop pixels; `desktop` is every output together.
void in_BlackOutputMotion(double x, double y, const scaler::Rect& desktop);

// The desktop asks the window to close (its close button, a signal, the
// window it lived in going away).
void in_Close();

// The program's window gained or lost the focus.
void in_Focus(bool active);
