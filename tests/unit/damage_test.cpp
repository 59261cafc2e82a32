// Damage: the region arithmetic, and the region each flip hands the back end
// checked against the pixels (the headless screen compares every pixel
// outside it with the picture presented before).
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "backend.h"
#include "damage.h"
#include "damage_support.h"
#include "display/display.h"
#include "flipping_pair.h"
#include "scenario.h"

using namespace headless;

namespace {

std::vector<std::vector<int>> Rects(const DamageRegion& region) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < region.count; ++i) {
        const DamageRect& r = region.rects[i];
        out.push_back({r.left, r.top, r.right, r.bottom});
    }
    std::sort(out.begin(), out.end());
    return out;
}

LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

HWND PairWindow(int w, int h) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = "Pair";
    RegisterClassEx(&wc);
    return CreateWindowEx(0, "Pair", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

// A bare flipping pair with a window of its own.
struct Pair : FlippingPair {
    Pair(int w, int h) : FlippingPair(PairWindow(w, h), w, h) {}
    LPDIRECTDRAWPALETTE Palette(uint8_t tint) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) entries[i] = {uint8_t(i), tint, uint8_t(255 - i), 0};
        LPDIRECTDRAWPALETTE p = nullptr;
        EXPECT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &p, nullptr), DD_OK);
        return p;
    }
};

}  // namespace

TEST(Damage, RectanglesMergeWhereItCostsNothingAndStaySeparateElsewhere) {
    struct Case {
        const char* what;
        std::vector<DamageRect> added;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"empty and inverted rectangles add nothing", {{5, 5, 5, 9}, {9, 9, 3, 3}}, {}},
        {"clipped to the picture", {{-10, -10, 20, 20}, {90, 50, 150, 70}}, {{0, 0, 20, 20}, {90, 50, 100, 70}}},
        {"a rectangle inside another is dropped", {{10, 10, 50, 50}, {20, 20, 30, 30}}, {{10, 10, 50, 50}}},
        {"one covering another replaces it", {{20, 20, 30, 30}, {10, 10, 50, 50}}, {{10, 10, 50, 50}}},
        {"side by side along a row becomes one", {{0, 0, 8, 12}, {8, 0, 16, 12}, {16, 0, 24, 12}}, {{0, 0, 24, 12}}},
        {"a sprite moved two pixels: one box", {{10, 10, 74, 42}, {12, 11, 76, 43}}, {{10, 10, 76, 43}}},
        {"far apart stay apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
        {"a merge that reaches a third takes it too",
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 0, 30, 10}},
         {{0, 0, 30, 10}}},
    };
    for (const Case& c : cases) {
        DamageRegion region;
        for (const DamageRect& r : c.added) DamageAdd(region, r, 100, 80);
        EXPECT_EQ(Rects(region), c.expected) << c.what;
    }
}

TEST(Damage, AFullListMergesTheCheapestPairAndNeverLosesAPixel) {
    // One far-apart square more than the list holds: the two nearest merge.
    DamageRegion region;
    const int n = DamageRegion::Capacity;
    for (int i = 0; i < n; ++i) DamageAdd(region, {i * 60, 0, i * 60 + 10, 10}, 1000, 1000);
    DamageAdd(region, {0, 20, 10, 30}, 1000, 1000);
    EXPECT_EQ(region.count, n);
    EXPECT_EQ(Rects(region)[0], (std::vector<int>{0, 0, 10, 30}));

    // Random rectangles: the region stays within its list and covers every
    // pixel ever added.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        DamageRegion r;
        std::vector<bool> added(64 * 48);
        for (int n = 0; n < 20; ++n) {
            int x = int(random() % 70) - 3, y = int(random() % 52) - 2;
            DamageRect d{x, y, x + int(random() % 20), y + int(random() % 15)};
            DamageAdd(r, d, 64, 48);
            for (int py = std::max(d.top, 0); py < std::min(d.bottom, 48); ++py)
                for (int px = std::max(d.left, 0); px < std::min(d.right, 64); ++px) added[py * 64 + px] = true;
        }
        ASSERT_LE(r.count, DamageRegion::Capacity);
        int64_t covered = 0;
        for (int py = 0; py < 48; ++py)
            for (int px = 0; px < 64; ++px) {
                bool in = DamageCovers(r, px, py);
                covered += in;
                ASSERT_TRUE(!added[py * 64 + px] || in) << "round " << round << " lost (" << px << ", " << py << ")";
            }
        EXPECT_EQ(DamageArea(r), covered) << "overlaps are counted once";
    }
}

// The narrowing: what a flip hands the back end, from the two buffers of a
// pair. Pictures are zero but for the listed pixels of the next one.
TEST(Damage, NarrowingKeepsBoxesAroundRealDifferencesAndWhereBothWereWritten) {
    struct Pixel {
        int x, y;
    };
    struct Case {
        const char* what;
        int width, height;
        std::vector<Pixel> differing;
        std::vector<DamageRect> nextWritten, shownWritten;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"written but unchanged: nothing", 40, 30, {}, {{0, 0, 40, 30}}, {}, {}},
        {"one pixel changed", 40, 30, {{7, 5}}, {{0, 0, 40, 30}}, {}, {{7, 5, 8, 6}}},
        {"the box around the changes inside a small write",
         40,
         30,
         {{3, 20}, {12, 4}, {30, 9}},
         {{0, 0, 40, 30}},
         {},
         {{3, 4, 31, 21}}},
        {"a change outside what was written is not looked for", 40, 30, {{35, 25}}, {{0, 0, 20, 20}}, {}, {}},
        {"each write narrowed on its own",
         100,
         30,
         {{2, 2}, {90, 20}},
         {{0, 0, 10, 10}, {80, 15, 100, 30}},
         {},
         {{2, 2, 3, 3}, {90, 20, 91, 21}}},
        {"where the other buffer was written the screen is unknown",
         40,
         30,
         {},
         {{0, 0, 20, 20}},
         {{10, 12, 40, 30}},
         {{10, 12, 20, 20}}},
        {"its writes outside ours hand nothing on", 40, 30, {}, {{0, 0, 10, 10}}, {{20, 20, 30, 30}}, {}},
        {"a large write is narrowed tile by tile: two far changes stay two boxes",
         256,
         192,
         {{10, 10}, {200, 150}},
         {{0, 0, 256, 192}},
         {},
         {{10, 10, 11, 11}, {200, 150, 201, 151}}},
        {"tiles are counted from the write's corner: one tile, one box",
         300,
         200,
         {{60, 40}, {70, 41}},
         {{30, 30, 300, 200}},
         {},
         {{60, 40, 71, 42}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> next(size_t(c.width) * c.height), shown(next.size());
        for (const Pixel& p : c.differing) next[size_t(p.y) * c.width + p.x] = 9;
        DamageRegion nextWritten, shownWritten;
        for (const DamageRect& r : c.nextWritten) DamageAdd(nextWritten, r, c.width, c.height);
        for (const DamageRect& r : c.shownWritten) DamageAdd(shownWritten, r, c.width, c.height);
        DamageRegion out = DamageNarrow({next.data(), c.width, c.width, c.height}, nextWritten,
                                        {shown.data(), c.width, c.width, c.height}, shownWritten);
        EXPECT_EQ(Rects(out), c.expected) << c.what;
    }
}

// Rows are compared several pixels at a time: differences on either side of
// every boundary, in writes that start and end anywhere in a row, as wide
// as the frame's copies (7 to 64) and wider, against a pixel-by-pixel box.
TEST(Damage, NarrowingFindsTheExactBoxWhereverInTheRowTheDifferencesFall) {
    constexpr int Width = 160, Height = 40;
    std::mt19937 random(33);
    const int lefts[] = {0, 1, 5, 7, 8, 9, 15, 16, 17, 63};
    const int widths[] = {1, 7, 8, 9, 15, 16, 17, 32, 33, 64, 65, 97};
    for (int left : lefts)
        for (int width : widths)
            for (int changes : {0, 1, 2, 5}) {
                const DamageRect write{left, 3, left + width, 3 + 1 + int(random() % 30)};
                std::vector<uint8_t> next(size_t(Width) * Height), shown(next.size());
                for (size_t i = 0; i < next.size(); ++i) next[i] = shown[i] = uint8_t(random());
                // Changes inside the write, and some outside it, which must be ignored.
                for (int k = 0; k < changes; ++k) {
                    int x = write.left + int(random() % unsigned(width));
                    int y = write.top + int(random() % unsigned(write.bottom - write.top));
                    next[size_t(y) * Width + x] ^= uint8_t(1 + random() % 255);
                    next[size_t(Height - 1) * Width + (x + 70) % Width] ^= 0x40;
                }
                DamageRect box{Width, Height, 0, 0};
                for (int y = write.top; y < write.bottom; ++y)
                    for (int x = write.left; x < write.right; ++x)
                        if (next[size_t(y) * Width + x] != shown[size_t(y) * Width + x])
                            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                   std::max(box.bottom, y + 1)};
                std::vector<std::vector<int>> expected;
                if (box.left < box.right) expected.push_back({box.left, box.top, box.right, box.bottom});
                DamageRegion written, none;
                DamageAdd(written, write, Width, Height);
                DamageRegion out = DamageNarrow({next.data(), Width, Width, Height}, written,
                                                {shown.data(), Width, Width, Height}, none);
                EXPECT_EQ(Rects(out), expected)
                    << "write at " << left << ", " << width << " wide, " << changes << " changes";
            }
}

// What the back end is told must be exact over everything the program does:
// bring-up, styles (painting both buffers through locks), mode switches
// (new surfaces and palettes), refused copies and failed flips.
TEST(Damage, EveryPresentedPictureDiffersFromTheLastOnlyInsideItsDamage) {
    InFreshProcess([] {
        SetCheckDamage(true);
        for (int i = 0; i < 9; ++i) Key(AfterFrames(10 + i * 25), 'B');
        // Switches between modes of the same width too (320x200 to 320x240, 640x400 to 640x480).
        const unsigned modes[] = {'1', '2', '7', '3', '7', '4', '5', '6', '2'};
        for (int i = 0; i < 9; ++i) Key(AfterFrames(30 + i * 28), modes[i]);
        OnFlip([](uint64_t flips) {
            if (flips == 100) FailAt(Call::BltFast, 2, DDERR_GENERIC);
            if (flips == 120) FailAt(Call::Flip, 1, DDERR_GENERIC);
            if (flips == 150) FailAt(Call::BltFast, 1, DDERR_INVALIDRECT);
        });
        Close(AfterFrames(300));
        EXPECT_EQ(RunWinMain(), 0);
        const DamageReport& report = DamageCheck();
        EXPECT_GE(report.presents, 300u);
        EXPECT_EQ(report.wrongStretches, 0u) << report.firstWrong;
    });
}

// Steady frames present a few small rectangles, not the screen.
TEST(Damage, ASteadyFrameDamagesTheCardsAndThePanelOnly) {
    InFreshProcess([] {
        Key(AfterFrames(0), 'B');
        OnFlip([](uint64_t flips) {
            if (flips == 20) SetCheckDamage(true);  // from here on: steady frames only
        });
        Close(AfterFrames(120));
        EXPECT_EQ(RunWinMain(), 0);
        const DamageReport& report = DamageCheck();
        ASSERT_GE(report.presents, 90u);
        EXPECT_EQ(report.wrongStretches, 0u) << report.firstWrong;
        // Around three moving cards with their captions, and the panel's
        // changing digits: no more than 2% of 800x600. A box around all
        // the cards at once would be several times that.
        uint64_t perFrame = report.damagedPixels / report.presents;
        EXPECT_GT(perFrame, 3u * 32 * 16) << "the cards move every frame";
        EXPECT_LT(perFrame, 800u * 600 / 50);
    });
}

// The check itself sees a change it was not told of: pixels written through
// a pointer kept past Unlock.
TEST(Damage, TheCheckCatchesAWriteTheDamageMissed) {
    InFreshProcess([] {
        SetCheckDamage(true);
        uint8_t* stale = nullptr;
        int pitch = 0;
        OnFlip([&](uint64_t flips) {
            if (flips == 5) {
                DDSURFACEDESC desc{};
                desc.dwSize = sizeof desc;
                ASSERT_EQ(BackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
                stale = static_cast<uint8_t*>(desc.lpSurface);
                pitch = desc.lPitch;
                BackBuffer->Unlock(nullptr);
            }
            if (flips == 7) stale[599 * pitch + 799] ^= 0x55;  // the same buffer is the back one again
        });
        Close(AfterFrames(12));
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_GT(DamageCheck().wrongStretches, 0u);
        EXPECT_NE(DamageCheck().firstWrong.find("(799, 599)"), std::string::npos) << DamageCheck().firstWrong;
    });
}

// The check sees a new palette that comes without the whole picture, or
// without being announced: a presenter would show old colours.
TEST(Damage, TheCheckCatchesAPaletteChangeWithoutTheWholePicture) {
    struct Case {
        const char* what;
        bool newEntries, announced, whole, wrong;
    };
    const Case cases[] = {
        {"same palette, a small damage", false, false, false, false},
        {"new palette, the whole picture", true, true, true, false},
        {"new palette, a small damage", true, true, false, true},
        {"the same palette announced, a small damage", false, true, false, true},
        {"new entries not announced", true, false, true, true},
    };
    for (const Case& c : cases) {
        InFreshProcess([&c] {
            SetCheckDamage(true);
            std::vector<uint8_t> pixels(8 * 4, 3);
            PaletteColour first[256] = {}, second[256];
            first[3] = {10, 20, 30, 0};
            std::memcpy(second, first, sizeof second);
            if (c.newEntries) second[3] = {30, 20, 10, 0};
            DamageRegion all, corner;
            DamageSetAll(all, 8, 4);
            DamageAdd(corner, {0, 0, 1, 1}, 8, 4);
            bk_Present(pixels.data(), 8, 8, 4, first, true, all);
            bk_Present(pixels.data(), 8, 8, 4, second, c.announced, c.whole ? all : corner);
            EXPECT_EQ(DamageCheck().wrongStretches > 0, c.wrong) << c.what << ": " << DamageCheck().firstWrong;
        });
    }
}

// A palette change presents the front buffer while the program may hold it
// locked: what it writes after that must still reach the screen.
TEST(Damage, WritesToALockedFrontBufferAfterAPaletteChangeAreReported) {
    InFreshProcess([] {
        SetCheckDamage(true);
        Pair pair(64, 48);
        LPDIRECTDRAWPALETTE palette = pair.Palette(0);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(pair.front->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        ASSERT_EQ(pair.front->SetPalette(palette), DD_OK);
        static_cast<uint8_t*>(desc.lpSurface)[10 * desc.lPitch + 20] = 77;
        ASSERT_EQ(pair.front->Unlock(nullptr), DD_OK);
        EXPECT_EQ(DamageCheck().wrongStretches, 0u) << DamageCheck().firstWrong;
        EXPECT_EQ(LastScreen().pixels[10 * 64 + 20], 77);
    });
}

// Everything a flipping pair can be asked, at random: copies into either
// buffer (keyed, plain, from the other buffer, refused), writes through
// locks held across other calls, flips, palette changes, failing calls.
// Every present must differ from the one before only inside its damage,
// and at the end the screen shows the front buffer.
TEST(Damage, ARandomisedFlippingPairNeverChangesThePictureOutsideItsDamage) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        InFreshProcess([seed] {
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::mt19937 random(seed);
            auto below = [&](int n) { return int(random() % unsigned(n)); };
            const int W = 160, H = 120;
            SetCheckDamage(true);
            SetPitchPadding(seed % 3 == 0 ? 5 : 0);  // rows longer than the picture, at times
            Pair pair(W, H);
            LPDIRECTDRAWSURFACE sheet = pair.Plain(48, 40);
            PaintSurface(sheet, [&](int, int) { return below(3) == 0 ? uint8_t(227) : uint8_t(below(256)); });
            DDCOLORKEY key{227, 227};
            ASSERT_EQ(sheet->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
            LPDIRECTDRAWPALETTE palettes[] = {pair.Palette(0), pair.Palette(99)};
            LPDIRECTDRAWSURFACE chain[] = {pair.front, pair.back};
            uint8_t* lockedAt[2] = {};
            int pitch[2] = {};
            const Call failing[] = {Call::BltFast, Call::Lock, Call::Unlock, Call::SetPalette, Call::Flip};
            for (int step = 0; step < 600; ++step) {
                int which = below(2);
                LPDIRECTDRAWSURFACE target = chain[which];
                switch (below(9)) {
                case 0:
                case 1:
                case 2: {
                    LPDIRECTDRAWSURFACE source = below(4) == 0 ? chain[1 - which] : sheet;
                    int sw = source == sheet ? 48 : W, sh = source == sheet ? 40 : H;
                    int l = below(sw), t = below(sh);
                    RECT r{l, t, l + 1 + below(sw - l + 2), t + 1 + below(sh - t + 2)};
                    DWORD flags = source == sheet && below(2) ? DDBLTFAST_SRCCOLORKEY : 0;
                    target->BltFast(DWORD(below(W + 8) - 4), DWORD(below(H)), source, &r, flags | DDBLTFAST_WAIT);
                    break;
                }
                case 3: {
                    if (lockedAt[which]) break;
                    DDSURFACEDESC desc{};
                    desc.dwSize = sizeof desc;
                    if (target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK) {
                        lockedAt[which] = static_cast<uint8_t*>(desc.lpSurface);
                        pitch[which] = desc.lPitch;
                    }
                    break;
                }
                case 4: {
                    if (!lockedAt[which]) break;
                    int x = below(W - 8), y = below(H - 8), w = 1 + below(8), h = 1 + below(8);
                    uint8_t value = uint8_t(below(256));
                    for (int row = y; row < y + h; ++row)
                        std::memset(lockedAt[which] + row * pitch[which] + x, value, w);
                    break;
                }
                case 5:
                    if (lockedAt[which] && target->Unlock(nullptr) == DD_OK) lockedAt[which] = nullptr;
                    break;
                case 6: pair.front->Flip(nullptr, DDFLIP_WAIT); break;
                case 7: pair.front->SetPalette(palettes[below(2)]); break;
                case 8: FailAt(failing[below(5)], 1 + below(3), below(2) ? DDERR_GENERIC : 1); break;
                }
                if (step % 50 == 49) pair.front->Flip(nullptr, DDFLIP_WAIT);
            }
            for (int i = 0; i < 2; ++i)
                for (int tries = 0; lockedAt[i] && tries < 10; ++tries)
                    if (chain[i]->Unlock(nullptr) == DD_OK) lockedAt[i] = nullptr;
            const DamageReport& report = DamageCheck();
            EXPECT_GT(report.presents, 50u);
            // The front buffer, read back (its unlock presents it).
            SurfaceImage front;
            for (int tries = 0; tries < 10 && front.bytes.empty(); ++tries) {
                DDSURFACEDESC desc{};
                desc.dwSize = sizeof desc;
                if (pair.front->Lock(nullptr, &desc, 0, nullptr) != DD_OK) continue;
                const auto* p = static_cast<const uint8_t*>(desc.lpSurface);
                front.width = W, front.height = H, front.pitch = desc.lPitch;
                front.bytes.assign(p, p + size_t(desc.lPitch) * H);
                for (int n = 0; n < 10 && pair.front->Unlock(nullptr) != DD_OK; ++n) {}
            }
            ASSERT_FALSE(front.bytes.empty());
            const Screen& screen = LastScreen();
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) wrong += screen.pixels[size_t(y) * W + x] != front.at(x, y);
            EXPECT_EQ(wrong, 0) << "pixels the screen does not show";
            EXPECT_EQ(report.wrongStretches, 0u) << report.firstWrong;
        });
    }
}
