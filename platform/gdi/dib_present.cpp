// The picture in the main window: scaled into an 8-bit DIB section whose
// colour table is the palette (dib_picture.cpp does the arithmetic), black
// bars around it, and only what changed blitted.
#include <cstring>

#include "dib_picture.h"
#include "gdi_backend.h"
#include "modes.h"

namespace gdibackend {

namespace {

void FreeScaled() {
    if (Gdi.scaledDC) {
        SelectObject(Gdi.scaledDC, Gdi.scaledOld);
        DeleteDC(Gdi.scaledDC);
    }
    if (Gdi.scaled) DeleteObject(Gdi.scaled);
    Gdi.scaledDC = NULL;
    Gdi.scaled = NULL;
}

void Blit(HDC dc, const scaler::Rect& s) {
    if (s.w <= 0 || s.h <= 0 || !Gdi.scaledDC) return;
    const scaler::Rect& p = Gdi.picture.Placement();
    BitBlt(dc, s.x, s.y, s.w, s.h, Gdi.scaledDC, s.x - p.x, s.y - p.y, SRCCOPY);
}

}  // namespace

bool PictureReady() { return Gdi.picture.HasBits(); }

pointer::Mapping PictureMapping() { return {Gdi.picture.Placement(), Gdi.picture.Width(), Gdi.picture.Height()}; }

// The whole client area: bars black, the picture from the DIB section.
void PaintAll(HDC dc) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    scaler::Rect bars[4];
    int n = Gdi.picture.Bars(bars);
    for (int i = 0; i < n; ++i) {
        RECT bar = {bars[i].x, bars[i].y, bars[i].x + bars[i].w, bars[i].y + bars[i].h};
        FillRect(dc, &bar, black);
    }
    const scaler::Rect& p = Gdi.picture.Placement();
    if (Gdi.scaledDC) {
        Blit(dc, p);
    } else if (p.w > 0 && p.h > 0) {
        RECT all = {p.x, p.y, p.x + p.w, p.y + p.h};
        FillRect(dc, &all, black);
    }
}

// The picture or the window changed size: a new placement and DIB section.
void Relayout() {
    RECT client = {0, 0, 0, 0};
    if (Gdi.main) GetClientRect(Gdi.main, &client);
    FreeScaled();
    Gdi.picture.Layout(client.right, client.bottom);
    const scaler::Rect& p = Gdi.picture.Placement();
    if (Gdi.picture.Width() <= 0 || p.w <= 0 || p.h <= 0) return;

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    static_assert(sizeof(dibpicture::DibColour) == sizeof(RGBQUAD), "colour table entries");
    info.header.biSize = sizeof info.header;
    info.header.biWidth = p.w;
    info.header.biHeight = -p.h;  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    std::memcpy(info.colours, Gdi.picture.Colours(), sizeof info.colours);
    void* bits = nullptr;
    Gdi.scaled = CreateDIBSection(Gdi.mainDC, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, NULL, 0);
    if (!Gdi.scaled) return;
    Gdi.scaledDC = CreateCompatibleDC(Gdi.mainDC);
    Gdi.scaledOld = SelectObject(Gdi.scaledDC, Gdi.scaled);
    Gdi.picture.AttachBits(static_cast<uint8_t*>(bits), win_ShownPicture());
}

}  // namespace gdibackend

// --- backend.h ----------------------------------------------------------

using namespace gdibackend;

void bk_CloseDisplay() {}  // the window stays: a mode switch opens the display again at once

bool bk_ModeOffered(int width, int height) { return modes::IsOffered(width, height); }

int bk_PitchFor(int width) { return width; }

bool bk_SetMode(int width, int height) {
    if (!Gdi.main || !modes::IsOffered(width, height)) return false;
    Gdi.picture.SetPicture(width, height);
    Relayout();
    KeepCursor();
    if (!PictureReady()) return false;
    PaintAll(Gdi.mainDC);
    return true;
}

void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PaletteColour* palette,
                bool paletteChanged, const DamageRegion& damage) {
    if (!Gdi.main || width != Gdi.picture.Width() || height != Gdi.picture.Height() || !PictureReady()) return;
    if (paletteChanged && Gdi.picture.SetPalette(reinterpret_cast<const uint8_t*>(palette)))
        SetDIBColorTable(Gdi.scaledDC, 0, 256, reinterpret_cast<const RGBQUAD*>(Gdi.picture.Colours()));
    scaler::Rect blits[DamageRegion::Capacity];
    int n = Gdi.picture.Update({pixels, pitch, width, height}, damage, blits);
    for (int i = 0; i < n; ++i) Blit(Gdi.mainDC, blits[i]);
}
