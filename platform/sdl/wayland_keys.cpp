// SDL 2.26 takes a keyboard whose keymap names no layout (wtype's, an
// on-screen keyboard's, a remote desktop's) for a virtual one and looks its
// keys up by keysym, in the layout of the last modifiers event. Such a
// keyboard often comes for one key: the compositor announces it, and by the
// time SDL's pump has bound it (a frame later, if the program was drawing)
// its key is held, told in wl_keyboard.enter, or already released and gone.
// SDL sends nothing for keys held at enter and drops their release; before
// the first modifiers event it looks them up in layout XKB_LAYOUT_INVALID,
// which libxkbcommon 1.5 does not check: it reads past the key's layouts and
// the program crashes.
//
// SDL also takes such a keyboard's going for the window's losing the focus,
// and the program then stops drawing.
//
// Here a thread of ours keeps a wl_keyboard of its own on SDL's connection,
// on a queue of its own, bound the moment the seat has a keyboard, and hands
// such keyboards' keys to SDL's queue, the held ones included, and the focus
// lost only where the keyboard stays. SDL's own
// handling of them is kept out by the lookup below, which this program
// defines before libxkbcommon's for SDL's calls: no keysym, so SDL sends no
// key (and the first layout instead of an invalid one when no watch runs).
// Keyboards with a named layout (real ones) stay SDL's.
#include "wayland_keys.h"

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "sdl_keys.h"

namespace waylandkeys {

namespace {

std::atomic<bool> Watching{false};
// The seat's keyboard is one of those, or none: SDL's focus losses are not
// the window's.
std::atomic<bool> FocusOurs{false};
// Marks the focus events this file sends.
constexpr Sint32 OwnFocus = 0x564b4559;

int KeepFocus(void*, SDL_Event* event) {
    return !(event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
             event->window.data1 != OwnFocus && FocusOurs);
}

// The shared object that holds an address.
const void* LibraryOf(void* address) {
    Dl_info info;
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

bool Unnamed(xkb_keymap* keymap) {
    return xkb_keymap_num_layouts(keymap) == 0 || !xkb_keymap_layout_get_name(keymap, 0);
}

}  // namespace

class KeyWatch {
  public:
    static KeyWatch* Start(wl_display* display, SDL_Window* window, wl_surface* surface) {
        SDL_EventFilter filter = nullptr;
        void* data = nullptr;
        // The only filter is a host's window's, which is never on Wayland.
        if (SDL_GetEventFilter(&filter, &data)) return nullptr;
        auto* watch = new KeyWatch;
        watch->display_ = display;
        watch->window_ = SDL_GetWindowID(window);
        watch->surface_ = surface;
        watch->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        watch->queue_ = wl_display_create_queue(display);
        watch->wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        watch->stop_ = eventfd(0, EFD_CLOEXEC);
        if (watch->context_ && watch->queue_ && watch->wrapper_ && watch->stop_ >= 0) {
            wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(watch->wrapper_), watch->queue_);
            watch->registry_ = wl_display_get_registry(watch->wrapper_);
            static const wl_registry_listener Listener = {Global, GlobalRemove};
            wl_registry_add_listener(watch->registry_, &Listener, watch);
            wl_display_roundtrip_queue(display, watch->queue_);
        }
        if (!watch->seat_) {
            delete watch;
            return nullptr;
        }
        Watching = true;
        SDL_SetEventFilter(KeepFocus, nullptr);
        watch->thread_ = std::thread([watch] { watch->Run(); });
        return watch;
    }

    ~KeyWatch() {
        if (thread_.joinable()) {
            uint64_t one = 1;
            if (write(stop_, &one, sizeof one) < 0) {}
            thread_.join();
        }
        if (Watching) SDL_SetEventFilter(nullptr, nullptr);
        Watching = false;
        FocusOurs = false;
        DropKeymap();
        if (keyboard_) wl_keyboard_destroy(keyboard_);
        if (seat_) wl_seat_destroy(seat_);
        if (registry_) wl_registry_destroy(registry_);
        if (wrapper_) wl_proxy_wrapper_destroy(wrapper_);
        if (queue_) wl_event_queue_destroy(queue_);
        if (context_) xkb_context_unref(context_);
        if (stop_ >= 0) close(stop_);
    }

  private:
    KeyWatch() = default;

    // Reads the connection whenever it has something, along with SDL's pump
    // and the presenter (libwayland lets each prepared reader through), and
    // runs this queue's handlers at once.
    void Run() {
        for (;;) {
            while (wl_display_prepare_read_queue(display_, queue_) != 0)
                if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return;
            wl_display_flush(display_);
            pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {stop_, POLLIN, 0}};
            int ready = poll(fds, 2, -1);
            if (ready < 0 || fds[1].revents || !(fds[0].revents & POLLIN)) {
                wl_display_cancel_read(display_);
                if (ready < 0 && errno == EINTR) continue;
                return;
            }
            if (wl_display_read_events(display_) != 0) return;
            if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return;
            // A leave with the keyboard still there is the window's losing the
            // focus; one that came with the keyboard's going is not.
            if (left_) {
                left_ = false;
                SDL_Event event{};
                event.window.type = SDL_WINDOWEVENT;
                event.window.timestamp = SDL_GetTicks();
                event.window.windowID = window_;
                event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                event.window.data1 = OwnFocus;
                SDL_PushEvent(&event);
            }
        }
    }

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<KeyWatch*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) != 0 || self->seat_) return;
        self->seat_ =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
        static const wl_seat_listener Listener = {Capabilities, Name};
        wl_seat_add_listener(self->seat_, &Listener, self);
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static void Name(void*, wl_seat*, const char*) {}

    static void Capabilities(void* data, wl_seat* seat, uint32_t caps) {
        auto* self = static_cast<KeyWatch*>(data);
        const bool has = caps & WL_SEAT_CAPABILITY_KEYBOARD;
        if (has && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            static const wl_keyboard_listener Listener = {Keymap, Enter, Leave, Key, Modifiers, RepeatInfo};
            wl_keyboard_add_listener(self->keyboard_, &Listener, self);
            FocusOurs = false;  // until its keymap tells
            // At once: the key may follow within a millisecond.
            wl_display_flush(self->display_);
        } else if (!has && self->keyboard_) {
            if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(self->keyboard_)) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
                wl_keyboard_release(self->keyboard_);
            else
                wl_keyboard_destroy(self->keyboard_);
            self->keyboard_ = nullptr;
            self->DropKeymap();
            self->left_ = false;
            FocusOurs = true;
        }
    }

    void DropKeymap() {
        if (state_) xkb_state_unref(state_);
        if (keymap_) xkb_keymap_unref(keymap_);
        state_ = nullptr;
        keymap_ = nullptr;
        ours_ = false;
    }

    static void Keymap(void* data, wl_keyboard*, uint32_t format, int fd, uint32_t size) {
        auto* self = static_cast<KeyWatch*>(data);
        self->DropKeymap();
        void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                                                                : MAP_FAILED;
        close(fd);
        if (text == MAP_FAILED) return;
        self->keymap_ = xkb_keymap_new_from_buffer(self->context_, static_cast<const char*>(text),
                                                   strnlen(static_cast<const char*>(text), size),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
        if (!self->keymap_) return;
        self->state_ = xkb_state_new(self->keymap_);
        self->ours_ = self->state_ && Unnamed(self->keymap_);
        FocusOurs = self->ours_;
    }

    static void Enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
        auto* self = static_cast<KeyWatch*>(data);
        if (!self->ours_) return;
        // Held as the keyboard came (or as the window got the focus): new input.
        for (auto* key = static_cast<uint32_t*>(keys->data);
             reinterpret_cast<char*>(key) < static_cast<char*>(keys->data) + keys->size; ++key)
            self->Send(*key, true);
    }

    static void Leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
        auto* self = static_cast<KeyWatch*>(data);
        if (self->ours_ && surface == self->surface_) self->left_ = true;
    }

    static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        auto* self = static_cast<KeyWatch*>(data);
        if (self->ours_) self->Send(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }

    static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t group) {
        auto* self = static_cast<KeyWatch*>(data);
        if (self->state_) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
    }

    static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    void Send(uint32_t key, bool down) {
        xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, key + 8);
        SDL_Keycode code = sdlkeys::KeyOfKeysym(sym, xkb_keysym_to_utf32(sym));
        if (!code) return;
        Uint16 mods = 0;
        auto active = [this](const char* name) {
            return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        if (active(XKB_MOD_NAME_SHIFT)) mods |= KMOD_LSHIFT;
        if (active(XKB_MOD_NAME_CTRL)) mods |= KMOD_LCTRL;
        if (active(XKB_MOD_NAME_ALT)) mods |= KMOD_LALT;
        SDL_Event event{};
        event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.timestamp = SDL_GetTicks();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        event.key.keysym.sym = code;
        event.key.keysym.mod = mods;
        SDL_PushEvent(&event);
    }

    wl_display* display_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    bool ours_ = false;  // the keymap names no layout: its keys are ours to send
    bool left_ = false;  // the picture's window was left in this batch of events
    Uint32 window_ = 0;  // the picture's window
    wl_surface* surface_ = nullptr;
    int stop_ = -1;
    std::thread thread_;
};

KeyWatch* WatchKeys(wl_display* display, SDL_Window* window, wl_surface* surface) {
    return KeyWatch::Start(display, window, surface);
}

void StopKeys(KeyWatch* watch) { delete watch; }

}  // namespace waylandkeys

// libxkbcommon calls this too, for our own lookups: only SDL's are kept out.
extern "C" int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                                                xkb_level_index_t level, const xkb_keysym_t** syms) {
    using Lookup = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);
    static const auto Next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level"));
    static const void* const Sdl = waylandkeys::LibraryOf(reinterpret_cast<void*>(&SDL_PushEvent));
    *syms = nullptr;
    if (!Next) return 0;
    if (waylandkeys::Watching && waylandkeys::LibraryOf(__builtin_return_address(0)) == Sdl &&
        waylandkeys::Unnamed(keymap))
        return 0;
    return Next(keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, level, syms);
}
