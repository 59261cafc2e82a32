// Keys of the screen saver's windows, passed on to the program.
#include "gdi_backend.h"
#include "gdi_keys.h"

namespace gdibackend {

namespace {
bool Held(unsigned vk) { return GetKeyState(int(vk)) < 0; }
}  // namespace

bool ForwardKey(UINT message, WPARAM wParam, LPARAM lParam) {
    if (Gdi.modal) return false;
    gdikeys::ProgramKey key = gdikeys::TranslateKey(message, wParam, lParam, Held);
    if (!key.post) return false;
    in_Key(key.virtualKey, key.down, key.repeat, key.mods);
    // System keys go on to the system too, as the program leaves them.
    return !key.system;
}

}  // namespace gdibackend
