// The Linux program's command line and exit status (platform/portable's
// entry): --help and --version answer, everything else runs the program, and
// the status is 1 exactly when the display could not be brought up.
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "scenario.h"

using namespace headless;

TEST(CommandLine, OnlyHelpAndVersionAreAnswered) {
    using commandline::Request;
    struct Case {
        std::vector<const char*> args;  // after the program's name
        Request expected;
    };
    const Case cases[] = {
        {{}, Request::Run},
        {{"--root"}, Request::Run},  // xscreensaver's
        {{"--frobnicate", "x"}, Request::Run},
        {{"--help"}, Request::Help},
        {{"--version"}, Request::Version},
        {{"--root", "--help"}, Request::Help},
        {{"--version", "--help"}, Request::Version},
        {{"--help", "--version"}, Request::Help},
        // Near misses are ordinary arguments: ignored, the program runs.
        {{"-h"}, Request::Run},
        {{"help"}, Request::Run},
        {{"--HELP"}, Request::Run},
        {{"--help=1"}, Request::Run},
        {{"--versions"}, Request::Run},
        {{""}, Request::Run},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"velkaro"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args) shown += std::string(" '") + a + "'";
        EXPECT_EQ(commandline::Read(static_cast<int>(argv.size()), argv.data()), c.expected) << "velkaro" << shown;
    }
}

// The whole program over the headless back end, ended each way; the status
// the Linux entry would return is taken from what the window system saw.
TEST(CommandLine, StatusIsOneExactlyWhenTheDisplayCouldNotBeBroughtUp) {
    struct Case {
        const char* what;
        std::function<void()> script;
        int boxes;
        int status;
    };
    const Case cases[] = {
        {"Esc", [] { Key(AfterFrames(3), VK_ESCAPE); }, 0, 0},
        {"a mouse jump", [] { Mouse(AfterFrames(2), 10, 10), Mouse(AfterFrames(3), 300, 300); }, 0, 0},
        {"a mode switch, then Space", [] { Key(AfterFrames(2), '3'), Key(AfterFrames(4), VK_SPACE); }, 0, 0},
        {"the desktop's close", [] { Close(AfterFrames(3)); }, 0, 0},
        {"no display at start", [] { SetDisplayAvailable(false); }, 1, 1},
        {"a mode the display refuses",
         [] {
             SetModes({{800, 600}, {640, 480}});
             Key(AfterFrames(2), '7');
         },
         1, 1},
        // Reported twice: the loader's own text, then "PrepareSurfaces".
        {"a bitmap that cannot be loaded", [] { FailAt(Call::FindResource, 2, 1); }, 2, 1},
    };
    for (const Case& c : cases) {
        InFreshProcess([&c] {
            c.script();
            int result = RunWinMain();
            EXPECT_EQ(result, 0) << c.what << ": the program's own result";
            EXPECT_EQ(win_MessageBoxCount(), c.boxes) << c.what;
            EXPECT_EQ(commandline::ExitStatus(result, win_MessageBoxCount()), c.status) << c.what;
        });
    }
}
