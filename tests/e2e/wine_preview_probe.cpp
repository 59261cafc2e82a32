// velkaro.scr's preview, hosted in a window of this process: Wine does not
// show a child window that another process placed in a window, but shows
// its own. Runs the program exactly as /p does, in a host window whose
// client area is the size given, and after the seconds given destroys the
// host, as the settings dialog does when it goes, or, with `close`, sends
// the preview WM_CLOSE and keeps the host:
//   velkaro-preview-probe.exe <width> <height> <seconds> [close]
#include <windows.h>

#include <cstdlib>

#include "gdi_backend.h"

namespace {

bool CloseOnly = false;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        KillTimer(window, wParam);
        if (!CloseOnly)
            DestroyWindow(window);
        else if (HWND preview = GetWindow(window, GW_CHILD))
            SendMessageW(preview, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    int width = __argc > 1 ? _wtoi(__wargv[1]) : 152;
    int height = __argc > 2 ? _wtoi(__wargv[2]) : 112;
    int seconds = __argc > 3 ? _wtoi(__wargv[3]) : 10;
    CloseOnly = __argc > 4 && lstrcmpW(__wargv[4], L"close") == 0;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.hbrBackground = CreateSolidBrush(RGB(1, 2, 3));  // no colour of the picture
    wc.lpszClassName = L"VelkaroPreviewHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"Velkaro preview host", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                height, NULL, NULL, instance, NULL);
    if (!host) return 2;
    SetTimer(host, 1, UINT(seconds * 1000), NULL);
    gdibackend::SetPreviewHost(host);
    return win_RunProgram();
}
