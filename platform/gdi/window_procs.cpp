// The window procedures: the program's window (or the preview) and the
// black outputs. Keys and mouse become the program's input.
#include "gdi_backend.h"
#include "keys.h"

namespace gdibackend {

namespace {

scaler::Rect WholeScreen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Where the cursor is now, in the window's client pixels.
pointer::Cursor CursorIn(HWND window) {
    POINT at;
    if (!GetCursorPos(&at) || !ScreenToClient(window, &at)) return {};
    return {true, double(at.x), double(at.y)};
}

}  // namespace

void KeepCursor() {
    if (Previewing() || !Gdi.main) return;
    pointer::Warp warp = in_PointerLayout(PictureMapping(), CursorIn(Gdi.main), true);
    if (warp.needed) {
        POINT to = {warp.x, warp.y};
        ClientToScreen(Gdi.main, &to);
        SetCursorPos(to.x, to.y);
    }
}

LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        PaintAll(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        if (Gdi.main == window) {
            Relayout();
            KeepCursor();
            InvalidateRect(window, NULL, FALSE);
        }
        return 0;
    case WM_ACTIVATE:
        if (!Previewing()) in_Focus(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(WantedCursor());
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE: {
        if (Previewing() || Gdi.modal) return 0;
        int sx = static_cast<short>(LOWORD(lParam)), sy = static_cast<short>(HIWORD(lParam));
        unsigned buttons = 0;
        if (wParam & MK_LBUTTON) buttons |= keys::ButtonLeft;
        if (wParam & MK_RBUTTON) buttons |= keys::ButtonRight;
        if (wParam & MK_MBUTTON) buttons |= keys::ButtonMiddle;
        // The cursor tells messages queued before our warp from those after.
        in_PointerMoved(sx, sy, buttons, wParam & MK_SHIFT, wParam & MK_CONTROL, CursorIn(window));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (Previewing() || Gdi.modal) return 0;
        in_Button(message <= WM_LBUTTONUP   ? keys::ButtonLeft
                  : message <= WM_RBUTTONUP ? keys::ButtonRight
                                            : keys::ButtonMiddle,
                  message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN);
        return 0;
    case WM_CLOSE:
        // The settings dialog closes the preview as it destroys it.
        if (Previewing())
            DestroyWindow(window);
        else
            in_Close();
        return 0;
    case WM_SYSCOMMAND:
        // Another screen saver must not start over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_DESTROY:
        // Only the host's going destroys it before the process ends.
        if (window == Gdi.main) {
            Gdi.main = NULL;
            Gdi.mainDC = NULL;
            EndPreview();
        }
        return 0;
    default:
        if (!Previewing() && ForwardKey(message, wParam, lParam)) return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The black outputs end the screen saver as the main window does: keys go
// to the program, a mouse jump closes it.
LRESULT CALLBACK BlackOutputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT all;
        GetClientRect(window, &all);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: SetCursor(WantedCursor()); return TRUE;
    case WM_MOUSEMOVE: {
        if (Gdi.modal) return 0;
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(window, &at);
        in_BlackOutputMotion(at.x, at.y, WholeScreen());
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CLOSE: in_Close(); return 0;
    default:
        if (ForwardKey(message, wParam, lParam)) return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace gdibackend
