// Our window system and DirectDraw: the Windows behaviours the program relies on.
#include <cstring>
#include <string>
#include <vector>

#include "flipping_pair.h"
#include "queue.h"
#include "scenario.h"

using namespace headless;

namespace {

// Every message Recorder receives, in order. Tests clear it before the steps whose messages they
// compare.
std::vector<UINT> Seen;
// What Recorder answers to WM_CREATE. The first test shows that -1 makes CreateWindowEx return
// null after WM_CREATE and WM_DESTROY.
LRESULT CreateAnswer;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Seen.push_back(message);
    if (message == WM_CREATE) return CreateAnswer;
    return DefWindowProc(window, message, wParam, lParam);
}

// Registers a class under the given name and creates a 10x10 popup of it with Recorder as its
// procedure. Each test passes its own name.
HWND MakeWindow(const char* name) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = name;
    RegisterClassEx(&wc);
    return CreateWindowEx(0, name, "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(Platform, CreationAnsweredMinusOneDestroysTheWindow) {
    InFreshProcess([] {
        CreateAnswer = -1;
        EXPECT_EQ(MakeWindow("A"), nullptr);
        EXPECT_EQ(Seen, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
        Seen.clear();
        CreateAnswer = 0;
        HWND w = MakeWindow("B");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Seen, (std::vector<UINT>{WM_CREATE}));
        ShowWindow(w, SW_SHOWNORMAL);
        // Showing with SW_SHOWNORMAL activates the window, so WM_ACTIVATE is the last message
        // seen.
        EXPECT_EQ(Seen.back(), static_cast<UINT>(WM_ACTIVATE));
        EXPECT_TRUE(DestroyWindow(w));
        EXPECT_EQ(Seen.back(), static_cast<UINT>(WM_DESTROY));
        size_t count = Seen.size();
        // A second DestroyWindow on the same handle fails, sends no message, and ShowWindow then
        // also fails.
        EXPECT_FALSE(DestroyWindow(w)) << "a window that is gone";
        EXPECT_EQ(Seen.size(), count);
        EXPECT_FALSE(ShowWindow(w, SW_HIDE));
    });
}

TEST(Platform, PostedMessagesComeBeforeTimersAndQuit) {
    InFreshProcess([] {
        HWND w = MakeWindow("C");
        ASSERT_EQ(SetTimer(w, 9, 10, nullptr), 9u);
        // With 50 ms passing on each empty poll, the first empty PeekMessage already lets the 10
        // ms timer fall due.
        SetIdleMicros(50000);  // every empty poll lets 50 ms pass
        MSG m;
        EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        PostMessage(w, WM_KEYDOWN, 'X', 0);
        PostQuitMessage(3);
        PostMessage(w, WM_KEYDOWN, 'Y', 0);
        std::vector<std::pair<UINT, WPARAM>> order;
        // Expected order: both posted keys in the order they were posted, then the quit message,
        // even though it was posted between them, then the timer. The cap of five polls ends the
        // loop if messages keep coming, and exactly four are expected.
        for (int i = 0; i < 5 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) order.push_back({m.message, m.wParam});
        EXPECT_EQ(order, (std::vector<std::pair<UINT, WPARAM>>{
                             {WM_KEYDOWN, 'X'}, {WM_KEYDOWN, 'Y'}, {WM_QUIT, 3}, {WM_TIMER, 9}}));
        EXPECT_TRUE(KillTimer(w, 9));
        EXPECT_FALSE(KillTimer(w, 9));
    });
}

TEST(Platform, WsprintfFormatsAndStaysWithinItsLimit) {
    char buffer[2048];
    EXPECT_EQ(wsprintf(buffer, "a %s b", "xyz"), 7);
    EXPECT_STREQ(buffer, "a xyz b");
    std::string longText(3000, 'q');
    // The 2048-byte buffer has room, yet the output stops at 1023 characters, which is wsprintf's
    // own limit.
    EXPECT_EQ(wsprintf(buffer, "%s!", longText.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
}

TEST(Platform, BltFastRefusesRectanglesOutsideEitherSurface) {
    struct Case {
        DWORD x, y;
        RECT source;
        bool accepted;
    };
    // The destination is 100x100 and the source 16x16. Placed at 92, the 8-wide copy ends at 100,
    // the edge. At 93 it would end at 101. DWORD(-1) wraps to the largest place. A right edge of
    // 17 lies past the source, and a left edge equal to the right edge is an empty copy.
    const Case cases[] = {
        {0, 0, {0, 0, 8, 8}, true},          {92, 92, {0, 0, 8, 8}, true},  // touches the far corner
        {93, 92, {0, 0, 8, 8}, false},                                      // one column off the destination
        {DWORD(-1), 0, {0, 0, 8, 8}, false},                                // a negative place
        {0, 0, {-1, 0, 7, 8}, false},                                       // outside the source
        {0, 0, {0, 0, 17, 8}, false},        {0, 0, {4, 4, 4, 8}, false},   // empty
    };
    InFreshProcess([&] {
        HWND w = MakeWindow("D");
        FlippingPair d(w, 100, 100);
        LPDIRECTDRAWSURFACE source = d.Plain(16, 16), target = d.Plain(100, 100);
        // Copied pixels become 7 and the target is reset to 0 for each case, so counting the
        // non-zero bytes measures how much was written.
        FillSurface(source, 7);
        for (const Case& c : cases) {
            FillSurface(target, 0);
            RECT r = c.source;
            HRESULT hr = target->BltFast(c.x, c.y, source, &r, DDBLTFAST_WAIT);
            EXPECT_EQ(hr == DD_OK, c.accepted) << c.x << "," << c.y;
            SurfaceImage image = ReadSurface(target);
            size_t changed = 0;
            for (uint8_t b : image.bytes) changed += b != 0;
            // An accepted copy changes exactly width × height bytes, and a refused one changes
            // none.
            EXPECT_EQ(changed, c.accepted ? size_t((r.right - r.left) * (r.bottom - r.top)) : 0u);
        }
    });
}

TEST(Platform, KeyedCopySkipsTheKeyAndFlipExchangesThePair) {
    InFreshProcess([] {
        HWND w = MakeWindow("E");
        FlippingPair d(w, 64, 64);
        LPDIRECTDRAWSURFACE sheet = d.Plain(4, 1);
        const uint8_t row[4] = {226, 227, 228, 227};
        PaintSurface(sheet, [&](int x, int) { return row[x]; });
        RECT all{0, 0, 4, 1};
        // Until a key is set on the sheet, a keyed copy fails. DDERR_NOCOLORKEY below shows that
        // the refused range and the out-of-range index left no key behind.
        EXPECT_NE(d.back->BltFast(0, 0, sheet, &all, DDBLTFAST_SRCCOLORKEY), DD_OK) << "no key set yet";
        DDCOLORKEY range{226, 228}, wide{300, 300};
        EXPECT_EQ(sheet->SetColorKey(DDCKEY_SRCBLT, &range), DDERR_UNSUPPORTED) << "one index, never a range";
        EXPECT_EQ(sheet->SetColorKey(DDCKEY_SRCBLT, &wide), DDERR_INVALIDPARAMS);
        EXPECT_EQ(d.back->BltFast(0, 0, sheet, &all, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
        DDCOLORKEY key{227, 227};
        ASSERT_EQ(sheet->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        // A surface cannot be both source and destination, even with a key set.
        EXPECT_EQ(sheet->BltFast(0, 0, sheet, &all, 0), DDERR_UNSUPPORTED) << "no copies within a surface";
        FillSurface(d.back, 9);
        FillSurface(d.front, 5);
        ASSERT_EQ(d.back->BltFast(0, 0, sheet, &all, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
        ASSERT_EQ(d.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        SurfaceImage front = ReadSurface(d.front), back = ReadSurface(d.back);
        // Pixels holding key 227 keep the back buffer's 9, and 226 and 228 come through. After the
        // flip this is the front buffer, and the old front, filled with 5, is now the back.
        EXPECT_EQ((std::vector<int>{front.at(0, 0), front.at(1, 0), front.at(2, 0), front.at(3, 0), front.at(9, 9)}),
                  (std::vector<int>{226, 9, 228, 9, 9}));
        EXPECT_EQ(back.at(0, 0), 5);
        EXPECT_EQ(LastScreen().pixels[2], 228) << "the flip shows the new front";
    });
}

TEST(Platform, ReferenceCountsAndTheChain) {
    InFreshProcess([] {
        HWND w = MakeWindow("F");
        {
            FlippingPair d(w, 32, 32);
            PALETTEENTRY entries[256] = {};
            LPDIRECTDRAWPALETTE palette = nullptr;
            ASSERT_EQ(d.dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
            d.front->SetPalette(palette);
            // After SetPalette the front surface holds a reference to the palette, so the caller's
            // release leaves a count of 1.
            EXPECT_EQ(palette->Release(), 1u) << "the surface holds it";
            // The DirectDraw object, the pair's two surfaces, and the palette.
            EXPECT_EQ(LiveObjects(), 1 + 2 + 1);
            // Releasing the back buffer's own reference leaves the chain.
            d.back->Release();
            // Releasing the back buffer leaves the live count unchanged, because the front's chain
            // still holds it. Releasing the front removes the front, the back and the palette,
            // leaving only the DirectDraw object.
            EXPECT_EQ(LiveObjects(), 4);
            EXPECT_EQ(d.front->Release(), 0u);
            EXPECT_EQ(LiveObjects(), 1) << "chain and its palette go with the primary";
            EXPECT_EQ(d.dd->Release(), 0u);
        }
        EXPECT_EQ(LiveObjects(), 0);
        // Exclusive control needs a live window.
        LPDIRECTDRAW dd = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // A cooperative level with no window is refused, and without exclusive control
        // SetDisplayMode is refused too.
        EXPECT_NE(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        EXPECT_NE(dd->SetDisplayMode(800, 600, 8), DD_OK) << "no mode without exclusive control";
        dd->Release();
    });
}

// Keyed copies at the widths the frame uses (digits, cards, captions) and
// at others, over every index: the key alone is left out.
TEST(Platform, KeyedCopiesLeaveOutTheKeyAloneAtEveryWidth) {
    InFreshProcess([] {
        HWND w = MakeWindow("G");
        FlippingPair d(w, 300, 8);
        LPDIRECTDRAWSURFACE sheet = d.Plain(256, 4);
        // Row y holds every index, shifted by y, and the key every fifth pixel.
        PaintSurface(sheet, [](int x, int y) { return x % 5 == 4 ? uint8_t(227) : uint8_t(x + y); });
        DDCOLORKEY key{227, 227};
        ASSERT_EQ(sheet->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        // The widths sit around 8 (7, 8, 9, 15) and run up to the full 256-wide sheet.
        for (int width : {1, 7, 8, 9, 15, 32, 64, 200, 256}) {
            FillSurface(d.back, 5);
            RECT r{0, 0, width, 4};
            ASSERT_EQ(d.back->BltFast(3, 2, sheet, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK) << width;
            SurfaceImage image = ReadSurface(d.back);
            int wrong = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 300; ++x) {
                    // The copy is placed at (3, 2). Every pixel outside it, and every keyed pixel
                    // inside it, must keep the fill value 5.
                    int sx = x - 3, sy = y - 2;
                    bool inside = sx >= 0 && sx < width && sy >= 0 && sy < 4;
                    int expected = 5;
                    if (inside && sx % 5 != 4 && uint8_t(sx + sy) != 227) expected = uint8_t(sx + sy);
                    wrong += image.at(x, y) != expected;
                }
            EXPECT_EQ(wrong, 0) << "width " << width;
        }
    });
}

// Focus as a back end reports it: a shown window is activated and
// deactivated; a hidden one takes no focus.
TEST(Platform, FocusActivatesOnlyAShownWindow) {
    InFreshProcess([] {
        HWND w = MakeWindow("H");
        Seen.clear();
        win_SetFocus(true);
        // A hidden window gets no WM_ACTIVATE when focus arrives, and SW_SHOWNA shows the window
        // without activating it.
        EXPECT_TRUE(Seen.empty()) << "a hidden window took the focus";
        ShowWindow(w, SW_SHOWNA);
        EXPECT_TRUE(Seen.empty()) << "shown without activation";
        win_SetFocus(true);
        win_SetFocus(true);
        win_SetFocus(false);
        // The second win_SetFocus(true) repeats the current state and sends nothing, so one
        // activation and one deactivation are seen.
        EXPECT_EQ(Seen, (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATE})) << "one change each way";
        ShowWindow(w, SW_HIDE);
        Seen.clear();
        win_SetFocus(true);
        EXPECT_TRUE(Seen.empty());
        EXPECT_FALSE(WindowVisible());
    });
}

// The screen's colours come from the palette of the front buffer, at once,
// and stay with it over flips.
TEST(Platform, TheScreenTakesTheFrontBuffersPaletteAtOnceAndKeepsItOverFlips) {
    InFreshProcess([] {
        HWND w = MakeWindow("I");
        FlippingPair d(w, 16, 16);
        auto make = [&](uint8_t red, uint8_t green, uint8_t blue) {
            PALETTEENTRY entries[256] = {};
            // Only entry 5 differs between the two palettes, so the screen's entry 5 shows which
            // palette is in use.
            entries[5] = {red, green, blue, 0};
            LPDIRECTDRAWPALETTE p = nullptr;
            EXPECT_EQ(d.dd->CreatePalette(DDPCAPS_8BIT, entries, &p, nullptr), DD_OK);
            return p;
        };
        auto colour = [] {
            const PALETTEENTRY& e = LastScreen().palette[5];
            return std::vector<int>{e.peRed, e.peGreen, e.peBlue};
        };
        LPDIRECTDRAWPALETTE first = make(10, 20, 30), second = make(200, 100, 50);
        ASSERT_EQ(d.front->SetPalette(first), DD_OK);
        EXPECT_EQ(colour(), (std::vector<int>{10, 20, 30})) << "without a flip";
        for (int flip = 1; flip <= 2; ++flip) {
            ASSERT_EQ(d.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
            EXPECT_EQ(colour(), (std::vector<int>{10, 20, 30}))
                << "the palette travelled with the pixels, flip " << flip;
        }
        ASSERT_EQ(d.front->SetPalette(second), DD_OK);
        EXPECT_EQ(colour(), (std::vector<int>{200, 100, 50}));
        // Makes the next SetPalette fail with DDERR_GENERIC. The screen must keep the second
        // palette's colours afterwards.
        FailAt(Call::SetPalette, 1, DDERR_GENERIC);
        EXPECT_NE(d.front->SetPalette(first), DD_OK);
        EXPECT_EQ(colour(), (std::vector<int>{200, 100, 50})) << "a failed call changes nothing";
    });
}

// What back ends redraw from: the front buffer, from its first present,
// through flips, until a new mode or its release; padded rows included.
TEST(Platform, TheShownPictureIsTheFrontBufferWhileItIsOnTheScreen) {
    InFreshProcess([] {
        HWND w = MakeWindow("K");
        // Pads each surface row by 5 bytes, so a 24-pixel row has a pitch of 29. The pixel helper
        // indexes rows by pitch, and returns -1 when no picture is shown.
        SetPitchPadding(5);
        FlippingPair d(w, 24, 16);
        auto pixel = [](int x, int y) {
            DamagePicture p = win_ShownPicture();
            return p.pixels ? int(p.pixels[size_t(y) * p.pitch + x]) : -1;
        };
        EXPECT_EQ(pixel(0, 0), -1) << "nothing presented yet: the mode's black";
        FillSurface(d.front, 3);
        EXPECT_EQ(pixel(23, 15), 3) << "a write to the front buffer shows at once";
        DamagePicture shown = win_ShownPicture();
        EXPECT_EQ(std::vector<int>({shown.pitch, shown.width, shown.height}), std::vector<int>({29, 24, 16}));
        FillSurface(d.back, 8);
        EXPECT_EQ(pixel(23, 15), 3) << "the back buffer is not on the screen";
        // The front has 3 and the back has 8. The first flip shows 8 and the second shows 3 again.
        // After SetDisplayMode nothing is shown until a flip, which then shows 8, the buffer that
        // last held 8.
        ASSERT_EQ(d.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        EXPECT_EQ(pixel(23, 15), 8);
        ASSERT_EQ(d.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        EXPECT_EQ(pixel(0, 0), 3);
        ASSERT_EQ(d.dd->SetDisplayMode(24, 16, 8), DD_OK);
        EXPECT_EQ(pixel(0, 0), -1) << "a new mode starts black";
        ASSERT_EQ(d.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        EXPECT_EQ(pixel(0, 0), 8);
        EXPECT_EQ(d.front->Release(), 0u);
        EXPECT_EQ(pixel(0, 0), -1) << "the front buffer went";
        d.dd->Release();
    });
}

// Nothing reaches a destroyed window: what was posted to it, its timers,
// new posts and input from the system are dropped.
TEST(Platform, ADestroyedWindowReceivesNothingMore) {
    InFreshProcess([] {
        HWND w = MakeWindow("J");
        ShowWindow(w, SW_SHOWNORMAL);
        ASSERT_EQ(SetTimer(w, 4, 10, nullptr), 4u);
        PostMessage(w, WM_KEYDOWN, 'B', 0);
        // Queues system input while the window still exists. It is dropped with the post and the
        // timer once the window is destroyed.
        win_PostInput(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(DestroyWindow(w));
        EXPECT_FALSE(PostMessage(w, WM_KEYDOWN, 'C', 0));
        win_PostInput(WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(win_MainWindow(), nullptr);
        Seen.clear();
        SetIdleMicros(50000);
        MSG m;
        int taken = 0;
        // Ten polls let 500 ms pass, well beyond the 10 ms timer, so a timer that survived the
        // window would be taken here.
        for (int i = 0; i < 10; ++i)
            if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                ++taken;
                DispatchMessage(&m);
            }
        EXPECT_EQ(taken, 0);
        EXPECT_TRUE(Seen.empty());
    });
}
