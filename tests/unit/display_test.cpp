// Display bring-up, the surface set, bitmap loading, release and the fatal path.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "resources.h"
#include "scenario.h"
#include "scene/scene.h"
#include "shell/shell.h"

using namespace headless;

namespace {

// Collects the text of every recorded message box in the order shown, checking along the way that
// each box carries the program's caption, so any comparison against it also checks every caption.
std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : MessageBoxes()) {
        EXPECT_EQ(box.caption, "Velkaro");
        texts.push_back(box.text);
    }
    return texts;
}

// Turns step names into the full fatal texts in the same order, ready to compare with BoxTexts().
std::vector<std::string> Fatal(std::initializer_list<const char*> steps) {
    std::vector<std::string> texts;
    for (const char* step : steps) texts.push_back(FatalText(step));
    return texts;
}

// One fault: which call fails, which occurrence of it fails (1 for the first), and the steps whose
// fatal texts must appear, in order.
struct FaultCase {
    Call call;
    int nth;
    std::vector<const char*> steps;
};

// Every call of the bring-up that is tested, with the messages its failure shows.
std::vector<FaultCase> BringUpFaults() {
    // Each of these fails on the first occurrence of its call; a failed palette creation shows two
    // boxes, its own error and then the PrepareSurfaces one.
    std::vector<FaultCase> cases = {
        {Call::DirectDrawCreate, 1, {"DirectDrawCreate"}},
        {Call::SetCooperativeLevel, 1, {"SetCooperativeLevel"}},
        {Call::SetDisplayMode, 1, {"SetDisplayMode"}},
        {Call::GetAttachedSurface, 1, {"CreateSurfaces"}},
        {Call::CreatePalette, 1, {"CreatePalette error", "PrepareSurfaces"}},
        {Call::FindResource, 1, {"PrepareSurfaces"}},
    };
    // The bring-up makes seven surfaces; failing any one of them, first to seventh, must give only
    // the CreateSurfaces message.
    for (int n = 1; n <= 7; ++n) cases.push_back({Call::CreateSurface, n, {"CreateSurfaces"}});
    // The nine loads: their find and palette follow the screen palette's.
    for (int n = 1; n <= 9; ++n) {
        // The count is shifted by one, so n = 1 fails the second FindResource, the first load's,
        // and n = 9 fails the tenth, the last load's. Lock needs no shift because only the loads
        // lock.
        cases.push_back({Call::FindResource, n + 1, {"Error loading from resource!", "PrepareSurfaces"}});
        cases.push_back({Call::CreatePalette, n + 1, {"Error loading from resource!", "PrepareSurfaces"}});
        cases.push_back({Call::Lock, n, {"Error loading from resource!", "PrepareSurfaces"}});
    }
    return cases;
}

// The colours the art is drawn in, as its own colour list gives them;
// most have red and blue apart, so exchanged channels show.
void ExpectArtColours(const Screen& screen) {
    // An expected palette entry: the index and its three channels.
    struct Colour {
        int index, red, green, blue;
    };
    const Colour colours[] = {
        {0, 0, 0, 0},       {3, 0, 0, 255},       {7, 0, 32, 255},      {9, 0, 64, 64},       {10, 0, 64, 128},
        {16, 0, 128, 0},    {146, 128, 128, 128}, {210, 192, 128, 128}, {218, 192, 192, 128}, {219, 192, 192, 255},
        {227, 255, 0, 255}, {252, 255, 255, 0},   {254, 255, 255, 128}, {255, 255, 255, 255},
    };
    // Comparing all three channels as one vector makes a failure print the whole colour at once,
    // tagged with its index.
    for (const Colour& c : colours) {
        const PALETTEENTRY& e = screen.palette[c.index];
        EXPECT_EQ((std::vector<int>{e.peRed, e.peGreen, e.peBlue}), (std::vector<int>{c.red, c.green, c.blue}))
            << "index " << c.index;
    }
}

}  // namespace

// Every fault is run twice: once with DDERR_GENERIC and once with 1, which is not DD_OK. The same
// messages are expected both times, so any result other than DD_OK counts as a failure.
TEST(Display, EveryFailedBringUpStepShowsItsMessagesAndEndsCleanly) {
    for (const FaultCase& c : BringUpFaults()) {
        for (HRESULT result : {HRESULT(DDERR_GENERIC), HRESULT(1)}) {
            // Names the call, its occurrence and the result, so a failure shows which of the many
            // combinations broke.
            SCOPED_TRACE(std::string(CallName(c.call)) + " #" + std::to_string(c.nth) + " result " +
                         std::to_string(result));
            // Each combination gets its own process state, so counters, boxes and globals from one
            // run cannot reach the next.
            InFreshProcess([&] {
                FailAt(c.call, c.nth, result);
                // The program returns 0 even when the bring-up fails.
                EXPECT_EQ(RunWinMain(), 0);
                std::vector<std::string> expected;
                for (const char* step : c.steps) expected.push_back(FatalText(step));
                EXPECT_EQ(BoxTexts(), expected);
                ASSERT_FALSE(MessageBoxes().empty());
                // With two boxes, the first is shown while the window still exists and the second
                // after it is gone.
                EXPECT_TRUE(MessageBoxes()[0].windowAlive) << "the first box belongs to the live window";
                if (MessageBoxes().size() > 1) {
                    EXPECT_FALSE(MessageBoxes()[1].windowAlive);
                }
                for (const MessageBoxRecord& box : MessageBoxes()) {
                    // Each box is checked as it was at the moment it opened. This catches an order
                    // that releases the display or hides the window only after the message.
                    EXPECT_EQ(box.liveObjects, 0) << "the display is released before the message";
                    EXPECT_FALSE(box.windowShown) << "the window is hidden before the message";
                }
                EXPECT_FALSE(WindowVisible());
                // No frame may be flipped when the bring-up never finished.
                EXPECT_EQ(Flips(), 0u);
                EXPECT_EQ(LiveObjects(), 0);
                // The display pointer must also be cleared, not only released.
                EXPECT_EQ(DirectDrawObject, nullptr);
            });
        }
    }
}

TEST(Display, FailedLoadStopsTheLaterLoads) {
    InFreshProcess([] {
        // The fifth load (caption sheet, second card) fails: four ran before it.
        FailAt(Call::Lock, 5, DDERR_SURFACEBUSY);
        EXPECT_EQ(RunWinMain(), 0);
        // The failed fifth lock is counted, and no lock comes after it.
        EXPECT_EQ(CallCount(Call::Lock), 5);
        // Six finds: the screen palette's and the five loads up to and including the failing one.
        EXPECT_EQ(CallCount(Call::FindResource), 6);
    });
}

TEST(Display, BringsUpTheSurfaceSetForEachModeSize) {
    for (auto [width, height] : {std::pair{320, 200}, std::pair{1024, 768}, std::pair{800, 600}}) {
        // The sizes are copied into named captures because a C++17 lambda cannot capture
        // structured bindings directly.
        InFreshProcess([width = width, height = height] {
            HWND window = CreateProgramWindow();
            ScreenWidth = width;
            ScreenHeight = height;
            // InitDirectDraw gives 1 on success and 0 on failure.
            ASSERT_EQ(InitDirectDraw(window, width, height, 8), 1);
            struct Expect {
                LPDIRECTDRAWSURFACE surface;
                int width, height;
                bool keyed;
            };
            // The three full-screen surfaces take the mode's size and have no colour key; the five
            // sheets are 64x64 and keyed.
            const Expect surfaces[] = {
                {PrimarySurface, width, height, false},
                {BackBuffer, width, height, false},
                {BackgroundSurface, width, height, false},
                {FontSurface, 64, 64, true},
                {CaptionSurface, 64, 64, true},
                {SpriteTable[0].surface, 64, 64, true},
                {SpriteTable[1].surface, 64, 64, true},
                {SpriteTable[2].surface, 64, 64, true},
            };
            // The background surface is used as the destination of each trial copy.
            LPDIRECTDRAWSURFACE probe = BackgroundSurface;
            for (const Expect& e : surfaces) {
                ASSERT_NE(e.surface, nullptr);
                SurfaceImage image = ReadSurface(e.surface);
                EXPECT_EQ(image.width, e.width);
                EXPECT_EQ(image.height, e.height);
                // A keyed source leaves its transparent pixels out of a keyed copy;
                // an unkeyed source cannot be copied with the key at all.
                RECT one{0, 0, 1, 1};
                // Only a surface with a colour key set accepts DDBLTFAST_SRCCOLORKEY, so the
                // result shows whether a key was set.
                HRESULT keyed = probe->BltFast(0, 0, e.surface, &one, DDBLTFAST_SRCCOLORKEY);
                EXPECT_EQ(keyed == DD_OK, e.keyed);
            }
            // 15 objects live after bring-up; the back buffer belongs to the primary and is not
            // counted on its own.
            EXPECT_EQ(LiveObjects(), 1 + 8 + 1 + 5) << "display, 8 surfaces, screen palette, 5 sheet palettes";
        });
    }
}

TEST(Display, PicturesLandUprightAndThePaletteIsAttached) {
    InFreshProcess([] {
        // Pads each surface row by 16 bytes, so the 64-wide font has a pitch of 80, and any load
        // that assumed pitch equals width would show.
        SetPitchPadding(16);
        HWND window = CreateProgramWindow();
        ASSERT_EQ(InitDirectDraw(window, 800, 600, 8), 1);
        SurfaceImage font = ReadSurface(FontSurface);
        ASSERT_EQ(font.pitch, 80);
        // Row 0 of the surface must be the top row of the picture: all transparent, with the
        // glyph's first white run on row 1. An upside-down copy would put these rows elsewhere.
        for (int x = 0; x < 64; ++x) EXPECT_EQ(font.at(x, 0), TRANSPARENT_INDEX) << x;
        for (int x = 1; x <= 6; ++x) EXPECT_EQ(font.at(x, 1), 255) << x;
        // Bytes beyond the 64 of each row are not written by the load.
        for (int y = 0; y < 64; ++y)
            for (int x = 64; x < 80; ++x) ASSERT_EQ(font.at(x, y), 0) << x << "," << y;

        const Screen& screen = LastScreen();
        EXPECT_EQ(screen.width, 800);
        ExpectArtColours(screen);
        // Every entry's flags must be zero, so nothing from a resource's fourth byte leaks into
        // the palette.
        for (const PALETTEENTRY& e : screen.palette) EXPECT_EQ(e.peFlags, 0);
    });
}

// The screen keeps the art's colours over a mode switch, which builds the
// palette anew.
TEST(Display, TheScreenShowsTheArtsColoursAfterAModeSwitch) {
    InFreshProcess([] {
        // Key '4' after three frames switches to a 640-wide mode, and Escape ends the run three
        // frames later.
        Key(AfterFrames(3), '4');
        Key(AfterFrames(6), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(LastScreen().width, 640);
        ExpectArtColours(LastScreen());
    });
}

TEST(Display, ReleaseAllObjectsReleasesInOrderAndLeavesTheBackBuffer) {
    InFreshProcess([] {
        HWND window = CreateProgramWindow();
        ASSERT_EQ(InitDirectDraw(window, 800, 600, 8), 1);
        // The expected release order. The back buffer is absent because it is attached to the
        // primary and goes with it.
        std::vector<const void*> expected = {
            PrimarySurface,         BackgroundSurface,      CaptionSurface, FontSurface,     SpriteTable[0].surface,
            SpriteTable[1].surface, SpriteTable[2].surface, ScreenPalette,  DirectDrawObject};
        LPDIRECTDRAWSURFACE back = BackBuffer;
        std::vector<const void*> log;
        ddraw_LogReleases(&log);
        ReleaseAllObjects();
        ddraw_LogReleases(nullptr);
        // Palettes held by the sheets go with them, after their surfaces' own release.
        std::vector<const void*> programReleases;
        // The log also holds the sheets' own palettes, so only the program's objects are kept
        // before comparing orders.
        for (const void* p : log)
            if (std::find(expected.begin(), expected.end(), p) != expected.end()) programReleases.push_back(p);
        EXPECT_EQ(programReleases, expected);
        // The back buffer pointer keeps its stale value after the release.
        EXPECT_EQ(BackBuffer, back);
        for (LPDIRECTDRAWSURFACE s : {PrimarySurface, BackgroundSurface, CaptionSurface, FontSurface,
                                      SpriteTable[0].surface, SpriteTable[1].surface, SpriteTable[2].surface})
            EXPECT_EQ(s, nullptr);
        EXPECT_EQ(ScreenPalette, nullptr);
        EXPECT_EQ(DirectDrawObject, nullptr);
        EXPECT_EQ(LiveObjects(), 0);

        // A second call finds nothing to do.
        log.clear();
        ddraw_LogReleases(&log);
        ReleaseAllObjects();
        ddraw_LogReleases(nullptr);
        // Every pointer is already null, so nothing is released twice.
        EXPECT_TRUE(log.empty());

        // The next bring-up forgets the stale back buffer before its first call.
        FailAt(Call::DirectDrawCreate, 1, DDERR_GENERIC);
        // The bring-up fails at its very first call, yet the stale back buffer is cleared, so the
        // clearing happens before DirectDrawCreate.
        EXPECT_EQ(InitDirectDraw(window, 800, 600, 8), 0);
        EXPECT_EQ(BackBuffer, nullptr);
    });
}

TEST(Display, FailedSurfaceCreationReleasesWhatWasMade) {
    InFreshProcess([] {
        // The caption sheet (last creation) fails after the cards exist.
        HWND window = CreateProgramWindow();
        // Creation order is primary, background, font, three cards, caption sheet, so the seventh
        // creation is the caption sheet.
        FailAt(Call::CreateSurface, 7, DDERR_OUTOFMEMORY);
        std::vector<const void*> log;
        ddraw_LogReleases(&log);
        EXPECT_EQ(InitDirectDraw(window, 800, 600, 8), 0);
        ddraw_LogReleases(nullptr);
        EXPECT_EQ(CallCount(Call::SetColorKey), 1) << "only the font was keyed";
        // Seven releases: each created object once. The failed seventh creation left nothing to
        // release.
        EXPECT_EQ(log.size(), 1u + 1 + 1 + 3 + 1) << "primary, background, font, three cards, display";
        EXPECT_EQ(LiveObjects(), 0);
        EXPECT_EQ(BoxTexts(), Fatal({"CreateSurfaces"}));
    });
    InFreshProcess([] {
        // Card 1's sheet fails: card 2 gets none and no caption sheet is tried.
        HWND window = CreateProgramWindow();
        FailAt(Call::CreateSurface, 5, DDERR_OUTOFMEMORY);
        EXPECT_EQ(InitDirectDraw(window, 800, 600, 8), 0);
        // Creation stops at the failing fifth: cards 0 and 1 were attempted, and neither card 2
        // nor the caption sheet was.
        EXPECT_EQ(CallCount(Call::CreateSurface), 5);
        EXPECT_EQ(SpriteTable[2].surface, nullptr);
        EXPECT_EQ(LiveObjects(), 0);
    });
}

TEST(Display, FailingColourKeysAndPalettesDoNotStopTheBringUp) {
    for (Call call : {Call::SetColorKey, Call::SetPalette}) {
        InFreshProcess([call] {
            // Fails every one of the first ten calls, more than the bring-up makes, so each key or
            // palette attach fails.
            for (int n = 1; n <= 10; ++n) FailAt(call, n, DDERR_GENERIC);
            Key(AfterFrames(3), VK_ESCAPE);
            EXPECT_EQ(RunWinMain(), 0);
            EXPECT_TRUE(MessageBoxes().empty()) << CallName(call);
            // Three flips before Escape show the scene ran normally without keys or palettes.
            EXPECT_EQ(Flips(), 3u);
            EXPECT_EQ(LiveObjects(), 0);
        });
    }
}

TEST(Display, FailingUnlockIsSurvived) {
    InFreshProcess([] {
        // The first card's sheet stays locked: its copies are refused, the
        // rest of the scene runs and the program ends cleanly.
        FailAt(Call::Unlock, 1, DDERR_GENERIC);
        Key(AfterFrames(5), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(Flips(), 5u);
        EXPECT_EQ(LiveObjects(), 0);
    });
}

TEST(Display, DamagedBitmapsFailTheirLoadInsteadOfBeingRead) {
    // Static storage leaves the buffer all zeros. Its 5159 bytes are the largest size any case
    // hands over.
    static unsigned char shortBitmap[5159];
    struct Case {
        unsigned id;
        uint32_t size;
        std::vector<const char*> steps;
    };
    // The short card 1 cases show only the PrepareSurfaces message, without the load error the
    // other sizes show.
    const Case cases[] = {
        {IDB_DIGITS, 5159, {"Error loading from resource!", "PrepareSurfaces"}},
        {IDB_CAPTIONS, 0, {"Error loading from resource!", "PrepareSurfaces"}},
        {IDB_CARD_3, 100, {"Error loading from resource!", "PrepareSurfaces"}},
        {IDB_CARD_1, 1000, {"PrepareSurfaces"}},  // too short even for its palette
        {IDB_CARD_1, 0, {"PrepareSurfaces"}},
    };
    for (const Case& c : cases) {
        InFreshProcess([&] {
            // Replaces the resource's data with the zero buffer cut to the case's size; size 0
            // gives an empty resource.
            res_Override(c.id, 2, shortBitmap, c.size);
            EXPECT_EQ(RunWinMain(), 0);
            std::vector<std::string> expected;
            for (const char* step : c.steps) expected.push_back(FatalText(step));
            EXPECT_EQ(BoxTexts(), expected) << "resource " << c.id << " of " << c.size << " bytes";
            EXPECT_EQ(LiveObjects(), 0);
        });
    }
}

TEST(Display, LoadRefusesASurfaceTooSmallForTheSheet) {
    InFreshProcess([] {
        HWND window = CreateProgramWindow();
        ASSERT_EQ(InitDirectDraw(window, 800, 600, 8), 1);
        // A 32x64 plain surface: tall enough for a 64x64 sheet but only half as wide.
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = 32;
        desc.dwHeight = 64;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        LPDIRECTDRAWSURFACE small = nullptr;
        ASSERT_EQ(DirectDrawObject->CreateSurface(&desc, &small, nullptr), DD_OK);
        // The load refuses with 0 and must not write a single byte; every byte is still zero.
        EXPECT_EQ(LoadSurfaceFromBMPResource(small, IDB_DIGITS), 0);
        SurfaceImage image = ReadSurface(small);
        for (uint8_t b : image.bytes) ASSERT_EQ(b, 0);
        small->Release();
    });
}

TEST(Display, RepeatedBringUpsLeakNothing) {
    InFreshProcess([] {
        int liveAfterFirst = -1;
        // Runs on every flip. The count after the first flip is the baseline each later mode
        // switch must return to.
        OnFlip([&](uint64_t flips) {
            if (flips == 1) liveAfterFirst = LiveObjects();
            // On even flips below 40, posts a mode key cycling '1' to '7': flip 2 posts '2', flip
            // 12 posts '7', flip 14 posts '1'.
            if (flips % 2 == 0 && flips < 40) PostMessage(MainWindow, WM_KEYDOWN, '1' + (flips / 2) % 7, 1);
            // Checks on odd flips, one frame after each switch, once the new bring-up has
            // finished.
            if (flips > 2 && flips % 2 == 1) {
                EXPECT_EQ(LiveObjects(), liveAfterFirst) << "after flip " << flips;
            }
        });
        // Escape comes after flip 41, past the last switch at flip 38.
        Key(AfterFrames(41), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(LiveObjects(), 0);
        EXPECT_TRUE(MessageBoxes().empty());
    });
}

TEST(Display, NoDisplayAtStartReportsDirectDrawCreate) {
    InFreshProcess([] {
        // Makes DirectDrawCreate fail, so the fatal message opens before any frame is drawn.
        SetDisplayAvailable(false);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(BoxTexts(), Fatal({"DirectDrawCreate"}));
        EXPECT_EQ(Flips(), 0u);
        EXPECT_EQ(LiveObjects(), 0);
    });
}

// While the fatal message is open, the keyboard and the mouse belong to the
// box: a mode key would start a second bring-up from inside the fatal path,
// Space or a mouse jump would destroy the window under it. Its timers go on.
TEST(Display, InputWhileTheFatalMessageIsOpenReachesNothingAndTheCounterTicks) {
    struct Case {
        const char* what;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"a mode key", [] { Key(AtMs(200), '4'); }},
        {"Space", [] { Key(AtMs(200), VK_SPACE); }},
        {"Esc", [] { Key(AtMs(200), VK_ESCAPE); }},
        {"a mouse jump", [] { Mouse(AtMs(100), 10, 10), Mouse(AtMs(200), 300, 300); }},
        {"Alt+F4", [] { SysKey(AtMs(200), VK_F4); }},
        {"releases, a character, a click",
         [] {
             for (unsigned message : {WM_KEYUP, WM_CHAR, WM_SYSKEYUP, 0x0201 /* WM_LBUTTONDOWN */})
                 Post(AtMs(200), message, 'B', 0);
         }},
        {"nothing", [] {}},
    };
    for (const Case& c : cases) {
        InFreshProcess([&c] {
            SetDisplayAvailable(false);
            // The box stays open for 1.5 s of run time, long enough for the one-second counter
            // timer to fire under it.
            SetMessageBoxMicros(1500000);  // the counter timer falls due at 1000 ms
            // Seeds the frame count so the tick's effect shows: the tick moves 7 into
            // FramesPerSecond and resets the count to 0.
            FramesThisSecond = 7;
            c.script();
            EXPECT_EQ(RunWinMain(), 0);
            EXPECT_EQ(BoxTexts(), Fatal({"DirectDrawCreate"})) << c.what;
            // A single DirectDrawCreate shows the mode key started no second bring-up.
            EXPECT_EQ(CallCount(Call::DirectDrawCreate), 1) << c.what;
            EXPECT_EQ(ScreenWidth, 800) << c.what;
            EXPECT_EQ(FramesPerSecond, 7) << c.what << ": the counter tick did not come";
            EXPECT_EQ(FramesThisSecond, 0) << c.what;
            // None of the posted input reaches default window handling while the box is open.
            for (unsigned message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, 0x0201})
                EXPECT_EQ(win_DefWindowProcCount(message), 0) << c.what << ": message " << message;
            EXPECT_EQ(MouseMoveCount, 0) << c.what;
        });
    }
}

// The message's step name is cut to what the 256-byte buffer holds with
// the fixed text and the terminating zero: 227 bytes.
TEST(Display, AStepNameIsCutWhereTheMessageBufferEnds) {
    struct Case {
        size_t length, shown;
    };
    // 256 bytes minus the fixed text's 28 and the terminating zero leaves 227. A name of 228 bytes
    // or more is shown as 227, making a 255-byte text.
    const Case cases[] = {{28, 28}, {226, 226}, {227, 227}, {228, 227}, {5000, 227}};
    for (const Case& c : cases) {
        InFreshProcess([&c] {
            HWND window = CreateProgramWindow();
            std::string name(c.length, 'n');
            // A distinct first character shows the cut keeps the start of the name and drops the
            // end.
            name[0] = 'A';
            FatalError(window, name.c_str());
            ASSERT_EQ(MessageBoxes().size(), 1u);
            const std::string& text = MessageBoxes()[0].text;
            EXPECT_EQ(text, FatalText("A" + std::string(c.shown - 1, 'n'))) << c.length;
            EXPECT_EQ(text.size(), 28 + c.shown) << c.length;
            EXPECT_LE(text.size(), 255u);
        });
    }
}
