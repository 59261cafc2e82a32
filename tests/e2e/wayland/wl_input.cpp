// A keyboard and a mouse for the end-to-end tests under a Wayland compositor
// without input devices: a virtual keyboard and a virtual pointer that stay
// for the whole run, driven by lines on stdin and answered with "ok" once
// the compositor has them.
//   key CODE...          press and release each Linux key code in turn
//   move DX DY           relative pointer motion in compositor pixels
//   stream N US DX DY    N such motions, one every US microseconds, kept to
//                        absolute deadlines (a hand's rate, which a line per
//                        motion and its round trip cannot keep)
//   to X Y WIDTH HEIGHT  absolute pointer motion within a layout of that extent
// With the argument "keyboard", no pointer: XWayland's clients see an X
// pointer jump from the server's own place to the seat's when one comes.
// Where the compositor has no virtual keyboards and pointers (KWin), KDE's
// fake input instead: keys then go through the seat's own keymap, and "to"
// takes compositor coordinates (WIDTH and HEIGHT unused). KWin offers it
// only to clients it trusts (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in tests).
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "virtual-input-client-protocol.h"
#ifdef WL_INPUT_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif

namespace {

wl_seat* Seat = nullptr;
zwlr_virtual_pointer_manager_v1* Pointers = nullptr;
zwp_virtual_keyboard_manager_v1* Keyboards = nullptr;
#ifdef WL_INPUT_FAKE_INPUT
org_kde_kwin_fake_input* Fake = nullptr;
#endif

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, [[maybe_unused]] uint32_t version) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !Seat)
        Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        Pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        Keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
#ifdef WL_INPUT_FAKE_INPUT
    // Keys came with version 4.
    else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        Fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
#endif
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

uint32_t NowMs() {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The keys the tests type, by Linux key code + 8, and no key code past 255:
// Xwayland cannot take those, and its clients lose their display.
const char Keymap[] = R"(xkb_keymap {
  xkb_keycodes "velkaro-tests" {
    minimum = 8; maximum = 255;
    <ESC> = 9; <AE01> = 10; <AE02> = 11; <AE03> = 12; <AE04> = 13; <AE05> = 14; <AE06> = 15; <AE07> = 16;
    <AB05> = 56; <LALT> = 64; <SPCE> = 65; <FK04> = 70; <LFSH> = 50;
  };
  xkb_types "velkaro-tests" { include "complete" };
  xkb_compat "velkaro-tests" { include "complete" };
  xkb_symbols "velkaro-tests" {
    key <ESC> { [ Escape ] }; key <AE01> { [ 1, exclam ] }; key <AE02> { [ 2, at ] };
    key <AE03> { [ 3, numbersign ] }; key <AE04> { [ 4, dollar ] }; key <AE05> { [ 5, percent ] };
    key <AE06> { [ 6, asciicircum ] }; key <AE07> { [ 7, ampersand ] }; key <AB05> { [ b, B ] };
    key <SPCE> { [ space ] }; key <FK04> { [ F4 ] };
    key <LALT> { [ Alt_L ] }; key <LFSH> { [ Shift_L ] };
    modifier_map Mod1 { <LALT> }; modifier_map Shift { <LFSH> };
  };
};
)";

// Hands the compositor the keymap; false when it could not.
bool SendKeymap(zwp_virtual_keyboard_v1* keyboard) {
    const size_t size = sizeof Keymap;  // with its terminating zero, as the protocol asks
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    bool sent = fd >= 0 && write(fd, Keymap, size) == ssize_t(size);
    if (sent) {
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
        zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    }
    if (fd >= 0) close(fd);
    return sent;
}

// The keyboard and pointer, through whichever protocol the compositor has.
struct Devices {
    zwlr_virtual_pointer_v1* pointer = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    bool fake = false;
    bool withPointer = true;

    void Key(uint32_t code, bool down) {
        uint32_t state = down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
#ifdef WL_INPUT_FAKE_INPUT
        if (fake) return org_kde_kwin_fake_input_keyboard_key(Fake, code, state);
#endif
        zwp_virtual_keyboard_v1_key(keyboard, NowMs(), code, state);
    }
    void Move(double dx, double dy) {
#ifdef WL_INPUT_FAKE_INPUT
        if (fake)
            return org_kde_kwin_fake_input_pointer_motion(Fake, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
#endif
        zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
        zwlr_virtual_pointer_v1_frame(pointer);
    }
    void To(unsigned x, unsigned y, unsigned w, unsigned h) {
#ifdef WL_INPUT_FAKE_INPUT
        if (fake)
            return org_kde_kwin_fake_input_pointer_motion_absolute(Fake, wl_fixed_from_int(int(x)),
                                                                   wl_fixed_from_int(int(y)));
#endif
        zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), x, y, w, h);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
};

// Makes the devices; false (with a line on stderr) when the compositor has
// no protocol for them.
bool Open(Devices& d) {
    if (Pointers && Keyboards && Seat) {
        d.pointer = d.withPointer ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer(Pointers, Seat) : nullptr;
        d.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(Keyboards, Seat);
        if (!SendKeymap(d.keyboard)) {
            std::fprintf(stderr, "wl_input: no keymap\n");
            return false;
        }
        return true;
    }
#ifdef WL_INPUT_FAKE_INPUT
    if (Fake) {
        org_kde_kwin_fake_input_authenticate(Fake, "wl_input", "end-to-end tests");
        d.fake = true;
        return true;
    }
#endif
    std::fprintf(stderr, "wl_input: the compositor offers neither virtual pointers and keyboards nor fake input\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Devices devices;
    devices.withPointer = !(argc > 1 && std::strcmp(argv[1], "keyboard") == 0);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl_input: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener Listener = {Global, GlobalRemove};
    wl_registry_add_listener(registry, &Listener, nullptr);
    wl_display_roundtrip(display);
    if (!Open(devices)) return 1;
    wl_display_roundtrip(display);
    std::printf("ok\n");
    std::fflush(stdout);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        double dx, dy;
        unsigned x, y, w, h, count, interval;
        int used = 0;
        if (!devices.withPointer && (line[0] == 'm' || line[0] == 't' || line[0] == 's')) {
            std::printf("? no pointer\n");
            std::fflush(stdout);
            continue;
        }
        if (std::sscanf(line, "stream %u %u %lf %lf", &count, &interval, &dx, &dy) == 4) {
            // A late wake-up never sends moves together: that would be a faster hand.
            auto due = std::chrono::steady_clock::now();
            for (unsigned i = 0; i < count; ++i) {
                if (i > 0) {
                    due = std::max(due, std::chrono::steady_clock::now()) + std::chrono::microseconds(interval);
                    std::this_thread::sleep_until(due);
                }
                devices.Move(dx, dy);
                if (wl_display_flush(display) < 0) return 1;
            }
        } else if (std::sscanf(line, "move %lf %lf", &dx, &dy) == 2) {
            devices.Move(dx, dy);
        } else if (std::sscanf(line, "to %u %u %u %u", &x, &y, &w, &h) == 4) {
            devices.To(x, y, w, h);
        } else if (std::sscanf(line, "key%n", &used) == 0 && used == 3) {
            unsigned code;
            int more;
            for (const char* p = line + used; std::sscanf(p, "%u%n", &code, &more) == 1; p += more) {
                devices.Key(code, true);
                devices.Key(code, false);
            }
        } else {
            std::printf("? %s", line);
            std::fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    if (devices.keyboard) zwp_virtual_keyboard_v1_destroy(devices.keyboard);
    if (devices.pointer) zwlr_virtual_pointer_v1_destroy(devices.pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
