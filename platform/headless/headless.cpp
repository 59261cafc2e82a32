// The headless back end: a virtual clock, scripted input, fault injection
// and an in-memory screen. Nothing here sleeps or touches a real display.
#include "headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../portable/ddraw_objects.h"
#include "../portable/queue.h"
#include "../common/modes.h"

namespace headless {
namespace {

// One scripted input. It is delivered at most once, on the first pump after its trigger is due.
struct Scheduled {
    Trigger when;
    UINT message;  // 0: pointer motion to (wParam, lParam), through the layer's input
    WPARAM wParam;
    LPARAM lParam;
    bool delivered;
};

struct Fault {
    Call call;
    // FaultOf returns `result` when `call` reaches this number.
    int at;  // absolute call number
    HRESULT result;
};

int DesktopWidth = 800, DesktopHeight = 600;
std::vector<std::pair<int, int>> OfferedModes() {
    std::vector<std::pair<int, int>> all;
    for (const modes::Size& m : modes::Offered) all.push_back({m.width, m.height});
    return all;
}
std::vector<std::pair<int, int>> Modes = OfferedModes();
// Bytes added to each row's width to make the pitch.
int PitchPadding;
// 600,000,000 µs is ten minutes of virtual time; past that, the pump aborts the run. BoxMicros
// starts at 0, so a message box returns at once.
uint64_t FrameMicros = 16667, IdleMicros = 1000, BoxMicros, LimitMicros = 600000000ull;
bool DisplayAvailable = true;
bool CaptureScreen = true;
bool CheckDamage = false;
// Starts true, so the first present copies the whole picture.
bool ShownStale = true;  // some picture was presented and not copied
DamageReport Checked;

uint64_t Now;
uint64_t FlipCount;
int Presents;
bool Cursor = true, Visible;
int Calls[static_cast<int>(Call::Count)];
std::vector<Fault> Faults;
std::vector<Scheduled> Script;
std::function<void(uint64_t)> FlipHook;
std::vector<MessageBoxRecord> Boxes;
std::vector<Wait> Waits;
Screen Shown;

HRESULT FaultOf(Call call) {
    // The count is per call kind. The first fault in the list that matches this number wins, and 0
    // means success.
    int n = ++Calls[static_cast<int>(call)];
    for (const Fault& f : Faults)
        if (f.call == call && f.at == n) return f.result;
    return 0;
}

// Every call of the layer asks here, from the start.
const bool FaultsHooked = (win_SetFaultHook(FaultOf), true);

// AtMillis is measured in virtual time, so a value of 5 is due at Now ≥ 5000; any other trigger is
// due by flips.
bool Due(const Trigger& t) { return t.kind == Trigger::AtMillis ? Now >= t.value * 1000 : FlipCount >= t.value; }

void Schedule(Trigger when, UINT message, WPARAM wParam, LPARAM lParam) {
    Script.push_back({when, message, wParam, lParam, false});
}

}  // namespace

void SetDesktop(int width, int height) { DesktopWidth = width, DesktopHeight = height; }
void SetModes(std::vector<std::pair<int, int>> modes) { Modes = std::move(modes); }
void SetPitchPadding(int bytes) { PitchPadding = bytes; }
void SetFrameMicros(uint64_t micros) { FrameMicros = micros; }
void SetIdleMicros(uint64_t micros) { IdleMicros = micros; }
void SetDisplayAvailable(bool available) { DisplayAvailable = available; }
void SetMessageBoxMicros(uint64_t micros) { BoxMicros = micros; }
void SetTimeLimitMicros(uint64_t micros) { LimitMicros = micros; }
void SetCaptureScreen(bool capture) { CaptureScreen = capture; }
void SetCheckDamage(bool check) {
    CheckDamage = check;
    Checked = {};
}
const DamageReport& DamageCheck() { return Checked; }

void FailAt(Call call, int nth, HRESULT result) {
    // nth counts from now: after 3 calls, nth 2 fails call 5.
    Faults.push_back({call, Calls[static_cast<int>(call)] + nth, result});
}
int CallCount(Call call) { return Calls[static_cast<int>(call)]; }

void Key(Trigger when, unsigned virtualKey, int repeat) {
    // The low word is the repeat count, and bit 30 (previous key state) is clear.
    Schedule(when, WM_KEYDOWN, virtualKey, MAKELPARAM(repeat, 0));
}
void SysKey(Trigger when, unsigned virtualKey, bool altHeld) {
    // 0x2000 in the high word sets bit 29 of lParam, the context code that says Alt was held.
    Schedule(when, WM_SYSKEYDOWN, virtualKey, MAKELPARAM(1, altHeld ? 0x2000 : 0));
}
// Message 0 marks motion that goes straight to the pointer input.
void Motion(Trigger when, int x, int y) { Schedule(when, 0, WPARAM(x), LPARAM(y)); }
void Mouse(Trigger when, int x, int y, unsigned keyFlags) { Schedule(when, WM_MOUSEMOVE, keyFlags, MAKELPARAM(x, y)); }
void Activate(Trigger when, unsigned state, bool minimized) {
    Schedule(when, WM_ACTIVATE, MAKEWPARAM(state, minimized ? 1 : 0), 0);
}
void Close(Trigger when) { Schedule(when, WM_CLOSE, 0, 0); }
void Post(Trigger when, unsigned message, uintptr_t wParam, intptr_t lParam) {
    Schedule(when, message, wParam, lParam);
}
void OnFlip(std::function<void(uint64_t)> hook) { FlipHook = std::move(hook); }

uint64_t NowMicros() { return Now; }
uint64_t Flips() { return FlipCount; }
int LiveObjects() {
    return ddraw_LiveObjects(ObjectKind::DirectDraw) + ddraw_LiveObjects(ObjectKind::Surface) +
           ddraw_LiveObjects(ObjectKind::Palette);
}
int LiveObjectsOfKind(ObjectKind kind) { return ddraw_LiveObjects(kind); }
bool CursorVisible() { return Cursor; }
bool WindowVisible() { return Visible; }
int PresentCount() { return Presents; }
const std::vector<MessageBoxRecord>& MessageBoxes() { return Boxes; }
const std::vector<Wait>& IdleWaits() { return Waits; }
const Screen& LastScreen() { return Shown; }

}  // namespace headless

using namespace headless;

uint64_t bk_NowMicros() { return Now; }

void bk_PumpEvents() {
    if (Now > LimitMicros) {
        std::fprintf(stderr, "headless: the run passed its time limit of %llu us\n",
                     static_cast<unsigned long long>(LimitMicros));
        // Aborting ends a run that would otherwise idle forever on virtual time.
        std::abort();
    }
    // Every due entry goes out in script order during one pump.
    for (Scheduled& s : Script) {
        if (s.delivered || !Due(s.when)) continue;
        s.delivered = true;
        if (s.message)
            win_PostInput(s.message, s.wParam, s.lParam);
        else
            in_PointerMoved(double(s.wParam), double(s.lParam), 0, false, false);
    }
}

// A poll costs IdleMicros; a wait jumps to its deadline or to the next
// scripted input by time, whichever is first.
void bk_WaitUntil(uint64_t deadline) {
    if (deadline <= Now) {
        // Even a poll advances time, so a busy loop reaches its deadline and the time limit.
        Now += IdleMicros;
        return;
    }
    Waits.push_back({Now, deadline, FlipCount});
    uint64_t until = deadline;
    for (const Scheduled& s : Script)
        if (!s.delivered && s.when.kind == Trigger::AtMillis) until = std::min(until, s.when.value * 1000);
    // With the deadline at 26,000, Now at 10,000 and an entry due at 15 ms, Now becomes 15,000. An
    // entry already due but not yet pumped moves time on by IdleMicros instead.
    Now = until > Now ? until : Now + IdleMicros;
}

void bk_ScreenSize(int* width, int* height) {
    *width = DesktopWidth;
    *height = DesktopHeight;
}

void bk_ShowWindow(bool visible) { Visible = visible; }
void bk_ShowCursor(bool visible) { Cursor = visible; }
bool bk_OpenDisplay() { return DisplayAvailable; }
void bk_CloseDisplay() {}

bool bk_ModeOffered(int width, int height) {
    return std::find(Modes.begin(), Modes.end(), std::make_pair(width, height)) != Modes.end();
}

// Pointer positions are given in the mode's pixels.
bool bk_SetMode(int width, int height) {
    // Identity mapping at scale 1, with no cursor to warp to.
    in_PointerLayout({{0, 0, width, height}, width, height, 1.0}, {}, false);
    return true;
}

int bk_PitchFor(int width) { return width + PitchPadding; }

namespace {

void NoteWrong(const std::string& what) {
    // Every mismatch is counted, but only the first is described.
    if (Checked.wrongStretches++ == 0) Checked.firstWrong = "present " + std::to_string(Checked.presents) + " " + what;
}

void NoteWrong(int x, int y, int width, int height) {
    NoteWrong("at (" + std::to_string(x) + ", " + std::to_string(y) + ") of " + std::to_string(width) + "x" +
              std::to_string(height));
}

// Row by row, the stretches the damage leaves out must match the last
// picture. Cheap enough to run over every frame of the soak.
// A new palette recolours every pixel, so it needs the whole picture too,
// and it must be announced: a back end looks at the entries only then.
void CheckAgainstShown(const uint8_t* pixels, int pitch, int width, int height, const PALETTEENTRY* palette,
                       bool paletteChanged, const DamageRegion& damage) {
    ++Checked.presents;
    const int64_t area = DamageArea(damage);
    Checked.damagedPixels += static_cast<uint64_t>(area);
    // Until a picture has been copied, the damage totals are kept but nothing is compared.
    if (ShownStale) return;  // nothing to compare with
    const bool whole = area == int64_t(width) * height;
    if (Shown.width != width || Shown.height != height) {
        // After a size change, only damage covering the whole picture is correct.
        if (!whole) NoteWrong(0, 0, width, height);
        return;
    }
    static const PALETTEENTRY None[256] = {};
    // A null palette compares as all zeros, as the copy below stores it.
    const bool newEntries = std::memcmp(palette ? palette : None, Shown.palette, sizeof Shown.palette) != 0;
    if (newEntries && !paletteChanged) NoteWrong("with new palette entries not announced");
    if ((newEntries || paletteChanged) && !whole) {
        NoteWrong("with a new palette but not the whole picture damaged");
        return;
    }
    // For each row, x walks forward. A damage rectangle starting at or before x skips x to its
    // right edge; one starting later cuts the undamaged stretch at its left. With width 10 and
    // damage [2,5), columns 0–1 and 5–9 are compared.
    for (int y = 0; y < height; ++y) {
        const uint8_t* now = pixels + static_cast<size_t>(y) * pitch;
        const uint8_t* before = &Shown.pixels[static_cast<size_t>(y) * width];
        int x = 0;
        while (x < width) {
            int end = width;  // the undamaged stretch from x
            bool covered = false;
            for (int i = 0; i < damage.count; ++i) {
                const DamageRect& r = damage.rects[i];
                if (y < r.top || y >= r.bottom || r.right <= x) continue;
                if (r.left <= x) {
                    covered = true;
                    x = r.right;
                    break;
                }
                end = std::min(end, r.left);
            }
            if (covered) continue;
            if (std::memcmp(now + x, before + x, static_cast<size_t>(end - x)) != 0) {
                int at = x;
                while (now[at] == before[at]) ++at;
                NoteWrong(at, y, width, height);
            }
            x = end;
        }
    }
}

}  // namespace

// Like a real screen, the copy changes only where the damage says.
void bk_Present(const uint8_t* pixels, int pitch, int width, int height, const PaletteColour* colours,
                bool paletteChanged, const DamageRegion& damage) {
    auto palette = reinterpret_cast<const PALETTEENTRY*>(colours);
    ++Presents;
    if (!CaptureScreen && !CheckDamage) {
        // No copy is kept, so the next copy must restart from the whole picture.
        ShownStale = true;
        return;
    }
    if (CheckDamage) CheckAgainstShown(pixels, pitch, width, height, palette, paletteChanged, damage);
    DamageRegion copied = damage;
    // A restart copies the whole picture whatever the damage says.
    bool restart = ShownStale || Shown.width != width || Shown.height != height;
    if (restart) {
        Shown.width = width;
        Shown.height = height;
        Shown.pixels.resize(static_cast<size_t>(width) * height);
        DamageSetAll(copied, width, height);
        ShownStale = false;
    }
    // Copies only the damaged rectangles from the source pitch into rows of exactly `width`
    // pixels.
    DamageCopy(copied, pixels, pitch, Shown.pixels.data(), width);
    // Like a presenter, the colours are taken only when announced.
    if (paletteChanged || restart) {
        if (palette)
            std::memcpy(Shown.palette, palette, sizeof Shown.palette);
        else
            std::memset(Shown.palette, 0, sizeof Shown.palette);
    }
}

void bk_Flipped() {
    ++FlipCount;
    // Each flip costs one frame of virtual time before the hook sees the new count.
    Now += FrameMicros;
    if (FlipHook) FlipHook(FlipCount);
}

void bk_MessageBox(const char* text, const char* caption) {
    // Records whether a main window existed, whether it was visible, and how many objects were
    // alive at the box.
    Boxes.push_back({text, caption, win_MainWindow() != nullptr, Visible, LiveObjects()});
    // The box's own loop keeps timers and activation running while it is open.
    for (uint64_t end = Now + BoxMicros; Now < end;) {
        // Time passes in 1000 µs steps, each pumping the program once, until BoxMicros have gone.
        Now += 1000;
        win_ModalPump();
    }
}
