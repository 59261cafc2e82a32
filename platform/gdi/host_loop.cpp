// The host's side of the program's loop: messages, idling, bringing the
// display up, flips and the one message box.
#include "host.h"

int WINAPI VelkaroMessageBox1251(HWND window, LPCSTR text, LPCSTR caption, UINT type);

namespace gdihost {

namespace {

uint64_t Frames = 0;
bool FlippedSinceIdle = false;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD) { ModalPump(); }

}  // namespace

void PumpEvents() {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        DispatchMessageW(&message);
    }
    CheckHost();
}

void Idle() {
    // Nothing to draw (the program is inactive): wait for input rather than spin.
    if (!FlippedSinceIdle) MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
    FlippedSinceIdle = false;
}

bool OpenDisplay() {
    StartPacing();
    return CreateWindows();
}

void Flipped() {
    ++Frames;
    FlippedSinceIdle = true;
    GdiFlush();
    Pace();
}

uint64_t FrameCount() { return Frames; }

void ShowMessage(const char* text, const char* caption) {
    Modal = true;
    UINT_PTR tick = SetTimer(NULL, 0, 10, ModalTick);
    VelkaroMessageBox1251(NULL, text, caption, MB_OK | MB_SETFOREGROUND);
    if (tick) KillTimer(NULL, tick);
    Modal = false;
}

}  // namespace gdihost
