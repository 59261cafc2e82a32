// The program's loop: messages, idling, bringing the display up, flips and
// the one message box.
#include "gdi_backend.h"

int WINAPI VelkaroMessageBox1251(HWND window, LPCSTR text, LPCSTR caption, UINT type);

namespace gdibackend {

GdiBackend Gdi;

namespace {

void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD) { win_ModalPump(); }

}  // namespace

uint64_t FrameCount() { return Gdi.frames; }

}  // namespace gdibackend

// --- backend.h ----------------------------------------------------------

using namespace gdibackend;

void bk_PumpEvents() {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        DispatchMessageW(&message);
    }
    CheckHost();
}

void bk_WaitUntil(uint64_t deadline) {
    uint64_t now = Now();
    if (deadline <= now) return;
    MsgWaitForMultipleObjects(0, NULL, FALSE, DWORD((deadline - now + 999) / 1000), QS_ALLINPUT);
}

bool bk_OpenDisplay() {
    StartPacing();
    return CreateWindows();
}

void bk_Flipped() {
    ++Gdi.frames;
    GdiFlush();
    Pace();
}

void bk_MessageBox(const char* text, const char* caption) {
    // The preview must never put a box over the settings dialog: without it
    // the program's failure path ends with 0 all the same.
    if (Previewing()) return;
    Gdi.modal = true;
    UINT_PTR tick = SetTimer(NULL, 0, 10, ModalTick);
    VelkaroMessageBox1251(NULL, text, caption, MB_OK | MB_SETFOREGROUND);
    if (tick) KillTimer(NULL, tick);
    Gdi.modal = false;
}
