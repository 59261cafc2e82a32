// The SDL2 back end: a desktop-sized window showing the 8-bit picture through
// its palette, scaled with sharp pixels; SDL events become window messages.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../portable/backend.h"
#include "cp1251.h"
#include "host_window.h"
#include "modes.h"
#include "sdl_black_outputs.h"
#include "pacing.h"
#include "pointer.h"
#include "presenter.h"
#include "pump_rule.h"
#include "scaler.h"
#include "sdl_keys.h"
#include "session_end.h"
#include "window_system.h"
#include "x11_pending.h"

namespace {

using Clock = std::chrono::steady_clock;

// The back end's state, all of it.
struct SdlBackend {
    Clock::time_point start = Clock::now();
    bool videoTried = false;
    bool videoUp = false;                                                   // SDL's video subsystem is initialised
    windowsystem::WindowSystem system = windowsystem::WindowSystem::Other;  // asked once, as video starts
    bool displayOpen = false;
    bool wantVisible = false;
    bool wantCursor = true;

    SDL_Window* host = nullptr;    // the window a host gave us, never ours to destroy
    SDL_Window* window = nullptr;  // the window presented to: the host's or our own
    presenter::Presenter* presenter = nullptr;
    int width = 0, height = 0;  // the mode; 0x0 before one
    bool screenCurrent = true;  // the window shows everything presented
    bool hostEndSeen = false;   // the host's window went, and the program was told
    bool mainFocused = false;   // the program's own window has the focus
    sdlblackoutputs::BlackOutputs blackOutputs;

    pacing::State pacing;
    pumprule::State pump;  // when SDL's own pump must run
};

SdlBackend Sdl;

bool StartVideo() {
    if (Sdl.videoUp || Sdl.videoTried) return Sdl.videoUp;
    Sdl.videoTried = true;
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    // Where a Wayland session also runs XWayland SDL takes X11, but the
    // program's own Wayland presenter costs less; without it SDL's renderer
    // there costs more than XWayland. A host's window is an X window, and
    // SDL_VIDEODRIVER decides when set.
    const bool wayland = (!chosen || !*chosen) && SDL_getenv("WAYLAND_DISPLAY") && !hostwindow::Requested() &&
                         presenter::WaylandPresenterBuilt();
    if (wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!wayland) return false;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    // SDL falls back to drivers that show nothing; a screen saver running
    // unseen and deaf would never end. Only an explicit choice gets them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((!chosen || !*chosen) && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Sdl.videoUp = true;
    Sdl.system = windowsystem::WindowSystemOf(driver);
    // On Wayland the idle daemon that started it keeps counting while it
    // runs (for its later steps, and to start it again after the next idle
    // period): no idle inhibitor.
    if (Sdl.system == windowsystem::WindowSystem::Wayland) SDL_EnableScreenSaver();
    sessionend::Watch(Sdl.system);
    Sdl.host = hostwindow::Adopt(Sdl.system);
    // The program never says when it is done with the display for good.
    std::atexit([] {
        sdlblackoutputs::Drop(Sdl.blackOutputs);
        delete Sdl.presenter;
        if (Sdl.window && Sdl.window != Sdl.host) SDL_DestroyWindow(Sdl.window);
        Sdl.presenter = nullptr;
        Sdl.window = nullptr;
        // SDL's farewell to a window that is gone fails once SDL has put
        // back Xlib's error handler, which ends the process with 1.
        if (!hostwindow::Gone()) SDL_Quit();
    });
    return true;
}

// Where SDL has the cursor: the position of the last motion it queued.
pointer::Cursor CursorNow() {
    int cx = 0, cy = 0;
    SDL_GetMouseState(&cx, &cy);
    return {true, double(cx), double(cy)};
}

// The picture's place in the window, in window coordinates as events give
// them; the cursor stays on its picture pixel when it changes. A Wayland
// client cannot move the pointer: the next events count from where it stands.
void NewLayout() {
    const bool canWarp = Sdl.system != windowsystem::WindowSystem::Wayland;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Sdl.window, &ww, &wh);
    pointer::Mapping mapping{scaler::PictureRect(Sdl.width, Sdl.height, ww, wh), Sdl.width, Sdl.height, 1.0};
    pointer::Warp warp = in_PointerLayout(mapping, CursorNow(), canWarp);
    if (warp.needed) SDL_WarpMouseInWindow(Sdl.window, warp.x, warp.y);
}

// The layer's picture when it is of the mode's size; none (no pixels) before
// the mode's first present.
DamagePicture Shown() {
    DamagePicture picture = win_ShownPicture();
    if (picture.width != Sdl.width || picture.height != Sdl.height) return {nullptr, 0, Sdl.width, Sdl.height};
    return picture;
}

// A show that may have lost something leaves the screen marked stale, so
// the next pump of events tries again with the whole picture.
void Show() {
    if (hostwindow::Gone()) return;
    Sdl.screenCurrent = Sdl.presenter->Show(Shown());
}

// Shows the flipped picture and holds the flip as pacing says: a vsync
// present is the display's clock while it waits.
void ShowPaced() {
    uint64_t start = bk_NowMicros();
    Show();
    if (presenter::PacingOff()) return;
    pacing::Step step = pacing::Flip(Sdl.pacing, start, bk_NowMicros());
    if (step.sleep) x11pending::SleepUntil(Sdl.window, Sdl.start + std::chrono::microseconds(step.until));
}

bool CreatePresenter() {
    Sdl.presenter = presenter::ChoosePresenter(Sdl.window);
    if (!Sdl.presenter) return false;
    SDL_DisplayMode mode;
    int hertz = 0;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(Sdl.window), &mode) == 0) hertz = mode.refresh_rate;
    pacing::Start(Sdl.pacing, pacing::PeriodFor(hertz), Sdl.presenter->Vsync());
    return true;
}

void OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Sdl.mainFocused = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Sdl.mainFocused = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (Sdl.presenter && Sdl.width > 0) {
            Sdl.presenter->Relayout(Shown());
            NewLayout();
        }
        Sdl.screenCurrent = false;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (Sdl.presenter) Sdl.presenter->WindowExposed();
        Sdl.screenCurrent = false;
        break;
    default: break;
    }
}

void OnMotion(const SDL_MouseMotionEvent& event) {
    SDL_Keymod mods = SDL_GetModState();
    in_PointerMoved(event.x, event.y, sdlkeys::ButtonsOf(event.state), mods & KMOD_SHIFT, mods & KMOD_CTRL,
                    CursorNow());
}

}  // namespace

uint64_t bk_NowMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - Sdl.start).count());
}

void bk_PumpEvents() {
    if (!Sdl.videoUp) return;
    bool closing = false;
    bool focusSeen = false;
    SDL_Event event;
    const bool pump = pumprule::PumpNow(Sdl.pump, bk_NowMicros(), x11pending::Pending(Sdl.window));
    if (pump) x11pending::Pumped();
    while (pump && SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            focusSeen = true;
        if (sdlblackoutputs::Handle(Sdl.blackOutputs, event)) continue;
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& key = event.key.keysym;
            unsigned vk = keys::VirtualKey(sdlkeys::KeyOf(key.scancode), sdlkeys::CharacterOf(key.sym));
            in_Key(vk, event.type == SDL_KEYDOWN, event.key.repeat != 0, sdlkeys::ModifiersOf(key.mod));
            break;
        }
        case SDL_MOUSEMOTION: OnMotion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            in_Button(sdlkeys::ButtonsOf(SDL_BUTTON(event.button.button)), event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && !closing) {
                in_Close();
                closing = true;
            }
            OnWindowEvent(event.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (Sdl.presenter) Sdl.presenter->RendererReset(event.type == SDL_RENDER_DEVICE_RESET);
            Sdl.screenCurrent = false;
            break;
        case SDL_QUIT:
            // The desktop's close.
            if (!closing) in_Close();
            closing = true;
            break;
        default: break;
        }
    }
    // Focus moving between our own windows is no change for the program.
    if (focusSeen) in_Focus(Sdl.mainFocused || Sdl.blackOutputs.focused);
    // SIGTERM, SIGINT and SIGHUP end it as the desktop's close does, and so
    // does the host's window going away: there is nothing left to draw in.
    bool hostEnds = !Sdl.hostEndSeen && hostwindow::Gone();
    Sdl.hostEndSeen = Sdl.hostEndSeen || hostEnds;
    if (hostEnds && hostwindow::GoneUnannounced())
        SDL_Log("the host window went away without its DestroyNotify; ending on a failed drawing");
    if ((sessionend::EndRequested(Sdl.window) || hostEnds) && !closing) in_Close();
    if (Sdl.displayOpen && !Sdl.screenCurrent) Show();
}

void bk_WaitUntil(uint64_t deadline) {
    uint64_t now = bk_NowMicros();
    if (deadline <= now) return;
    int ms = int((deadline - now + 999) / 1000);
    if (Sdl.videoUp) {
        SDL_WaitEventTimeout(nullptr, ms);
        x11pending::Pumped();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void bk_ScreenSize(int* width, int* height) {
    *width = modes::Fallback.width;
    *height = modes::Fallback.height;
    if (!StartVideo()) return;
    if (Sdl.host) {
        SDL_GetWindowSize(Sdl.host, width, height);
        return;
    }
    SDL_DisplayMode mode;
    int display = Sdl.window ? SDL_GetWindowDisplayIndex(Sdl.window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

void bk_ShowWindow(bool visible) {
    Sdl.wantVisible = visible;
    if (!Sdl.window || Sdl.window == Sdl.host) return;  // the host shows it
    if (visible) {
        SDL_ShowWindow(Sdl.window);
        SDL_RaiseWindow(Sdl.window);
        SDL_SetWindowInputFocus(Sdl.window);
    } else {
        SDL_HideWindow(Sdl.window);
    }
}

void bk_ShowCursor(bool visible) {
    Sdl.wantCursor = visible;
    if (Sdl.videoUp && !Sdl.host) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool bk_OpenDisplay() {
    if (Sdl.displayOpen) return true;
    if (!StartVideo()) return false;
    if (!Sdl.window) {
        // Sized to the desktop by itself: without a window manager nobody
        // acts on the full-screen request.
        SDL_Rect bounds{0, 0, modes::Fallback.width, modes::Fallback.height};
        SDL_GetDisplayBounds(0, &bounds);
        Sdl.window = Sdl.host;
        if (!Sdl.window)
            Sdl.window = SDL_CreateWindow("Velkaro", bounds.x, bounds.y, bounds.w, bounds.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (!Sdl.window) return false;
        if (!CreatePresenter()) {
            if (Sdl.window != Sdl.host) SDL_DestroyWindow(Sdl.window);
            Sdl.window = nullptr;
            return false;
        }
        if (Sdl.window != Sdl.host) sdlblackoutputs::Open(Sdl.blackOutputs, Sdl.window, Sdl.system);
        SDL_ShowCursor(Sdl.wantCursor ? SDL_ENABLE : SDL_DISABLE);
        if (Sdl.wantVisible) bk_ShowWindow(true);
    }
    Sdl.displayOpen = true;
    return true;
}

void bk_CloseDisplay() {
    // The window stays: a mode switch opens the display again at once.
    Sdl.displayOpen = false;
}

bool bk_ModeOffered(int width, int height) { return modes::IsOffered(width, height); }

bool bk_SetMode(int width, int height) {
    if (!Sdl.displayOpen || !modes::IsOffered(width, height)) return false;
    if (!Sdl.presenter->SetPicture(width, height)) {
        Sdl.width = Sdl.height = 0;
        return false;
    }
    Sdl.width = width;
    Sdl.height = height;
    NewLayout();
    Sdl.screenCurrent = false;
    return true;
}

int bk_PitchFor(int width) { return width; }

void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PaletteColour* palette,
                bool paletteChanged, const DamageRegion& damage) {
    if (!Sdl.displayOpen || width != Sdl.width || height != Sdl.height) return;
    // A new palette comes with the whole picture as damage.
    if (paletteChanged) Sdl.presenter->SetPalette(palette);
    Sdl.presenter->Update({pixels, pitch, width, height}, damage);
    Sdl.screenCurrent = false;
}

void bk_Flipped() {
    if (!Sdl.displayOpen) return;
    ShowPaced();
}

void bk_MessageBox(const char* text, const char* caption) {
    std::string message = cp1251::Cp1251ToUtf8(text);
    std::string title = cp1251::Cp1251ToUtf8(caption);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    if (!Sdl.videoUp) return;
    SDL_ShowSimpleMessageBox(0, title.c_str(), message.c_str(), nullptr);
}
