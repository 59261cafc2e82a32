// The host's side of the program's loop: messages, idling, bringing the
// display up, flips and the one message box.
#include "host.h"

int WINAPI VelkaroMessageBox1251(HWND window, LPCSTR text, LPCSTR caption, UINT type);

namespace gdihost {

namespace {

uint64_t Frames = 0;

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

void WaitUntil(uint64_t deadline) {
    uint64_t now = Now();
    if (deadline <= now) return;
    MsgWaitForMultipleObjects(0, NULL, FALSE, DWORD((deadline - now + 999) / 1000), QS_ALLINPUT);
}

bool OpenDisplay() {
    StartPacing();
    return CreateWindows();
}

void Flipped() {
    ++Frames;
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
