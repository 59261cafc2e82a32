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
#include "other_outputs.h"
#include "pacing.h"
#include "pointer.h"
#include "presenter.h"
#include "pump_rule.h"
#include "scaler.h"
#include "sdl_keys.h"
#include "session_end.h"
#include "x11_pending.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point StartTime = Clock::now();

bool VideoUp = false;  // SDL's video subsystem is initialised
bool DisplayOpen = false;
bool WantVisible = false;
bool WantCursor = true;

SDL_Window* Host = nullptr;    // the window a host gave us, never ours to destroy
SDL_Window* Window = nullptr;  // the window presented to: the host's or our own
sdlpresent::Presenter* Presenter = nullptr;
sdlpresent::Picture Picture;  // the picture as last presented; 0x0 before a mode
bool ScreenCurrent = true;    // the window shows everything presented
bool HostEndSeen = false;     // the host's window went, and the program was told
bool MainFocused = false;     // the program's own window has the focus

pacing::State Pacing;
pumprule::State Pump;

bool StartVideo() {
    static bool tried = false;
    if (VideoUp || tried) return VideoUp;
    tried = true;
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    // Where a Wayland session also runs XWayland SDL takes X11, but the
    // program's own Wayland presenter costs less. A host's window is an X
    // window, and SDL_VIDEODRIVER decides when set.
    const bool wayland = (!chosen || !*chosen) && SDL_getenv("WAYLAND_DISPLAY") && !hostwin::Requested();
    if (wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!wayland) return false;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    // SDL falls back to drivers that show nothing; a screen saver running
    // unseen and deaf would never end. Only an explicit choice gets them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((!chosen || !*chosen) && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    VideoUp = true;
    // On Wayland the idle daemon that started it keeps counting while it
    // runs (for its later steps, and to start it again after the next idle
    // period): no idle inhibitor.
    if (driver && SDL_strcmp(driver, "wayland") == 0) SDL_EnableScreenSaver();
    sdlsession::Watch(driver);
    Host = hostwin::Adopt();
    // The program never says when it is done with the display for good.
    std::atexit([] {
        otheroutputs::Drop();
        delete Presenter;
        if (Window && Window != Host) SDL_DestroyWindow(Window);
        Presenter = nullptr;
        Window = nullptr;
        // SDL's farewell to a window that is gone fails once SDL has put
        // back Xlib's error handler, which ends the process with 1.
        if (!hostwin::Gone()) SDL_Quit();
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
    static const bool CanWarp = SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Window, &ww, &wh);
    pointer::Mapping mapping{scaler::PictureRect(Picture.width, Picture.height, ww, wh), Picture.width,
                             Picture.height, 1.0};
    pointer::Warp warp = in_PointerLayout(mapping, CursorNow(), CanWarp);
    if (warp.needed) SDL_WarpMouseInWindow(Window, warp.x, warp.y);
}

// A show that may have lost something leaves the screen marked stale, so
// the next pump of events tries again with the whole picture.
void Show() {
    if (hostwin::Gone()) return;
    ScreenCurrent = Presenter->Show(Picture);
}

// Shows the flipped picture and holds the flip as pacing says: a vsync
// present is the display's clock while it waits.
void ShowPaced() {
    uint64_t start = bk_NowMicros();
    Show();
    if (sdlpresent::PacingOff()) return;
    pacing::Step step = pacing::Flip(Pacing, start, bk_NowMicros());
    if (step.sleep) std::this_thread::sleep_until(StartTime + std::chrono::microseconds(step.until));
}

bool CreatePresenter() {
    Presenter = sdlpresent::ChoosePresenter(Window);
    if (!Presenter) return false;
    SDL_DisplayMode mode;
    int hertz = 0;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(Window), &mode) == 0) hertz = mode.refresh_rate;
    pacing::Start(Pacing, pacing::PeriodFor(hertz), Presenter->Vsync());
    return true;
}

void OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: MainFocused = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: MainFocused = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (Presenter && Picture.width > 0) {
            Presenter->Relayout(Picture);
            NewLayout();
        }
        ScreenCurrent = false;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (Presenter) Presenter->WindowExposed();
        ScreenCurrent = false;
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
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - StartTime).count());
}

void bk_PumpEvents() {
    if (!VideoUp) return;
    bool closing = false;
    bool focusSeen = false;
    SDL_Event event;
    const bool pump = pumprule::PumpNow(Pump, bk_NowMicros(), x11pending::Pending(Window));
    while (pump && SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                              event.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            focusSeen = true;
        if (otheroutputs::Handle(event)) continue;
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
            if (Presenter) Presenter->RendererReset(event.type == SDL_RENDER_DEVICE_RESET);
            ScreenCurrent = false;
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
    if (focusSeen) in_Focus(MainFocused || otheroutputs::Focused());
    // SIGTERM, SIGINT and SIGHUP end it as the desktop's close does, and so
    // does the host's window going away: there is nothing left to draw in.
    bool hostEnds = !HostEndSeen && hostwin::Gone();
    HostEndSeen = HostEndSeen || hostEnds;
    if (hostEnds && hostwin::GoneUnannounced())
        SDL_Log("the host window went away without its DestroyNotify; ending on a failed drawing");
    if ((sdlsession::EndRequested(Window) || hostEnds) && !closing) in_Close();
    if (DisplayOpen && !ScreenCurrent) Show();
}

void bk_WaitUntil(uint64_t deadline) {
    uint64_t now = bk_NowMicros();
    if (deadline <= now) return;
    int ms = int((deadline - now + 999) / 1000);
    if (VideoUp)
        SDL_WaitEventTimeout(nullptr, ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void bk_ScreenSize(int* width, int* height) {
    *width = 800;
    *height = 600;
    if (!StartVideo()) return;
    if (Host) {
        SDL_GetWindowSize(Host, width, height);
        return;
    }
    SDL_DisplayMode mode;
    int display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 &&
        mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

void bk_ShowWindow(bool visible) {
    WantVisible = visible;
    if (!Window || Window == Host) return;  // the host shows it
    if (visible) {
        SDL_ShowWindow(Window);
        SDL_RaiseWindow(Window);
        SDL_SetWindowInputFocus(Window);
    } else {
        SDL_HideWindow(Window);
    }
}

void bk_ShowCursor(bool visible) {
    WantCursor = visible;
    if (VideoUp && !Host) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool bk_OpenDisplay() {
    if (DisplayOpen) return true;
    if (!StartVideo()) return false;
    if (!Window) {
        // Sized to the desktop by itself: without a window manager nobody
        // acts on the full-screen request.
        SDL_Rect bounds{0, 0, 800, 600};
        SDL_GetDisplayBounds(0, &bounds);
        Window = Host;
        if (!Window)
            Window = SDL_CreateWindow("Velkaro", bounds.x, bounds.y, bounds.w, bounds.h,
                                      SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                          SDL_WINDOW_HIDDEN);
        if (!Window) return false;
        if (!CreatePresenter()) {
            if (Window != Host) SDL_DestroyWindow(Window);
            Window = nullptr;
            return false;
        }
        if (Window != Host) otheroutputs::Cover(Window);
        SDL_ShowCursor(WantCursor ? SDL_ENABLE : SDL_DISABLE);
        if (WantVisible) bk_ShowWindow(true);
    }
    DisplayOpen = true;
    return true;
}

void bk_CloseDisplay() {
    // The window stays: a mode switch opens the display again at once.
    DisplayOpen = false;
}

bool bk_ModeOffered(int width, int height) {
    return modes::IsOffered(width, height);
}

bool bk_SetMode(int width, int height) {
    if (!DisplayOpen || !modes::IsOffered(width, height)) return false;
    if (!Presenter->SetPicture(width, height)) {
        Picture.width = Picture.height = 0;
        return false;
    }
    Picture.width = width;
    Picture.height = height;
    Picture.pixels.assign(size_t(width) * height, 0);
    NewLayout();
    ScreenCurrent = false;
    return true;
}

int bk_PitchFor(int width) {
    return width;
}

void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PaletteColour* palette,
                bool paletteChanged, const DamageRegion& damage) {
    if (!DisplayOpen || width != Picture.width || height != Picture.height) return;
    // A new palette comes with the whole picture as damage.
    if (paletteChanged) Presenter->SetPalette(palette);
    DamageCopy(damage, pixels, pitch, Picture.pixels.data(), width);
    Presenter->Update(Picture, damage);
    ScreenCurrent = false;
}

void bk_Flipped() {
    if (!DisplayOpen) return;
    ShowPaced();
}

void bk_MessageBox(const char* text, const char* caption) {
    std::string message = cp1251::Cp1251ToUtf8(text);
    std::string title = cp1251::Cp1251ToUtf8(caption);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    if (!VideoUp) return;
    SDL_ShowSimpleMessageBox(0, title.c_str(), message.c_str(), nullptr);
}
