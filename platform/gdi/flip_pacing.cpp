// Flips paced to the display by the common pacing rule: DwmFlush is the
// display's clock where the compositor is on and it really waits, otherwise
// a high-resolution waitable timer holds each flip to the refresh period.
// VELKARO_VSYNC=0 turns it off.
#include "flip_timer.h"
#include "host.h"
#include "pacing.h"

// Newer than the headers of some toolchains.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace gdihost {

namespace {

bool PacingOff = false;
pacing::State Pacing;
HANDLE FlipTimer = NULL;
typedef HRESULT(WINAPI* DwmFlushProc)();
DwmFlushProc DwmFlushCall = nullptr;

}  // namespace

void StartPacing() {
    static bool started = false;
    if (started) return;
    started = true;
    char value[8];
    DWORD n = GetEnvironmentVariableA("VELKARO_VSYNC", value, sizeof value);
    PacingOff = pacing::Off(n > 0 && n < sizeof value ? value : nullptr);
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    int hertz = EnumDisplaySettingsW(NULL, ENUM_CURRENT_SETTINGS, &mode) ? int(mode.dmDisplayFrequency) : 0;
    if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
        typedef HRESULT(WINAPI * EnabledProc)(BOOL*);
        auto enabled =
            reinterpret_cast<EnabledProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
        BOOL on = FALSE;
        if (enabled && SUCCEEDED(enabled(&on)) && on)
            DwmFlushCall = reinterpret_cast<DwmFlushProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmFlush")));
    }
    pacing::Start(Pacing, pacing::PeriodFor(hertz), DwmFlushCall != nullptr);
    FlipTimer = CreateWaitableTimerExW(NULL, NULL, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!FlipTimer) FlipTimer = CreateWaitableTimerW(NULL, TRUE, NULL);
}

void Pace() {
    if (PacingOff) return;
    uint64_t waitStart = Now(), now = waitStart;
    if (Pacing.clock && DwmFlushCall) {
        bool waited = SUCCEEDED(DwmFlushCall());
        now = Now();
        // A failed DwmFlush held nothing.
        if (!waited) waitStart = now;
    }
    pacing::Step step = pacing::Flip(Pacing, waitStart, now);
    if (step.clockAccepted || !step.sleep) return;
    LARGE_INTEGER due;
    due.QuadPart = gdipacing::RelativeDueTime(now, step.until);
    if (due.QuadPart == 0) return;
    if (FlipTimer && SetWaitableTimer(FlipTimer, &due, 0, NULL, NULL, FALSE))
        WaitForSingleObject(FlipTimer, INFINITE);
    else
        Sleep(DWORD((step.until - now) / 1000));
}

}  // namespace gdihost
