// The browser back end: the picture on a canvas, DOM events as window
// messages, the browser's clock. The program's loop never waits, so the
// flip yields to the browser until its next animation frame (Asyncify), and
// so does a loop that draws nothing. The page (page/velkaro-page.js) hands
// the module a `host` object; everything here talks to it.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../portable/backend.h"
#include "../portable/test_hooks.h"
#include "cp1251.h"
#include "keys.h"
#include "modes.h"
#include "pointer.h"
#include "scaler.h"
#include "shown_picture.h"
#include "web_input.h"

// --- the page's side ------------------------------------------------------

// JavaScript inside: a C++ formatter would break its arrows.
// clang-format off
EM_JS(double, web_Now, (), { return Module.host.now(); });
EM_JS(int, web_VirtualFrameMicros, (), { return Module.host.virtualFrameMicros || 0; });
EM_JS(void, web_FaultName, (char* name, int size), { stringToUTF8(Module.host.fault, name, size); });
EM_JS(void, web_CanvasSize, (int* size), {
    const s = Module.host.canvasSize();
    HEAP32[size >> 2] = s[0];
    HEAP32[(size >> 2) + 1] = s[1];
});
// The page's events are objects with a `type` and named numbers. Their one
// layout: the kinds by type name, the numbers read into fields by name.
#define WEB_EVENT_KINDS(K) \
    K(KeyDown, keydown) K(KeyUp, keyup) K(PointerMove, pointermove) K(Tap, tap) K(LayoutChanged, layout) \
    K(Focus, focus) K(Visibility, visibility) K(Close, close)
#define WEB_EVENT_FIELDS(F)                                                                              \
    F(X, x) F(Y, y) F(Unit, unit) F(ViewCount, view) F(Buttons, buttons) F(Shift, shift) F(Ctrl, ctrl) \
    F(Repeat, repeat) F(Key, key) F(On, on)

// The next event's kind (0 for a type this back end does not know, -1 when
// none is left), its fields and its KeyboardEvent.code.
EM_JS(int, web_TakeEvent, (const char* types, const char* names, double* fields, char* code, int codeSize), {
    const e = Module.host.takeEvent();
    if (!e) return -1;
    if (!Module.eventLayout)
        Module.eventLayout = { types: UTF8ToString(types).trim().split(' '),
                              names: UTF8ToString(names).trim().split(' ') };
    Module.eventLayout.names.forEach((n, i) => { HEAPF64[(fields >> 3) + i] = Number(e[n]) || 0; });
    stringToUTF8(e.code || "", code, codeSize);
    return Module.eventLayout.types.indexOf(e.type) + 1;
});
EM_JS(void, web_Put, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
    Module.host.put(HEAPU8, rgba, width, height, x, y, w, h);
});
EM_JS(void, web_ShowCursor, (int visible), { Module.host.showCursor(visible); });
EM_JS(void, web_ShowStage, (int visible), { Module.host.showStage(visible); });
EM_JS(void, web_Ended, (int code), { Module.host.ended(code); });
EM_ASYNC_JS(void, web_WaitFrame, (), { await Module.host.waitFrame(); });
// Gives the page its turn: until an event comes or `millis` pass.
EM_ASYNC_JS(void, web_Wait, (double millis), { await Module.host.waitEvent(millis); });
// Shows the box, or waits a little longer for it to close: 1 once closed.
EM_ASYNC_JS(int, web_MessageBox, (const char* text, const char* caption), {
    return await Module.host.messageBox(text ? UTF8ToString(text) : null,
                                        caption ? UTF8ToString(caption) : null);
});
// clang-format on

namespace {

#define WEB_KIND(kind, type) kind,
#define WEB_TYPE(kind, type) #type " "
#define WEB_FIELD(field, name) field,
#define WEB_NAME(field, name) #name " "
enum EventKind { NoKind, WEB_EVENT_KINDS(WEB_KIND) };
enum EventField { WEB_EVENT_FIELDS(WEB_FIELD) FieldCount };
constexpr char EventTypes[] = WEB_EVENT_KINDS(WEB_TYPE);
constexpr char EventFields[] = WEB_EVENT_FIELDS(WEB_NAME);

// The back end's state, all of it.
struct WebBackend {
    // Virtual time for tests: each flip and the empty poll before it make
    // one frame period, as velkaro-capture counts them.
    int virtualFrame = -1;
    uint64_t virtualNow = 0;
    double startMillis = 0;

    char faultName[32] = {};  // the step a page asks to fail, by CallName

    bool displayOpen = false;
    int canvasWidth = 0, canvasHeight = 0;  // device pixels
    int width = 0, height = 0;              // the mode
    shownpicture::ShownPicture shown{scaler::CanvasRgba};
    std::vector<uint32_t> canvas;  // RGBA, as ImageData holds it

    webinput::Page page;
    webinput::View view;
    double pointerUnit = 1;  // one CSS pixel in device pixels, as the last pointer event had it
};

WebBackend Web;

pointer::Mapping PointerMapping() { return {Web.shown.Place(), Web.width, Web.height, Web.pointerUnit}; }

// A pointer event's unit and view: a new one is first given to the layer
// as where the pointer now stands.
void PointerSeenAt(double x, double y, double unit, int viewCount) {
    bool newUnit = unit != Web.pointerUnit;
    Web.pointerUnit = unit;
    if (webinput::NewView(Web.view, viewCount) || newUnit) in_PointerLayout(PointerMapping(), {true, x, y}, false);
}

// A page may ask for one step to fail, to show the fatal message.
HRESULT FaultAsked(Call call) { return std::strcmp(CallName(call), Web.faultName) == 0 ? DDERR_GENERIC : 0; }

bool Virtual() {
    if (Web.virtualFrame < 0) Web.virtualFrame = web_VirtualFrameMicros();
    return Web.virtualFrame > 0;
}

scaler::Target CanvasTarget() { return {Web.canvas.data(), ptrdiff_t(Web.canvasWidth) * 4}; }

void Put(const scaler::Rect& r) {
    web_Put(reinterpret_cast<const uint8_t*>(Web.canvas.data()), Web.canvasWidth, Web.canvasHeight, r.x, r.y, r.w, r.h);
}

// The whole canvas again, at its current size: bars and picture.
void Relayout() {
    int size[2];
    web_CanvasSize(size);
    Web.canvasWidth = size[0];
    Web.canvasHeight = size[1];
    if (Web.canvasWidth <= 0 || Web.canvasHeight <= 0) return;
    Web.canvas.assign(size_t(Web.canvasWidth) * Web.canvasHeight, Web.shown.Black());
    Web.shown.Relayout(Web.width, Web.height, Web.canvasWidth, Web.canvasHeight);
    in_PointerLayout(PointerMapping(), {}, false);
    DamageRegion all;
    DamageSetAll(all, Web.width, Web.height);
    scaler::Rect written[DamageRegion::Capacity];
    Web.shown.Scale(win_ShownPicture(), all, CanvasTarget(), written);
    Put({0, 0, Web.canvasWidth, Web.canvasHeight});
}

void OnKey(bool down, bool repeat, uint32_t character, const char* code) {
    unsigned vk;
    keys::KeyMessage m;
    if (webinput::KeyEvent(Web.page, down, repeat, character, code, &vk, &m)) in_Key(vk, down, repeat, Web.page.mods);
}

}  // namespace

uint64_t bk_NowMicros() {
    if (Virtual()) return Web.virtualNow;
    return uint64_t((web_Now() - Web.startMillis) * 1000.0);
}

void bk_PumpEvents() {
    double f[FieldCount];
    char code[32];
    for (int kind; (kind = web_TakeEvent(EventTypes, EventFields, f, code, sizeof code)) >= 0;) {
        switch (kind) {
        case KeyDown:
        case KeyUp: OnKey(kind == KeyDown, f[Repeat] != 0, uint32_t(f[Key]), code); break;
        case PointerMove:
            if (!Web.displayOpen || !(f[Unit] > 0)) break;
            PointerSeenAt(f[X], f[Y], f[Unit], int(f[ViewCount]));
            in_PointerMoved(f[X], f[Y], webinput::Buttons(unsigned(f[Buttons])), f[Shift] != 0, f[Ctrl] != 0);
            break;
        case Tap:
            if (!Web.displayOpen || !(f[Unit] > 0)) break;
            PointerSeenAt(f[X], f[Y], f[Unit], int(f[ViewCount]));
            in_PointerTap(f[X], f[Y]);
            break;
        case LayoutChanged:
            if (Web.displayOpen) Relayout();
            break;
        case Focus: in_Focus(webinput::FocusChanged(Web.page, f[On] != 0)); break;
        case Visibility: in_Focus(webinput::VisibilityChanged(Web.page, f[On] != 0)); break;
        case Close: in_Close(); break;
        default: break;
        }
    }
}

void bk_WaitUntil(uint64_t deadline) {
    uint64_t now = bk_NowMicros();
    if (Virtual()) {
        // The empty poll before a flip is part of its frame; a test's clock
        // does not wait on the page.
        Web.virtualNow += deadline > now ? deadline - now : 1;
        if (deadline > now) web_Wait(0);
        return;
    }
    if (deadline > now) web_Wait((deadline - now) / 1000.0);
}

void bk_ScreenSize(int* width, int* height) {
    int size[2];
    web_CanvasSize(size);
    *width = size[0] > 0 ? size[0] : modes::Fallback.width;
    *height = size[1] > 0 ? size[1] : modes::Fallback.height;
}

void bk_ShowWindow(bool visible) { web_ShowStage(visible); }
void bk_ShowCursor(bool visible) { web_ShowCursor(visible); }

bool bk_OpenDisplay() {
    Web.displayOpen = true;
    return true;
}

void bk_CloseDisplay() { Web.displayOpen = false; }

bool bk_ModeOffered(int width, int height) { return modes::IsOffered(width, height); }

bool bk_SetMode(int width, int height) {
    if (!Web.displayOpen) return false;
    Web.width = width;
    Web.height = height;
    Web.shown.SetPalette(nullptr);
    Relayout();
    return true;
}

int bk_PitchFor(int width) { return width; }

void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PaletteColour* palette,
                bool paletteChanged, const DamageRegion& damage) {
    if (!Web.displayOpen || Web.canvas.empty()) return;
    if (paletteChanged) Web.shown.SetPalette(reinterpret_cast<const uint8_t*>(palette));
    scaler::Rect written[DamageRegion::Capacity];
    int n = Web.shown.Scale({pixels, pitch, width, height}, damage, CanvasTarget(), written);
    for (int i = 0; i < n; ++i) Put(written[i]);
}

void bk_Flipped() {
    if (Virtual()) Web.virtualNow += uint64_t(Web.virtualFrame - 1);
    web_WaitFrame();
}

void bk_MessageBox(const char* text, const char* caption) {
    std::string message = cp1251::Cp1251ToUtf8(text), title = cp1251::Cp1251ToUtf8(caption);
    // Like the system's box, it keeps timers and activation going while open.
    for (int closed = web_MessageBox(message.c_str(), title.c_str()); !closed;
         closed = web_MessageBox(nullptr, nullptr))
        win_ModalPump();
}

int main() {
    Web.startMillis = web_Now();
    web_FaultName(Web.faultName, sizeof Web.faultName);
    if (Web.faultName[0]) win_SetFaultHook(FaultAsked);
    int code = win_RunProgram();
    web_Ended(code);
    return code;
}
