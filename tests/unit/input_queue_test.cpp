// Input as the layer makes messages of it: the motion between two reads of
// the queue is one WM_MOUSEMOVE at the latest position, as on Windows, so a
// moving hand ends the program within a frame or two and a slow nudge never
// does; an idle program sleeps until its next timer or input.
#include <cstdio>
#include <string>
#include <vector>

#include "queue.h"
#include "scenario.h"
#include "shell/shell.h"

using namespace headless;

namespace {

std::vector<std::string> Taken;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_MOUSEMOVE: Taken.push_back("move " + std::to_string(x) + "," + std::to_string(y)); break;
    case WM_KEYDOWN: Taken.push_back("key " + std::string(1, char(wParam))); break;
    case WM_LBUTTONDOWN: Taken.push_back("button " + std::to_string(x) + "," + std::to_string(y)); break;
    default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Runs a script on a shown window over an 800x600 picture at 1:1: "m x y"
// moves the pointer, "k C" presses key C, "b" the left button, "w N" lets
// N microseconds pass, "r" reads the queue until it is empty.
std::vector<std::string> RunScript(const std::vector<std::string>& script) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "Q";
    RegisterClassEx(&wc);
    HWND w = CreateWindowEx(0, "Q", "q", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    in_PointerLayout({{0, 0, 800, 600}, 800, 600, 1.0}, {}, false);
    Taken.clear();
    for (const std::string& step : script) {
        if (step[0] == 'm') {
            int x = 0, y = 0;
            std::sscanf(step.c_str() + 1, "%d %d", &x, &y);
            in_PointerMoved(x, y, 0, false, false);
        } else if (step[0] == 'k') {
            in_Key(unsigned(step[2]), true, false, 0);
        } else if (step[0] == 'b') {
            in_Button(1, true);  // the left button
        } else if (step[0] == 'w') {
            bk_WaitUntil(bk_NowMicros() + std::stoull(step.substr(2)));
        } else {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        }
    }
    return Taken;
}

TEST(InputQueue, MotionBetweenReadsIsOneMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> script, taken;
    } cases[] = {
        {"steps between two reads: one move, at the latest place",
         {"m100 100", "m101 100", "m102 100", "m103 101", "r"},
         {"move 103,101"}},
        {"a read after each step: a move each",
         {"m100 100", "r", "m101 100", "r", "m102 100", "r"},
         {"move 100,100", "move 101,100", "move 102,100"}},
        {"a key between moves keeps its place",
         {"m100 100", "m101 100", "k B", "m102 100", "m103 100", "r"},
         {"move 101,100", "key B", "move 103,100"}},
        {"a button between moves keeps its place, where the pointer was",
         {"m10 10", "b", "m11 10", "m12 10", "r"},
         {"move 10,10", "button 10,10", "move 12,10"}},
        {"steps more than a frame apart, unread (a starved program): a move each",
         {"m100 100", "w 20000", "m101 100", "w 20000", "m102 100", "r"},
         {"move 100,100", "move 101,100", "move 102,100"}},
        {"steps within a frame's time merge, later ones start a new move",
         {"m100 100", "w 8000", "m101 100", "w 8000", "m102 100", "w 8000", "m103 100", "r"},
         {"move 102,100", "move 103,100"}},
        {"motion back to where it was read last is still a message",
         {"m100 100", "r", "m101 100", "m100 100", "r"},
         {"move 100,100", "move 100,100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InFreshProcess([&c] { EXPECT_EQ(RunScript(c.script), c.taken); });
    }
}

// A stream of one-pixel steps from (100, 300) to the right, from 500 ms on:
// whether the program ends, and when.
struct Stream {
    const char* what;
    uint64_t stepMicros;
    int steps;
    bool inactive;  // another window has the focus meanwhile
    bool ends;
    uint64_t byMicros;  // ends by then (when it ends)
};

TEST(InputQueue, AHandEndsItAndASlowNudgeDoesNot) {
    const Stream cases[] = {
        // About 17 steps a frame: the first frame's move is a jump.
        {"a 1 kHz mouse", 1000, 400, false, true, 540000},
        // Two or three steps a frame.
        {"a 125 Hz mouse", 8000, 200, false, true, 560000},
        {"a 125 Hz mouse over an inactive window", 8000, 200, true, true, 600000},
        {"one step every 50 ms", 50000, 200, false, false, 0},
        {"one step every 50 ms, inactive", 50000, 200, true, false, 0},
    };
    for (const Stream& c : cases) {
        SCOPED_TRACE(c.what);
        InFreshProcess([&c] {
            if (c.inactive) Activate(AtMs(400), WA_INACTIVE);
            for (int i = 0; i < c.steps; ++i) Motion(AtMs(500 + i * c.stepMicros / 1000), 100 + i, 300);
            const uint64_t escape = 500000 + c.steps * c.stepMicros + 500000;
            Key(AtMs(escape / 1000), VK_ESCAPE);
            EXPECT_EQ(RunWinMain(), 0);
            if (c.ends)
                EXPECT_LE(NowMicros(), c.byMicros) << MouseMoveCount;
            else
                EXPECT_GE(NowMicros(), escape) << "ended by the motion";
            EXPECT_GE(MouseMoveCount, 2) << NowMicros();
        });
    }
}

// While it draws, the program never waits; inactive, it sleeps from timer
// to timer (every 64 ms the animation's, every second the counters'),
// instead of polling.
TEST(InputQueue, AnInactiveProgramSleepsUntilItsNextTimer) {
    InFreshProcess([] {
        Activate(AtMs(1000), WA_INACTIVE);
        Activate(AtMs(2000), WA_ACTIVE);
        Key(AtMs(2500), VK_ESCAPE);
        EXPECT_EQ(RunWinMain(), 0);
        const std::vector<Wait>& waits = IdleWaits();
        ASSERT_FALSE(waits.empty());
        const uint64_t flipsAtDeactivation = waits.front().flips;
        for (const Wait& w : waits) {
            EXPECT_GE(w.at, 1000000u);
            EXPECT_LE(w.at, 2000000u);
            EXPECT_EQ(w.flips, flipsAtDeactivation) << "a wait while drawing";
            EXPECT_TRUE(w.deadline % 64000 == 0 || w.deadline % 1000000 == 0) << "a wait until " << w.deadline;
            EXPECT_LE(w.deadline - w.at, 64000u);
        }
        // A second of sleep from tick to tick: about 16 animation ticks.
        EXPECT_GE(waits.size(), 15u);
        EXPECT_LE(waits.size(), 18u);
        EXPECT_GT(Flips(), flipsAtDeactivation + 20) << "draws again once active";
    });
}

}  // namespace
