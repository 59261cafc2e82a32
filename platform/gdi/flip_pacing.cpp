// Flips paced to the display: DwmFlush where the compositor really waits
// for its next frame, otherwise a high-resolution waitable timer at the
// display's refresh. VELKARO_VSYNC=0 turns it off.
#include <cstring>

#include "host.h"

// Newer than the headers of some toolchains.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace gdihost {

namespace {

bool Unpaced = false;
int64_t FramePeriod = 16667;  // microseconds
uint64_t NextFlip = 0;
HANDLE FlipTimer = NULL;
typedef HRESULT(WINAPI* DwmFlushProc)();
DwmFlushProc DwmFlushCall = nullptr;
int FastFlushes = 0;

}  // namespace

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
    if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
        typedef HRESULT(WINAPI * EnabledProc)(BOOL*);
        auto enabled =
            reinterpret_cast<EnabledProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
        BOOL on = FALSE;
        if (enabled && SUCCEEDED(enabled(&on)) && on)
            DwmFlushCall = reinterpret_cast<DwmFlushProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmFlush")));
    }
    FlipTimer = CreateWaitableTimerExW(NULL, NULL, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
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

}  // namespace gdihost
