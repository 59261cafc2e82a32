// The window procedures: the program's window (or the preview) and the
// other monitors' black windows. Keys and mouse become the program's input.
#include "blank_mouse.h"
#include "host.h"

namespace gdihost {

namespace {

static_assert(MK_LBUTTON == 1 && MK_RBUTTON == 2 && MK_SHIFT == 4 && MK_CONTROL == 8 && MK_MBUTTON == 16,
              "mouse key flags");

pointer::Track Mouse;
// The black windows share one track, in screen pixels from the virtual
// screen's corner, so that moving from one onto another is a step too.
pointer::Track BlankMouse;

gdipointer::VirtualScreen WholeScreen() {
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
    if (Previewing() || !Main) return;
    pointer::Warp warp = pointer::NewPicture(Mouse, PictureMapping(), CursorIn(Main), true, Now());
    if (warp.needed) {
        POINT to = {warp.x, warp.y};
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
        // The cursor tells messages queued before our warp from those after.
        pointer::Seen seen = pointer::Motion(Mouse, PictureMapping(), sx, sy, Now(), CursorIn(window));
        if (seen.moved)
            PostInput(WM_MOUSEMOVE, wParam & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON),
                      MAKELPARAM(seen.x, seen.y));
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
        if (gdipointer::BlankMotion(BlankMouse, WholeScreen(), at.x, at.y, Now())) PostInput(WM_CLOSE, 0, 0);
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
