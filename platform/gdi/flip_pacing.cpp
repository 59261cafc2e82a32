// Flips paced to the display by the common pacing rule: DwmFlush is the
// display's clock where the compositor is on and it really waits, otherwise
// a high-resolution waitable timer holds each flip to the refresh period.
// VELKARO_VSYNC=0 turns it off.
#include "flip_timer.h"
#include "gdi_backend.h"
#include "pacing.h"

// Newer than the headers of some toolchains.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace gdibackend {

void StartPacing() {
    static bool started = false;
    if (started) return;
    started = true;
    char value[8];
    DWORD n = GetEnvironmentVariableA("VELKARO_VSYNC", value, sizeof value);
    Gdi.pacingOff = pacing::Off(n > 0 && n < sizeof value ? value : nullptr);
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    int hertz = EnumDisplaySettingsW(NULL, ENUM_CURRENT_SETTINGS, &mode) ? int(mode.dmDisplayFrequency) : 0;
    if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
        typedef HRESULT(WINAPI * EnabledProc)(BOOL*);
        auto enabled =
            reinterpret_cast<EnabledProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
        BOOL on = FALSE;
        if (enabled && SUCCEEDED(enabled(&on)) && on)
            Gdi.dwmFlush = reinterpret_cast<DwmFlushProc>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmFlush")));
    }
    pacing::Start(Gdi.pacing, pacing::PeriodFor(hertz), Gdi.dwmFlush != nullptr);
    Gdi.flipTimer = CreateWaitableTimerExW(NULL, NULL, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!Gdi.flipTimer) Gdi.flipTimer = CreateWaitableTimerW(NULL, TRUE, NULL);
}

void Pace() {
    if (Gdi.pacingOff) return;
    uint64_t waitStart = Now(), now = waitStart;
    if (Gdi.pacing.clock && Gdi.dwmFlush) {
        bool waited = SUCCEEDED(Gdi.dwmFlush());
        now = Now();
        // A failed DwmFlush held nothing.
        if (!waited) waitStart = now;
    }
    pacing::Step step = pacing::Flip(Gdi.pacing, waitStart, now);
    if (step.clockAccepted || !step.sleep) return;
    LARGE_INTEGER due;
    due.QuadPart = fliptimer::RelativeDueTime(now, step.until);
    if (due.QuadPart == 0) return;
    if (Gdi.flipTimer && SetWaitableTimer(Gdi.flipTimer, &due, 0, NULL, NULL, FALSE))
        WaitForSingleObject(Gdi.flipTimer, INFINITE);
    else
        Sleep(DWORD((step.until - now) / 1000));
}

}  // namespace gdibackend
