// backend.h over the GDI host: our Win32 subset on one side, plain calls on
// the other.
#include "../portable/backend.h"
#include "gdi_host.h"
#include "resources.h"
#include "modes.h"

static_assert(sizeof(PALETTEENTRY) == 4, "palette entries cross as four bytes");

uint64_t bk_NowMicros() { return gdihost::NowMicros(); }
void bk_PumpEvents() { gdihost::PumpEvents(); }
void bk_WaitUntil(uint64_t deadline) { gdihost::WaitUntil(deadline); }
void bk_ScreenSize(int* width, int* height) { gdihost::ScreenSize(width, height); }
void bk_ShowWindow(bool visible) { gdihost::ShowWindow(visible); }
void bk_ShowCursor(bool visible) { gdihost::ShowCursor(visible); }
bool bk_OpenDisplay() { return gdihost::OpenDisplay(); }
// The window stays: a mode switch opens the display again at once.
void bk_CloseDisplay() {}
bool bk_ModeOffered(int width, int height) { return modes::IsOffered(width, height); }
bool bk_SetMode(int width, int height) {
    return modes::IsOffered(width, height) && gdihost::SetMode(width, height);
}
int bk_PitchFor(int width) { return width; }

void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PALETTEENTRY* palette,
                bool paletteChanged, const DamageRegion& damage) {
    gdihost::Present(pixels, pitch, width, height, reinterpret_cast<const uint8_t*>(palette),
                     paletteChanged, damage);
}

void bk_Flipped() { gdihost::Flipped(); }
// The preview must never put a box over the settings dialog: without it the
// program's failure path ends with 0 all the same.
void bk_MessageBox(const char* text, const char* caption) {
    if (!gdihost::Previewing()) gdihost::ShowMessage(text, caption);
}
HRESULT bk_Fault(Call) { return 0; }

namespace gdihost {

int RunProgram() { return WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL); }
void ModalPump() { win_ModalPump(); }

}  // namespace gdihost
