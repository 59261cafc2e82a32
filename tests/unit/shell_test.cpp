// The entry point, the main loop, the window procedure and its handlers.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.h"
#include "scenario.h"
#include "scene/scene.h"
#include "shell/shell.h"

using namespace headless;

namespace {

// Lists every entry of dir except "." and "..", in the order readdir gives. A directory that
// cannot be opened yields an empty list, which fails the comparison in the test that uses it.
std::vector<std::string> FilesIn(const char* dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

// The program asks to delete debug.log (WinMain does, as on Windows); our
// layer deletes no file of the user's.
TEST(Shell, RunsFromStartToExitWritingNothingAndLeavingDebugLogAlone) {
    InFreshProcess([] {
        // mkdtemp fills in the XXXXXX, and the chdir makes the program's relative "debug.log"
        // resolve inside this directory.
        char dir[] = "/tmp/velkaro-shell-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        // "old" is written first, so a rewrite or a deletion by the run would show in the checks
        // after it.
        FILE* log = std::fopen("debug.log", "w");
        ASSERT_NE(log, nullptr);
        std::fputs("old", log);
        std::fclose(log);

        // Escape after ten frames ends the run, which is why exactly ten flips are expected.
        Key(AfterFrames(10), VK_ESCAPE);
        int framesSeen = 0;
        // The bool adds 0 or 1, so framesSeen counts only the frames drawn with the window shown
        // and the cursor hidden.
        OnFlip([&](uint64_t) { framesSeen += WindowVisible() && !CursorVisible(); });
        EXPECT_EQ(RunWinMain(), 0);

        EXPECT_EQ(Flips(), 10u);
        EXPECT_EQ(framesSeen, 10) << "every frame is drawn in the shown window, the cursor hidden";
        EXPECT_FALSE(CursorVisible());
        EXPECT_FALSE(WindowVisible());
        EXPECT_TRUE(MessageBoxes().empty());
        // The per-kind counts go into the failure message and show which kind of object outlived
        // the run.
        EXPECT_EQ(LiveObjects(), 0) << LiveObjectsOfKind(ObjectKind::DirectDraw) << " "
                                    << LiveObjectsOfKind(ObjectKind::Surface) << " "
                                    << LiveObjectsOfKind(ObjectKind::Palette);
        const char* asked = nullptr;
        // The request is only recorded: exactly one was made, and it named debug.log.
        EXPECT_EQ(win_DeleteFileRequests(&asked), 1);
        EXPECT_STREQ(asked, "debug.log");
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"debug.log"}) << "nothing written, nothing deleted";
        // kept is zeroed and at most seven bytes are read into it, so it stays terminated. If the
        // file cannot be opened, kept stays empty and the STREQ fails.
        char kept[8] = {};
        if (FILE* f = std::fopen("debug.log", "r")) {
            std::fread(kept, 1, sizeof kept - 1, f);
            std::fclose(f);
        }
        EXPECT_STREQ(kept, "old");
        // Removes what the test made, so nothing is left in /tmp.
        unlink("debug.log");
        rmdir(dir);
    });
}

TEST(Shell, HandlesEveryWaitingMessageBeforeTheNextFrame) {
    InFreshProcess([] {
        std::vector<int> styleAtFlip;
        // At flip 3 three 'B' presses are posted at once. Style 0 at flips 1 to 3 and 3 from flip
        // 4 on shows that all three were handled before the fourth frame, each adding one.
        OnFlip([&](uint64_t flips) {
            styleAtFlip.push_back(BackgroundStyle);
            if (flips == 3)
                for (int i = 0; i < 3; ++i) PostMessage(MainWindow, WM_KEYDOWN, 'B', 1);
            // Escape at flip 6 ends the run, so six styles are recorded.
            if (flips == 6) PostMessage(MainWindow, WM_KEYDOWN, VK_ESCAPE, 1);
        });
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(styleAtFlip, (std::vector<int>{0, 0, 0, 3, 3, 3}));
    });
}

TEST(Shell, QuitIsTakenAfterEarlierMessagesAndCarriesTheExitCode) {
    InFreshProcess([] {
        OnFlip([](uint64_t flips) {
            if (flips == 2) {
                PostMessage(MainWindow, WM_KEYDOWN, 'B', 1);
                // The quit is posted behind the key. Returning 7 and a style of 1 show that the
                // queue was emptied in order and that the quit's code became WinMain's result.
                PostQuitMessage(7);
            }
        });
        EXPECT_EQ(RunWinMain(), 7);
        EXPECT_EQ(BackgroundStyle, 1) << "the key posted before the quit was not handled";
        EXPECT_EQ(Flips(), 2u) << "no frame after the quit, although the window is active";
        // The window is still active, so the quit alone, not inactivity, stopped the frames.
        EXPECT_EQ(AppActive, 1);
    });
}

TEST(Shell, InactiveWindowDrawsNothingWhileTheLoopKeepsPolling) {
    InFreshProcess([] {
        std::vector<uint64_t> flipTimes;
        OnFlip([&](uint64_t) { flipTimes.push_back(NowMicros()); });
        Activate(AtMs(200), WA_INACTIVE);
        Activate(AtMs(3500), WA_CLICKACTIVE);
        Key(AtMs(3600), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);

        size_t during = 0, after = 0;
        for (uint64_t t : flipTimes) {
            // The 16667 µs, one 60 Hz frame, allows for a frame already under way at the
            // deactivation.
            if (t > 200000 + 16667 && t < 3500000) ++during;
            if (t > 3500000) ++after;
        }
        EXPECT_EQ(during, 0u) << "frames drawn while inactive";
        // Time reaches 3600000 only if the loop kept running through the inactive stretch up to
        // the Escape.
        EXPECT_GE(NowMicros(), 3600000u) << "the loop stopped polling while inactive";
        EXPECT_GT(after, 0u) << "drawing did not resume on activation";
    });
}

TEST(Shell, CounterTickRunsWhileInactiveAndAnimationStandsStill) {
    InFreshProcess([] {
        Activate(AtMs(100), WA_INACTIVE);
        Close(AtMs(2600));
        EXPECT_EQ(RunWinMain(), 0);
        // Nothing was drawn after 100 ms: the tick at 1 s shows the frames
        // before the deactivation, the tick at 2 s shows none.
        EXPECT_EQ(FramesPerSecond, 0);
        // The 2 s tick copied the zero frames of the second before it and reset the count again.
        EXPECT_EQ(FramesThisSecond, 0);
        EXPECT_GT(TotalFrames, 0);
        // One 64 ms tick fell before the deactivation at 100 ms.
        EXPECT_EQ(SpriteTable[0].frame, 7);
        EXPECT_EQ(SpriteTable[1].frame, 5);
        EXPECT_EQ(SpriteTable[2].frame, 3);
    });
}

TEST(Shell, TimersTickEvery64And1000Milliseconds) {
    InFreshProcess([] {
        // One millisecond per frame: a tick falls due at a poll, is taken
        // there, and shows at the next frame; its time is that of the frame
        // before, to the millisecond.
        SetCaptureScreen(false);
        // 500 µs idle plus 500 µs per frame makes one frame per millisecond.
        SetIdleMicros(500);
        SetFrameMicros(500);
        std::vector<uint64_t> animationMs, counterMs;
        uint64_t previousMs = 0;
        int32_t frame = SpriteTable[0].frame;
        OnFlip([&](uint64_t) {
            // A frame change seen at this flip came from a tick taken after the previous flip, so
            // it is logged at that flip's millisecond.
            if (SpriteTable[0].frame != frame) animationMs.push_back(previousMs);
            // A count of 1 means the 1 s tick reset the counter just before this frame.
            // TotalFrames > 1 keeps the very first frame out.
            if (FramesThisSecond == 1 && TotalFrames > 1) counterMs.push_back(previousMs);
            frame = SpriteTable[0].frame;
            previousMs = NowMicros() / 1000;
        });
        Key(AtMs(3100), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);
        std::vector<uint64_t> every64;
        // 64, 128 and so on up to 3072, the last multiple of 64 before the Escape at 3100: 48
        // ticks.
        for (uint64_t ms = 64; ms <= 3100; ms += 64) every64.push_back(ms);
        EXPECT_EQ(animationMs, every64);
        EXPECT_EQ(counterMs, (std::vector<uint64_t>{1000, 2000, 3000}));
    });
}

TEST(Shell, ActivationStatesSetTheFlag) {
    struct Case {
        WORD state;
        WORD minimized;
        int32_t expected;
    };
    const Case cases[] = {
        {WA_ACTIVE, 0, 1}, {WA_CLICKACTIVE, 0, 1}, {WA_ACTIVE, 1, 1}, {WA_INACTIVE, 0, 0}, {WA_INACTIVE, 1, 0},
    };
    InFreshProcess([&] {
        for (const Case& c : cases) {
            // The flag starts opposite to the expected value, so every case must write it.
            AppActive = c.expected ? 0 : 1;
            // The minimized word changes nothing: WA_ACTIVE sets 1 with or without it, and
            // WA_INACTIVE sets 0 either way.
            EXPECT_EQ(WindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(c.state, c.minimized), 0), 0);
            EXPECT_EQ(AppActive, c.expected) << "state " << c.state << " minimized " << c.minimized;
        }
        EXPECT_EQ(win_DefWindowProcCount(WM_ACTIVATE), 0);
    });
}

TEST(Shell, HandledMessagesAnswerZeroAndNeverReachTheDefault) {
    InFreshProcess([] {
        Key(AfterFrames(2), 'Z');
        Key(AfterFrames(2), VK_NUMPAD1);
        Post(AfterFrames(3), WM_TIMER, 99, 0);
        // The extreme signed 16-bit coordinates must come back as -32768 and 32767, not as
        // unsigned values.
        Mouse(AfterFrames(3), -32768, 32767, MK_LBUTTON | MK_SHIFT);
        Post(AfterFrames(4), WM_CHAR, 'x', 0);
        Close(AfterFrames(5));
        EXPECT_EQ(RunWinMain(), 0);
        for (UINT m : {WM_CREATE, WM_DESTROY, WM_ACTIVATE, WM_KEYDOWN, WM_TIMER, WM_MOUSEMOVE})
            EXPECT_EQ(win_DefWindowProcCount(m), 0) << "message " << m;
        // WM_CHAR is not handled and reaches the default procedure once, as does the WM_CLOSE
        // posted by Close.
        EXPECT_EQ(win_DefWindowProcCount(WM_CHAR), 1);
        EXPECT_EQ(win_DefWindowProcCount(WM_CLOSE), 1);
        EXPECT_EQ(LastMouseX, -32768);
        EXPECT_EQ(LastMouseY, 32767);
        EXPECT_EQ(LiveObjects(), 0);
    });
    InFreshProcess([] {
        // Called directly, with no loop running, each handled message answers 0 whatever its
        // wParam.
        for (UINT m : {WM_KEYDOWN, WM_TIMER, WM_MOUSEMOVE, WM_ACTIVATE})
            for (WPARAM w : {WPARAM(0), WPARAM(2), WPARAM(4), WPARAM(0x41), WPARAM(0xFFFF)})
                EXPECT_EQ(WindowProc(nullptr, m, w, MAKELPARAM(1, 1)), 0) << m << " " << w;
    });
}

TEST(Shell, SystemKeysGoToTheDefaultAndCommandNothing) {
    InFreshProcess([] {
        SysKey(AfterFrames(2), 'B');
        SysKey(AfterFrames(2), '1');
        SysKey(AfterFrames(3), VK_SPACE);
        SysKey(AfterFrames(3), VK_ESCAPE);
        // The false marks a key sent without Alt.
        SysKey(AfterFrames(4), VK_F10, false);
        SysKey(AfterFrames(4), VK_F4, false);  // F4 without Alt is no close
        Close(AfterFrames(20));
        EXPECT_EQ(RunWinMain(), 0);
        // All six system keys reach the default, and none becomes a system command.
        EXPECT_EQ(win_DefWindowProcCount(WM_SYSKEYDOWN), 6);
        EXPECT_EQ(win_DefWindowProcCount(WM_SYSCOMMAND), 0);
        EXPECT_EQ(win_DefWindowProcCount(WM_CLOSE), 1) << "ended before the close request";
        EXPECT_EQ(Flips(), 20u);
        // Style 0 and a width of 800, with DirectDrawCreate called once, show that no system key
        // worked as a command key.
        EXPECT_EQ(BackgroundStyle, 0);
        EXPECT_EQ(ScreenWidth, 800);
        EXPECT_EQ(CallCount(Call::DirectDrawCreate), 1);
    });
}

// Without a window manager nothing else turns Alt+F4 into a close: the
// default window procedure does, as on Windows, and the program ends as on
// any close.
TEST(Shell, AltF4ClosesThroughTheSystemCommandAndEndsWithZero) {
    InFreshProcess([] {
        SysKey(AfterFrames(5), VK_F4);
        // Bounds the run at 10 s in case Alt+F4 never closes the window.
        SetTimeLimitMicros(10000000);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(Flips(), 5u) << "ended on the frame after the key";
        EXPECT_EQ(win_DefWindowProcCount(WM_SYSKEYDOWN), 1);
        // The chain is one WM_SYSKEYDOWN, then one WM_SYSCOMMAND, then one WM_CLOSE, each through
        // the default procedure.
        EXPECT_EQ(win_DefWindowProcCount(WM_SYSCOMMAND), 1);
        EXPECT_EQ(win_DefWindowProcCount(WM_CLOSE), 1);
        EXPECT_FALSE(WindowVisible());
        EXPECT_EQ(LiveObjects(), 0);
    });
}

TEST(Shell, UnknownTimerIdsChangeNothing) {
    InFreshProcess([] {
        AppActive = 1;
        FramesThisSecond = 5;
        // Ids that are not the program's timers leave the counters and the sprite frame, which
        // starts at 6, untouched.
        for (UINT id : {0u, 1u, 3u, 5u, 64u, 1000u}) OnTimer(nullptr, id);
        EXPECT_EQ(FramesThisSecond, 5);
        EXPECT_EQ(FramesPerSecond, 0);
        EXPECT_EQ(SpriteTable[0].frame, 6);
        // The counter tick moves this second's 5 frames into FramesPerSecond and starts the count
        // again.
        OnTimer(nullptr, TIMER_COUNTERS);
        EXPECT_EQ(FramesPerSecond, 5);
        EXPECT_EQ(FramesThisSecond, 0);
    });
}

TEST(Shell, FailedTimersFailTheWindowCreation) {
    struct Case {
        int failingTimer;
        int expectedRequests;
    };
    for (Case c : {Case{1, 1}, Case{2, 2}}) {
        InFreshProcess([c] {
            // Fails the first or the second SetTimer call. The expected request count equals the
            // failing index, so no SetTimer follows a failure.
            FailAt(Call::SetTimer, c.failingTimer, 1);
            // Even this failed start ends with 0.
            EXPECT_EQ(RunWinMain(), 0);
            EXPECT_EQ(CallCount(Call::SetTimer), c.expectedRequests);
            // Without a window the display cannot be taken exclusively.
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_EQ(MessageBoxes()[0].text, FatalText("SetCooperativeLevel"));
            EXPECT_EQ(Flips(), 0u);
            EXPECT_EQ(LiveObjects(), 0);
        });
    }
}

TEST(Shell, StartNotActivatedDrawsNothingUntilActivated) {
    InFreshProcess([] {
        Activate(AtMs(300), WA_ACTIVE);
        Key(AtMs(400), VK_SPACE);
        std::vector<uint64_t> flipTimes;
        OnFlip([&](uint64_t) { flipTimes.push_back(NowMicros()); });
        // The window starts shown but not active. The first frame may not come before the
        // activation at 300 ms.
        EXPECT_EQ(RunWinMain(SW_SHOWNOACTIVATE), 0);
        ASSERT_FALSE(flipTimes.empty());
        EXPECT_GE(flipTimes.front(), 300000u);
    });
}

TEST(Shell, TimerTicksThatFallDueTogetherMergeIntoOne) {
    InFreshProcess([] {
        // Frames far slower than the 64 ms timer: each poll finds many
        // periods elapsed, which must arrive as one WM_TIMER.
        SetFrameMicros(200000);
        Key(AfterFrames(4), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);
        // Start frames 6, 4, 2; one merged tick after each of the first
        // three frames (the Esc after the fourth comes before its tick).
        EXPECT_EQ(SpriteTable[0].frame, (6 + 3) % 8);
        EXPECT_EQ(SpriteTable[1].frame, (4 + 3) % 8);
        EXPECT_EQ(SpriteTable[2].frame, (2 + 3) % 8);
    });
}
