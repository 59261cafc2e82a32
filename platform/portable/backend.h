// What our window system and DirectDraw need from a back end: a clock,
// events, a screen and a message box. Exactly one back end (headless, SDL,
// GDI or web) is linked into each executable. Plain types only, so that a
// back end over the real windows.h implements it too.
#pragma once
#include <cstdint>

#include "damage.h"
#include "input.h"

// A palette entry as DirectDraw holds it.
struct PaletteColour {
    uint8_t red, green, blue, flags;
};

// Monotonic time in microseconds since the back end started.
uint64_t bk_NowMicros();

// Hand pending system events to the layer (input.h). Called by
// PeekMessage before it looks at the queue; never blocks.
void bk_PumpEvents();

// Sleep until `deadline` (bk_NowMicros) or until input comes, whichever is
// first. A deadline not in the future returns at once. PeekMessage calls it
// when it finds nothing: at once while the program draws, with the next
// timer's time once it polls without drawing.
void bk_WaitUntil(uint64_t deadline);

// Size of the desktop, for GetSystemMetrics.
void bk_ScreenSize(int* width, int* height);

// Showing and hiding the program's one top-level window.
void bk_ShowWindow(bool visible);
void bk_ShowCursor(bool visible);

// DirectDraw: whether a display can be opened at all (DirectDrawCreate),
// and releasing it when the last DirectDraw object goes.
bool bk_OpenDisplay();
void bk_CloseDisplay();

// Whether the display offers an 8-bit mode of this size; switch to it.
bool bk_ModeOffered(int width, int height);
bool bk_SetMode(int width, int height);

// Bytes per row for an 8-bit surface of this width (at least the width).
int bk_PitchFor(int width);

// The front buffer changed: show it through the palette. Outside `damage`
// the pixels equal the picture presented last time (damage is the whole
// picture when its size or palette changed). The palette pointer is stable
// while the palette lives; paletteChanged is set when its entries or its
// identity changed since the last call.
// The palette is 256 entries, or null before the program set one.
void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PaletteColour* palette,
                bool paletteChanged, const DamageRegion& damage);

// A Flip was made (after bk_Present): pace to the display.
void bk_Flipped();

// A modal message box; text and caption are Windows-1251 bytes.
void bk_MessageBox(const char* text, const char* caption);

// --- provided by the window system to the back ends -----------------------

// Runs the program (WinMain, with the show state a normally started
// process has) and returns its exit code.
int win_RunProgram();

// While a modal box is open: take pending events, then dispatch queued
// timer, activation and other window messages, dropping keyboard and mouse
// input, which belongs to the box.
void win_ModalPump();

// The picture on the screen: the front surface's pixels; no pixels (null)
// without one. Valid until the next bk_Present or bk_SetMode: back ends read
// it again rather than keep a copy.
DamagePicture win_ShownPicture();

// Message boxes shown so far. The program's only one is its fatal message:
// any means the display could not be brought up.
int win_MessageBoxCount();
