// The GDI back end over the real Win32 API: a window on the primary monitor
// at the desktop's resolution (black ones on the others), or a child of the
// settings dialog's preview; the 8-bit picture scaled with nearest pixels
// into an 8-bit DIB section and blitted where it changed; flips paced to
// the display.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi_host.h"
#include "input_map.h"
#include "resource_ids.h"
#include "resources.h"
#include "scr_options.h"
#include "screen_map.h"

int WINAPI VelkaroMessageBox1251(HWND window, LPCSTR text, LPCSTR caption, UINT type);

// The program's bitmaps are this executable's own resources.
namespace {
EmbeddedResource ModuleBitmap(unsigned id) {
    HMODULE module = GetModuleHandleW(NULL);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const void* data = loaded ? LockResource(loaded) : NULL;
    uint32_t size = data ? SizeofResource(module, found) : 0;
    return EmbeddedResource{id, 2, static_cast<const unsigned char*>(data), size};
}
}  // namespace

const EmbeddedResource EmbeddedResources[] = {ModuleBitmap(IDB_CARD_1), ModuleBitmap(IDB_CARD_2),
                                              ModuleBitmap(IDB_CARD_3), ModuleBitmap(IDB_CAPTIONS),
                                              ModuleBitmap(IDB_DIGITS)};
const unsigned EmbeddedResourceCount = sizeof EmbeddedResources / sizeof EmbeddedResources[0];

namespace {

const wchar_t WindowClass[] = L"VelkaroScreen";
const wchar_t BlankClass[] = L"VelkaroBlank";
const wchar_t PreviewClass[] = L"VelkaroPreview";

// Message bits of the program's WM_KEYDOWN family and mouse flags equal the
// real ones; the names below are the real headers'.
static_assert(MK_LBUTTON == 1 && MK_RBUTTON == 2 && MK_SHIFT == 4 && MK_CONTROL == 8 && MK_MBUTTON == 16,
              "mouse key flags");

LARGE_INTEGER CounterStart, CounterFrequency;

// /p
HWND Host = NULL;
HANDLE HostProcess = NULL;
uint64_t NextHostCheck = 0;
bool HostGone = false;

HWND Main = NULL;
HDC MainDC = NULL;
std::vector<HWND> Blanks;
bool WantCursor = true;
bool Modal = false;  // a message box is up: input is its own

// The picture as last presented, and where it lies in the window.
int PictureWidth = 0, PictureHeight = 0;
std::vector<uint8_t> Picture;
int ClientWidth = 0, ClientHeight = 0;
screenmap::PixelRect Placement{0, 0, 0, 0};
std::vector<int> Columns, Rows;  // screen offset in the placement -> picture pixel

// The placement's pixels, indices into the colour table.
HDC ScaledDC = NULL;
HBITMAP Scaled = NULL;
HGDIOBJ ScaledOld = NULL;
uint8_t* ScaledBits = nullptr;
int ScaledPitch = 0;
RGBQUAD ColourTable[256];

inputmap::MouseTrack Mouse;
POINT BlankMouse;
bool BlankMouseKnown = false;

// Pacing
bool Unpaced = false;
int64_t FramePeriod = 16667;  // microseconds
uint64_t NextFlip = 0;
HANDLE FlipTimer = NULL;
typedef HRESULT(WINAPI* DwmFlushProc)();
DwmFlushProc DwmFlushCall = nullptr;
int FastFlushes = 0;
uint64_t Frames = 0;
bool FlippedSinceIdle = false;

uint64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t ticks = uint64_t(now.QuadPart - CounterStart.QuadPart);
    uint64_t freq = uint64_t(CounterFrequency.QuadPart);
    return ticks / freq * 1000000 + ticks % freq * 1000000 / freq;
}

void StartClock() {
    if (CounterFrequency.QuadPart != 0) return;
    QueryPerformanceFrequency(&CounterFrequency);
    QueryPerformanceCounter(&CounterStart);
}

bool Preview() { return Host != NULL; }

scr::Layout Layout() {
    std::vector<scr::Monitor> monitors;
    EnumDisplayMonitors(
        NULL, NULL,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info;
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& r = info.rcMonitor;
                reinterpret_cast<std::vector<scr::Monitor>*>(list)->push_back(
                    {{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return scr::LayoutWindows(monitors, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

void FreeScaled() {
    if (ScaledDC) {
        SelectObject(ScaledDC, ScaledOld);
        DeleteDC(ScaledDC);
    }
    if (Scaled) DeleteObject(Scaled);
    ScaledDC = NULL;
    Scaled = NULL;
    ScaledBits = nullptr;
}

// Scales picture rectangle [left, right) x [top, bottom) into the DIB
// section; returns the screen rectangle it covers, in client coordinates.
screenmap::PixelRect ScaleRect(int left, int top, int right, int bottom) {
    screenmap::PixelRect s =
        screenmap::ScreenRectOf(Placement, PictureWidth, PictureHeight, left, top, right, bottom);
    int x0 = s.x - Placement.x, y0 = s.y - Placement.y;
    for (int y = y0; y < y0 + s.h; ++y) {
        const uint8_t* from = Picture.data() + size_t(Rows[y]) * PictureWidth;
        uint8_t* to = ScaledBits + size_t(y) * ScaledPitch;
        const int* columns = Columns.data();
        for (int x = x0; x < x0 + s.w; ++x) to[x] = from[columns[x]];
    }
    return s;
}

void Blit(HDC dc, const screenmap::PixelRect& s) {
    if (s.w <= 0 || s.h <= 0 || !ScaledDC) return;
    BitBlt(dc, s.x, s.y, s.w, s.h, ScaledDC, s.x - Placement.x, s.y - Placement.y, SRCCOPY);
}

// The whole client area: bars black, the picture from the DIB section.
void PaintAll(HDC dc) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const screenmap::PixelRect& p = Placement;
    RECT bars[4] = {{0, 0, ClientWidth, p.y},
                    {0, p.y + p.h, ClientWidth, ClientHeight},
                    {0, p.y, p.x, p.y + p.h},
                    {p.x + p.w, p.y, ClientWidth, p.y + p.h}};
    for (const RECT& bar : bars)
        if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
    if (ScaledDC)
        Blit(dc, p);
    else if (p.w > 0 && p.h > 0) {
        RECT all = {p.x, p.y, p.x + p.w, p.y + p.h};
        FillRect(dc, &all, black);
    }
}

// The picture or the window changed size: a new placement and scaler.
void Relayout() {
    RECT client;
    GetClientRect(Main, &client);
    ClientWidth = client.right;
    ClientHeight = client.bottom;
    FreeScaled();
    if (PictureWidth <= 0 || ClientWidth <= 0 || ClientHeight <= 0) {
        Placement = {0, 0, ClientWidth, ClientHeight};
        return;
    }
    Placement = screenmap::PictureRect(PictureWidth, PictureHeight, ClientWidth, ClientHeight);
    Columns.resize(size_t(Placement.w));
    Rows.resize(size_t(Placement.h));
    screenmap::SampleMap(Placement.w, PictureWidth, Columns.data());
    screenmap::SampleMap(Placement.h, PictureHeight, Rows.data());

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = Placement.w;
    info.header.biHeight = -Placement.h;  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    std::memcpy(info.colours, ColourTable, sizeof ColourTable);
    void* bits = nullptr;
    Scaled = CreateDIBSection(MainDC, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, NULL, 0);
    if (!Scaled) return;
    ScaledDC = CreateCompatibleDC(MainDC);
    ScaledOld = SelectObject(ScaledDC, Scaled);
    ScaledBits = static_cast<uint8_t*>(bits);
    ScaledPitch = (Placement.w + 3) & ~3;
    ScaleRect(0, 0, PictureWidth, PictureHeight);
}

// The cursor stays on its picture pixel when the picture changes.
void KeepCursor() {
    POINT cursor;
    if (Preview() || !GetCursorPos(&cursor)) return;
    ScreenToClient(Main, &cursor);
    int wx, wy;
    if (inputmap::TrackNewPicture(Mouse, Placement, PictureWidth, PictureHeight, cursor.x, cursor.y, Now(), &wx,
                                  &wy)) {
        POINT to = {wx, wy};
        ClientToScreen(Main, &to);
        SetCursorPos(to.x, to.y);
    }
}

void PostKey(UINT message, WPARAM wParam, LPARAM lParam) {
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    bool repeat = down && (lParam & (1 << 30)) != 0;
    unsigned mods = 0;
    if (GetKeyState(VK_LCONTROL) < 0) mods |= inputmap::ModLCtrl;
    if (GetKeyState(VK_RCONTROL) < 0) mods |= inputmap::ModRCtrl;
    if (GetKeyState(VK_LMENU) < 0) mods |= inputmap::ModLAlt;
    if (GetKeyState(VK_RMENU) < 0) mods |= inputmap::ModRAlt;
    unsigned vk = static_cast<unsigned>(wParam) & 0xFF;
    inputmap::KeyMessage m = inputmap::KeyEventMessage(down, repeat, vk, mods);
    gdihost::PostInput(m.message, vk, m.lParam);
}

// Passes a key message on to the program; true when the system is not to
// see it too (system keys go on to the system, as the program leaves them).
bool ForwardKey(UINT message, WPARAM wParam, LPARAM lParam) {
    bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    if (Modal || !(system || message == WM_KEYDOWN || message == WM_KEYUP)) return false;
    PostKey(message, wParam, lParam);
    return !system;
}

HCURSOR WantedCursor() { return WantCursor ? LoadCursorW(NULL, MAKEINTRESOURCEW(32512)) : NULL; }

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
        if (!Preview()) gdihost::SetFocus(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(WantedCursor());
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE: {
        if (Preview() || Modal) return 0;
        int px, py;
        int sx = static_cast<short>(LOWORD(lParam)), sy = static_cast<short>(HIWORD(lParam));
        // TrackMotion gives a warp a fixed time to land; on a busy system the
        // messages queued before it may come later still.
        POINT cursor;
        if (Mouse.warping && GetCursorPos(&cursor) && ScreenToClient(window, &cursor) &&
            scr::StaleWarpMotion(sx, sy, Mouse.warpX, Mouse.warpY, cursor.x, cursor.y))
            return 0;
        if (inputmap::TrackMotion(Mouse, Placement, PictureWidth, PictureHeight, sx, sy, Now(), &px, &py))
            gdihost::PostInput(WM_MOUSEMOVE, wParam & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON),
                               MAKELPARAM(px, py));
        return 0;
    }
    case WM_CLOSE:
        if (!Preview()) gdihost::PostInput(WM_CLOSE, 0, 0);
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
            HostGone = true;
            gdihost::PostInput(WM_CLOSE, 0, 0);
        }
        return 0;
    default:
        if (!Preview() && ForwardKey(message, wParam, lParam)) return 0;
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
            gdihost::PostInput(WM_CLOSE, 0, 0);
        BlankMouse = at;
        BlankMouseKnown = true;
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CLOSE: gdihost::PostInput(WM_CLOSE, 0, 0); return 0;
    default:
        if (ForwardKey(message, wParam, lParam)) return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hIcon = LoadIconW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDI_APP));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

bool CreateWindows() {
    if (Main) return true;
    if (HostGone) return false;
    StartClock();
    HINSTANCE instance = GetModuleHandleW(NULL);
    if (Preview()) {
        Register(PreviewClass, ScreenProc);
        RECT area;
        if (!GetClientRect(Host, &area)) return false;
        Main = CreateWindowExW(0, PreviewClass, L"Velkaro", WS_CHILD | WS_DISABLED, 0, 0, area.right, area.bottom,
                               Host, NULL, instance, NULL);
    } else {
        Register(WindowClass, ScreenProc);
        Register(BlankClass, BlankProc);
        scr::Layout layout = Layout();
        const scr::Rect& m = layout.main;
        Main = CreateWindowExW(WS_EX_TOPMOST, WindowClass, L"Velkaro", WS_POPUP, m.left, m.top, m.right - m.left,
                               m.bottom - m.top, NULL, NULL, instance, NULL);
        for (const scr::Rect& b : layout.blanks) {
            HWND blank = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, BlankClass, L"Velkaro", WS_POPUP, b.left,
                                         b.top, b.right - b.left, b.bottom - b.top, NULL, NULL, instance, NULL);
            if (blank) Blanks.push_back(blank);
        }
    }
    if (!Main) return false;
    MainDC = GetDC(Main);
    Relayout();
    return true;
}

void StartPacing() {
    static bool started = false;
    if (started) return;
    started = true;
    char value[8];
    DWORD n = GetEnvironmentVariableA("VELKARO_VSYNC", value, sizeof value);
    Unpaced = n > 0 && n < sizeof value && std::strcmp(value, "0") == 0;
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(NULL, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency >= 30 &&
        mode.dmDisplayFrequency <= 500)
        FramePeriod = 1000000 / int64_t(mode.dmDisplayFrequency);
    // DwmFlush waits for the compositor's next frame, where there is one.
    if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
        typedef HRESULT(WINAPI * EnabledProc)(BOOL*);
        auto enabled = reinterpret_cast<EnabledProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
        BOOL on = FALSE;
        if (enabled && SUCCEEDED(enabled(&on)) && on)
            DwmFlushCall = reinterpret_cast<DwmFlushProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmFlush")));
    }
    // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, where the system has it.
    FlipTimer = CreateWaitableTimerExW(NULL, NULL, 0x00000002, TIMER_ALL_ACCESS);
    if (!FlipTimer) FlipTimer = CreateWaitableTimerW(NULL, TRUE, NULL);
}

void Pace() {
    if (Unpaced) return;
    if (DwmFlushCall) {
        uint64_t before = Now();
        if (SUCCEEDED(DwmFlushCall()) && int64_t(Now() - before) >= FramePeriod / 3) {
            FastFlushes = 0;
            NextFlip = Now() + uint64_t(FramePeriod);
            return;
        }
        // A DwmFlush that never waits is no clock.
        if (++FastFlushes >= 30) DwmFlushCall = nullptr;
    }
    uint64_t now = Now();
    if (now < NextFlip) {
        LARGE_INTEGER due;
        due.QuadPart = -int64_t(NextFlip - now) * 10;
        if (FlipTimer && SetWaitableTimer(FlipTimer, &due, 0, NULL, NULL, FALSE))
            WaitForSingleObject(FlipTimer, INFINITE);
        else
            Sleep(DWORD((NextFlip - now) / 1000));
        NextFlip += uint64_t(FramePeriod);
    } else {
        NextFlip = now + uint64_t(FramePeriod);
    }
}

void CheckHost() {
    if (!Preview() || HostGone) return;
    uint64_t now = Now();
    if (now < NextHostCheck) return;
    NextHostCheck = now + 200000;
    bool gone = !IsWindow(Host) || (HostProcess && WaitForSingleObject(HostProcess, 0) == WAIT_OBJECT_0);
    if (gone) {
        HostGone = true;
        gdihost::PostInput(WM_CLOSE, 0, 0);
    }
}

void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD) { gdihost::ModalPump(); }

}  // namespace

namespace gdihost {

void SetPreviewHost(void* window) {
    StartClock();
    Host = static_cast<HWND>(window);
    // The host's process handle outlives its windows: when the process dies
    // the whole window tree may vanish without a message to this one.
    DWORD process = 0;
    if (Host && GetWindowThreadProcessId(Host, &process) && process != GetCurrentProcessId())
        HostProcess = OpenProcess(SYNCHRONIZE, FALSE, process);
}

uint64_t NowMicros() {
    StartClock();
    return Now();
}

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

void ScreenSize(int* width, int* height) {
    if (Preview()) {
        RECT area = {0, 0, 0, 0};
        GetClientRect(Host, &area);
        *width = area.right;
        *height = area.bottom;
        return;
    }
    scr::Rect main = Layout().main;
    *width = main.right - main.left;
    *height = main.bottom - main.top;
}

void ShowWindow(bool visible) {
    if (!visible && !Main) return;
    if (!CreateWindows()) return;
    if (visible) {
        for (HWND blank : Blanks) ::ShowWindow(blank, SW_SHOWNOACTIVATE);
        if (Preview()) {
            ::ShowWindow(Main, SW_SHOWNA);
        } else {
            ::ShowWindow(Main, SW_SHOW);
            SetForegroundWindow(Main);
        }
    } else {
        ::ShowWindow(Main, SW_HIDE);
        for (HWND blank : Blanks) ::ShowWindow(blank, SW_HIDE);
    }
}

void ShowCursor(bool visible) {
    WantCursor = visible;
    if (Main && !Preview()) SetCursor(WantedCursor());
}

bool OpenDisplay() {
    StartPacing();
    return CreateWindows();
}

bool SetMode(int width, int height) {
    if (!Main) return false;
    PictureWidth = width;
    PictureHeight = height;
    Picture.assign(size_t(width) * height, 0);
    Relayout();
    KeepCursor();
    if (!Scaled) return false;
    PaintAll(MainDC);
    return true;
}

void Present(const uint8_t* pixels, int pitch, int width, int height, const uint8_t* palette,
             bool paletteChanged, const DamageRegion& damage) {
    if (!Main || width != PictureWidth || height != PictureHeight || !ScaledBits) return;
    if (paletteChanged) {
        for (int i = 0; i < 256; ++i)
            ColourTable[i] = palette ? RGBQUAD{palette[4 * i + 2], palette[4 * i + 1], palette[4 * i], 0}
                                     : RGBQUAD{0, 0, 0, 0};
        SetDIBColorTable(ScaledDC, 0, 256, ColourTable);
    }
    DamageCopy(damage, pixels, pitch, Picture.data(), width);
    for (int i = 0; i < damage.count; ++i) {
        const DamageRect& r = damage.rects[i];
        Blit(MainDC, ScaleRect(r.left, r.top, r.right, r.bottom));
    }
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
