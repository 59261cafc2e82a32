// The GDI back end in two halves that cannot share a translation unit: the
// bridge (gdi_bridge.cpp) sees our Win32 subset and implements backend.h;
// the host (host_*.cpp and the files named after their jobs, over host.h)
// sees the real windows.h and does the work. Only plain types cross
// between them.
#pragma once
#include <cstdint>

#include "damage.h"

namespace gdihost {

// --- the host, over real windows ------------------------------------------

// /p: show the picture in a child of this window, take no input, and end
// when it or its process goes. Called before the program runs.
void SetPreviewHost(void* window);
// In /p nothing may ever show a message: a failure ends it quietly.
bool Previewing();

uint64_t NowMicros();
void PumpEvents();
// Sleep until `deadline` (NowMicros) or until input comes.
void WaitUntil(uint64_t deadline);
void ScreenSize(int* width, int* height);
void ShowWindow(bool visible);
void ShowCursor(bool visible);
bool OpenDisplay();
bool SetMode(int width, int height);
// palette: 256 entries of red, green, blue, flags; null for none yet.
void Present(const uint8_t* pixels, int pitch, int width, int height, const uint8_t* palette,
             bool paletteChanged, const DamageRegion& damage);
void Flipped();
void ShowMessage(const char* text, const char* caption);

// Frames flipped since start, for the statistics asked for on exit.
uint64_t FrameCount();

// --- the bridge, into our window system -----------------------------------

int RunProgram();
void ModalPump();

}  // namespace gdihost
