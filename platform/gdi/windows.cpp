// The screen saver's windows: the program's own over the primary monitor (or
// inside the preview's host), the black outputs over the other monitors.
#include "gdi_backend.h"
#include "resource_ids.h"
#include "scr_options.h"

namespace gdibackend {

namespace {

const wchar_t WindowClass[] = L"VelkaroScreen";
const wchar_t BlackOutputClass[] = L"VelkaroBlackOutput";
const wchar_t PreviewClass[] = L"VelkaroPreview";

// Gathers every monitor's full area and primary flag. When there are no monitors, the primary
// screen's size at the origin serves.
scroptions::Layout MonitorLayout() {
    std::vector<scroptions::Monitor> monitors;
    EnumDisplayMonitors(
        NULL, NULL,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info;
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& r = info.rcMonitor;
                reinterpret_cast<std::vector<scroptions::Monitor>*>(list)->push_back(
                    {{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return scroptions::LayoutWindows(monitors, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // CS_OWNDC gives each window a private device context, so the one fetched once after creation
    // stays usable for the window's life.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hIcon = LoadIconW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDI_APP));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

}  // namespace

// A null cursor hides the pointer over the client area.
HCURSOR WantedCursor() { return Gdi.wantCursor ? LoadCursorW(NULL, IDC_ARROW) : NULL; }

bool CreateWindows() {
    // Windows already made are kept. Once a preview has ended, none are made again.
    if (Gdi.main) return true;
    if (PreviewEnded()) return false;
    StartClock();
    HINSTANCE instance = GetModuleHandleW(NULL);
    if (Previewing()) {
        Register(PreviewClass, ScreenProc);
        // The host may go, or have no area, at any moment before this.
        RECT area;
        if (!GetClientRect(Gdi.host, &area) || area.right <= 0 || area.bottom <= 0) return false;
        // The child fills the host's client area, and WS_DISABLED keeps input from reaching it.
        Gdi.main = CreateWindowExW(0, PreviewClass, L"Velkaro", WS_CHILD | WS_DISABLED, 0, 0, area.right, area.bottom,
                                   Gdi.host, NULL, instance, NULL);
    } else {
        Register(WindowClass, ScreenProc);
        Register(BlackOutputClass, BlackOutputProc);
        scroptions::Layout layout = MonitorLayout();
        const scroptions::Rect& m = layout.main;
        // A topmost borderless popup over the chosen monitor's rectangle.
        Gdi.main = CreateWindowExW(WS_EX_TOPMOST, WindowClass, L"Velkaro", WS_POPUP, m.left, m.top, m.right - m.left,
                                   m.bottom - m.top, NULL, NULL, instance, NULL);
        for (const scroptions::Rect& b : layout.blackOutputs) {
            HWND output =
                CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, BlackOutputClass, L"Velkaro", WS_POPUP, b.left, b.top,
                                b.right - b.left, b.bottom - b.top, NULL, NULL, instance, NULL);
            // A black output that fails to be created is left out and does not fail the rest.
            if (output) Gdi.blackOutputs.push_back(output);
        }
    }
    if (!Gdi.main) return false;
    // The context must exist before Relayout, which runs next.
    Gdi.mainDC = GetDC(Gdi.main);
    Relayout();
    return true;
}

}  // namespace gdibackend

// --- backend.h ----------------------------------------------------------

using namespace gdibackend;

void bk_ScreenSize(int* width, int* height) {
    if (Previewing()) {
        RECT area = {0, 0, 0, 0};
        // If the host is gone, the zeroed rectangle gives a size of 0 by 0.
        GetClientRect(Gdi.host, &area);
        *width = area.right;
        *height = area.bottom;
        return;
    }
    // The layout is worked out afresh on each call, so it follows the monitors as they are now.
    scroptions::Rect main = MonitorLayout().main;
    *width = main.right - main.left;
    *height = main.bottom - main.top;
}

void bk_ShowWindow(bool visible) {
    // Hiding before any window exists does not create one.
    if (!visible && !Gdi.main) return;
    if (!CreateWindows()) return;
    if (visible) {
        // The black outputs are shown without activation before the main window, which then takes
        // the foreground and so the keys.
        for (HWND output : Gdi.blackOutputs) ::ShowWindow(output, SW_SHOWNOACTIVATE);
        if (Previewing()) {
            ::ShowWindow(Gdi.main, SW_SHOWNA);
        } else {
            ::ShowWindow(Gdi.main, SW_SHOW);
            SetForegroundWindow(Gdi.main);
        }
    } else {
        ::ShowWindow(Gdi.main, SW_HIDE);
        for (HWND output : Gdi.blackOutputs) ::ShowWindow(output, SW_HIDE);
    }
}

void bk_ShowCursor(bool visible) {
    Gdi.wantCursor = visible;
    // The preview's cursor belongs to its host, so it is left alone there.
    if (Gdi.main && !Previewing()) SetCursor(WantedCursor());
}
