// The window procedures: the program's window (or the preview) and the
// other monitors' black windows. Keys and mouse become the program's input.
#include <cstdlib>

#include "host.h"
#include "input_map.h"
#include "scr_options.h"

namespace gdihost {

namespace {

static_assert(MK_LBUTTON == 1 && MK_RBUTTON == 2 && MK_SHIFT == 4 && MK_CONTROL == 8 && MK_MBUTTON == 16,
              "mouse key flags");

inputmap::MouseTrack Mouse;
POINT BlankMouse;
bool BlankMouseKnown = false;

screenmap::PixelRect Placement(int* width, int* height) {
    screenmap::PixelRect p;
    PictureMapping(&p.x, &p.y, &p.w, &p.h, width, height);
    return p;
}

}  // namespace

void KeepCursor() {
    POINT cursor;
    if (Previewing() || !Main || !GetCursorPos(&cursor)) return;
    ScreenToClient(Main, &cursor);
    int width, height, wx, wy;
    screenmap::PixelRect p = Placement(&width, &height);
    if (inputmap::TrackNewPicture(Mouse, p, width, height, cursor.x, cursor.y, Now(), &wx, &wy)) {
        POINT to = {wx, wy};
        ClientToScreen(Main, &to);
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
        if (Main == window) {
            Relayout();
            KeepCursor();
            InvalidateRect(window, NULL, FALSE);
        }
        return 0;
    case WM_ACTIVATE:
        if (!Previewing()) SetFocus(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(WantedCursor());
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE: {
        if (Previewing() || Modal) return 0;
        int sx = static_cast<short>(LOWORD(lParam)), sy = static_cast<short>(HIWORD(lParam));
        // TrackMotion gives a warp a fixed time to land; on a busy system the
        // messages queued before it may come later still.
        POINT cursor;
        if (Mouse.warping && GetCursorPos(&cursor) && ScreenToClient(window, &cursor) &&
            scr::StaleWarpMotion(sx, sy, Mouse.warpX, Mouse.warpY, cursor.x, cursor.y))
            return 0;
        int width, height, px, py;
        screenmap::PixelRect p = Placement(&width, &height);
        if (inputmap::TrackMotion(Mouse, p, width, height, sx, sy, Now(), &px, &py))
            PostInput(WM_MOUSEMOVE, wParam & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON),
                      MAKELPARAM(px, py));
        return 0;
    }
    case WM_CLOSE:
        // The settings dialog closes the preview as it destroys it.
        if (Previewing())
            DestroyWindow(window);
        else
            PostInput(WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSCOMMAND:
        // Another screen saver must not start over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_DESTROY:
        // Only the host's going destroys it before the process ends.
        if (window == Main) {
            Main = NULL;
            MainDC = NULL;
            EndPreview();
        }
        return 0;
    default:
        if (!Previewing() && ForwardKey(message, wParam, lParam)) return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The other monitors' black windows end the screen saver as the main one
// does: keys go to the program, a mouse jump closes it.
LRESULT CALLBACK BlankProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
    case WM_SETCURSOR:
        SetCursor(WantedCursor());
        return TRUE;
    case WM_MOUSEMOVE: {
        if (Modal) return 0;
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(window, &at);
        if (BlankMouseKnown && (std::abs(at.x - BlankMouse.x) > 1 || std::abs(at.y - BlankMouse.y) > 1))
            PostInput(WM_CLOSE, 0, 0);
        BlankMouse = at;
        BlankMouseKnown = true;
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CLOSE: PostInput(WM_CLOSE, 0, 0); return 0;
    default:
        if (ForwardKey(message, wParam, lParam)) return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace gdihost
