// The screen saver's command line and the placement of its windows over the
// monitors, as velkaro.scr reads and lays them out on Windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/scr_options.h"

using scroptions::Layout;
using scroptions::LayoutWindows;
using scroptions::Monitor;
using scroptions::ParseArguments;
using scroptions::Rect;

namespace {

struct ArgumentCase {
    const wchar_t* text;
    wchar_t option;
    uint64_t window;
};

TEST(ScrArguments, OptionsAndHandles) {
    const ArgumentCase cases[] = {
        {L"", 0, 0},
        {L"   ", 0, 0},
        {L"/s", L's', 0},
        {L"/S", L's', 0},
        {L"-s", L's', 0},
        {L"  /s  ", L's', 0},
        {L"/p 1234", L'p', 1234},
        {L"/P:1234", L'p', 1234},
        {L"/p\t 65538 ", L'p', 65538},
        {L"/c:5", L'c', 5},
        {L"/c", L'c', 0},
        {L"/a", L'a', 0},
        {L"/save", L'?', 0},  // a word, not an option letter
        {L"s", L'?', 0},
        {L"/", L'?', 0},
        {L"/ s", L'?', 0},
        // The handle: decimal digits up to the end, nothing else.
        {L"/p", L'p', 0},
        {L"/p 12x", L'p', 0},
        {L"/p 12 34", L'p', 0},
        {L"/p 0x1A", L'p', 0},
        {L"/p -5", L'p', 0},
        {L"/p +5", L'p', 0},
        {L"/p 1.5", L'p', 0},
        {L"/p \x0661\x0662", L'p', 0},  // Arabic-Indic digits
        {L"/p 0", L'p', 0},
        {L"/p 007", L'p', 7},
    };
    for (const ArgumentCase& c : cases) {
        scroptions::Arguments parsed = ParseArguments(c.text, UINT64_MAX);
        EXPECT_EQ(parsed.option, c.option) << "command line \"" << testing::PrintToString(c.text) << "\"";
        EXPECT_EQ(parsed.window, c.window) << "command line \"" << testing::PrintToString(c.text) << "\"";
    }
}

TEST(ScrArguments, HandleThatDoesNotFitIsNoWindow) {
    struct Case {
        const wchar_t* text;
        uint64_t max, window;
    } cases[] = {
        {L"/p 18446744073709551615", UINT64_MAX, 18446744073709551615u},
        {L"/p 18446744073709551616", UINT64_MAX, 0},
        {L"/p 18446744073709551620", UINT64_MAX, 0},
        {L"/p 99999999999999999999999", UINT64_MAX, 0},
        // 32-bit handles
        {L"/p 4294967295", 4294967295u, 4294967295u},
        {L"/p 4294967296", 4294967295u, 0},
        {L"/p 42949672950", 4294967295u, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseArguments(c.text, c.max).window, c.window) << testing::PrintToString(c.text);
}

struct LayoutCase {
    const char* what;
    std::vector<Monitor> monitors;
    Rect main;
    std::vector<Rect> blackOutputs;
};

TEST(ScrLayout, ProgramOnPrimaryBlackOutputsOnTheOthers) {
    const Rect fallback{0, 0, 800, 600};
    const LayoutCase cases[] = {
        {"no monitor reported", {}, {0, 0, 800, 600}, {}},
        {"one monitor", {{{0, 0, 1920, 1080}, true}}, {0, 0, 1920, 1080}, {}},
        {"second monitor to the right, other size",
         {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3200, 1024}, false}},
         {0, 0, 1920, 1080},
         {{1920, 0, 3200, 1024}}},
        {"primary listed last, others left and above with negative origins",
         {{{-1280, 56, 0, 1080}, false}, {{0, -900, 1440, 0}, false}, {{0, 0, 2560, 1440}, true}},
         {0, 0, 2560, 1440},
         {{-1280, 56, 0, 1080}, {0, -900, 1440, 0}}},
        {"portrait monitor beside",
         {{{0, 0, 1920, 1200}, true}, {{-1200, -360, 0, 1560}, false}},
         {0, 0, 1920, 1200},
         {{-1200, -360, 0, 1560}}},
        {"a mirror of the primary gets no window",
         {{{0, 0, 1920, 1080}, true}, {{0, 0, 1920, 1080}, false}, {{0, 0, 1280, 720}, false}},
         {0, 0, 1920, 1080},
         {}},
        {"the same monitor reported twice gets one window",
         {{{0, 0, 1024, 768}, true}, {{1024, 0, 2048, 768}, false}, {{1024, 0, 2048, 768}, false}},
         {0, 0, 1024, 768},
         {{1024, 0, 2048, 768}}},
        {"no primary flag: the first monitor",
         {{{1920, 0, 3840, 1080}, false}, {{0, 0, 1920, 1080}, false}},
         {1920, 0, 3840, 1080},
         {{0, 0, 1920, 1080}}},
        {"empty areas are ignored, the primary's too",
         {{{0, 0, 0, 0}, true}, {{0, 0, 1600, 900}, false}, {{1600, 0, 1600, 900}, false}},
         {0, 0, 1600, 900},
         {}},
    };
    for (const LayoutCase& c : cases) {
        Layout layout = LayoutWindows(c.monitors, fallback);
        EXPECT_EQ(layout.main, c.main) << c.what;
        EXPECT_EQ(layout.blackOutputs, c.blackOutputs) << c.what;
    }
}

}  // namespace
