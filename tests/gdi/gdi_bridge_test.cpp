// The program over velkaro.scr's bridge (gdi_bridge.cpp), with a host in
// memory in place of the real windows: a preview whose display cannot be
// brought up ends with 0 and never shows the fatal message, as /s does.
// Each case runs the program in a child process of its own (the program's
// state lives for the whole process); a message box ends that child with
// code 42 and prints the message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/gdi_host.h"
#include "platform/portable/input.h"

namespace {

constexpr int BoxShown = 42;

struct FakeHost {
    bool preview = false;
    bool openFails = false;
    int clientWidth = 1200, clientHeight = 700;  // 0 x 0: the host has no area
    int closeAfterFrames = -1;                   // the host closes the preview
    int width = 0, height = 0;
    uint64_t now = 0, frames = 0;
} Fake;

int RunInChild() { return gdihost::RunProgram(); }

}  // namespace

// The host in memory.
namespace gdihost {
void SetPreviewHost(void*) { Fake.preview = true; }
bool Previewing() { return Fake.preview; }
uint64_t NowMicros() { return Fake.now += 1000; }
void PumpEvents() {}
void WaitUntil(uint64_t) {}
void ScreenSize(int* width, int* height) {
    *width = Fake.clientWidth;
    *height = Fake.clientHeight;
}
void ShowWindow(bool) {}
void ShowCursor(bool) {}
bool OpenDisplay() { return !Fake.openFails; }
bool SetMode(int width, int height) {
    // No DIB section can be made for an empty area.
    if (Fake.clientWidth <= 0 || Fake.clientHeight <= 0) return false;
    Fake.width = width;
    Fake.height = height;
    return true;
}
void Present(const uint8_t*, int, int, int, const uint8_t*, bool, const DamageRegion&) {}
void Flipped() {
    if (++Fake.frames == uint64_t(Fake.closeAfterFrames)) in_Close();
}
void ShowMessage(const char* text, const char* caption) {
    std::fprintf(stderr, "box %s: %s\n", caption, text);
    std::fflush(stderr);
    std::_Exit(BoxShown);
}
uint64_t FrameCount() { return Fake.frames; }
}  // namespace gdihost

namespace {

TEST(GdiPreview, FailedBringUpEndsQuietly) {
    struct Case {
        const char* what;
        bool openFails;
        int clientWidth, clientHeight;
    };
    const Case cases[] = {
        {"host window gone before the preview's window was made", true, 152, 112},
        {"host of zero size", false, 0, 0},
        {"host of no height", false, 152, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                Fake.preview = true;
                Fake.openFails = c.openFails;
                Fake.clientWidth = c.clientWidth;
                Fake.clientHeight = c.clientHeight;
                std::exit(RunInChild());
            },
            testing::ExitedWithCode(0), "^$");
    }
}

TEST(GdiPreview, FullScreenStillReportsItsFailure) {
    // /s keeps the program's message: the step that failed, in Windows-1251.
    EXPECT_EXIT(
        {
            Fake.openFails = true;
            std::exit(RunInChild());
        },
        testing::ExitedWithCode(BoxShown), "box Velkaro: .*DirectDrawCreate");
    EXPECT_EXIT(
        {
            Fake.clientWidth = 0;
            Fake.clientHeight = 0;
            std::exit(RunInChild());
        },
        testing::ExitedWithCode(BoxShown), "box Velkaro: .*SetDisplayMode");
}

TEST(GdiPreview, HostClosingEndsIt) {
    EXPECT_EXIT(
        {
            Fake.preview = true;
            Fake.closeAfterFrames = 5;
            int code = RunInChild();
            std::exit(Fake.frames == 5 && Fake.width == 800 && Fake.height == 600 ? code : 3);
        },
        testing::ExitedWithCode(0), "^$");
}

}  // namespace
