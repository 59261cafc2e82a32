// SDL 2.26 looks up keys of a keyboard whose keymap has no layout name (a
// virtual keyboard: wtype's, an on-screen keyboard's, a remote desktop's) in
// the layout the last modifiers event told. A keyboard that has just come
// reports the keys it holds on entering the window, before any modifiers
// event, and SDL then asks for layout XKB_LAYOUT_INVALID, which
// libxkbcommon 1.5 does not check: it reads past the key's layouts and
// crashes. This definition in the program comes before libxkbcommon's for
// SDL's calls, and asks for the first layout instead.
#include <dlfcn.h>

#include <cstdint>

struct xkb_keymap;

namespace {

using GetSymsByLevel = int (*)(xkb_keymap*, uint32_t, uint32_t, uint32_t, const uint32_t**);
constexpr uint32_t LayoutInvalid = 0xffffffffu;

}  // namespace

extern "C" int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, uint32_t key, uint32_t layout, uint32_t level,
                                                const uint32_t** syms) {
    static const auto Next = reinterpret_cast<GetSymsByLevel>(dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level"));
    if (!Next) {
        *syms = nullptr;
        return 0;
    }
    return Next(keymap, key, layout == LayoutInvalid ? 0 : layout, level, syms);
}
