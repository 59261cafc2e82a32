// The GDI back end of velkaro.scr: backend.h over the real windows.h and
// GDI. What its files share: the clock, the windows, the preview's host,
// the picture and the pacing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "backend.h"
#include "dib_picture.h"
#include "pacing.h"
#include "pointer.h"

namespace gdibackend {

using DwmFlushProc = HRESULT(WINAPI*)();

// The back end's state, all of it, by the file that keeps it.
struct GdiBackend {
    // clock.cpp
    LARGE_INTEGER counterStart{}, counterFrequency{};
    // preview_host.cpp: /p, the window the preview lives in, and its process
    HWND host = NULL;
    HANDLE hostProcess = NULL;
    uint64_t nextHostCheck = 0;
    bool ended = false;
    // windows.cpp: the program's window and the black outputs
    HWND main = NULL;
    HDC mainDC = NULL;
    std::vector<HWND> blackOutputs;
    bool wantCursor = true;
    // message_loop.cpp
    bool modal = false;  // a message box is up: input is its own
    uint64_t frames = 0;
    // dib_present.cpp: the picture scaled into a DIB section
    dibpicture::DibPicture picture;
    HDC scaledDC = NULL;
    HBITMAP scaled = NULL;
    HGDIOBJ scaledOld = NULL;
    // flip_pacing.cpp
    bool pacingOff = false;
    pacing::State pacing;
    HANDLE flipTimer = NULL;
    DwmFlushProc dwmFlush = nullptr;
};
extern GdiBackend Gdi;

// clock.cpp: microseconds since the program started.
uint64_t Now();
void StartClock();

// preview_host.cpp
// /p: show the picture in a child of this window, take no input, and end
// when it or its process goes. Called before the program runs.
void SetPreviewHost(void* window);
// In /p nothing may ever show a message: a failure ends it quietly.
bool Previewing();
bool PreviewEnded();
// The host went or asked the preview to end: end the program, once.
void EndPreview();
// Polled from the message loop: the host window or its process is gone.
void CheckHost();

// windows.cpp
HCURSOR WantedCursor();
bool CreateWindows();

// window_procs.cpp
LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK BlackOutputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The program's picture changed size or place: keep the cursor on its pixel.
void KeepCursor();

// key_input.cpp: passes a key message on to the program; true when the
// system is not to see it too.
bool ForwardKey(UINT message, WPARAM wParam, LPARAM lParam);

// dib_present.cpp: the picture in the main window.
void Relayout();
void PaintAll(HDC dc);
bool PictureReady();
// Where the picture lies in the main window, for the pointer rule.
pointer::Mapping PictureMapping();

// flip_pacing.cpp
void StartPacing();
void Pace();

// message_loop.cpp: frames flipped since start, for the statistics asked for on exit.
uint64_t FrameCount();

}  // namespace gdibackend
