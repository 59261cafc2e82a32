// When the SDL back end leaves SDL's event pump out: never while anything
// waits, every time for half a second after something came (SDL settles
// focus changes in later pumps), and otherwise at least every 100 ms.
#include <gtest/gtest.h>

#include "platform/sdl/pump_rule.h"

TEST(SdlPumpRule, PumpsWhateverWaitsAndNowAndThenWhenNothingDoes) {
    const struct {
        const char* what;
        struct Step {
            uint64_t now;
            bool pending;
            bool pump;
        } steps[8];
        int count;
    } cases[] = {
        {"the first look pumps; the program's first half second pumps on",
         {{100, false, true}, {16767, false, true}, {499999, false, true}, {500000, false, false}},
         4},
        {"a quiet connection at 60 Hz: once in 100 ms",
         {{5000000, false, true},
          {5016667, false, false},
          {5099999, false, false},
          {5100000, false, true},
          {5116667, false, false},
          {5200000, false, true}},
         6},
        {"input pumps at once, however soon after a pump",
         {{5000000, false, true}, {5000001, true, true}, {5000002, true, true}},
         3},
        {"after input, half a second of pumps, then quiet again",
         {{5000000, true, true},
          {5016667, false, true},
          {5499999, false, true},
          {5500000, false, false},
          {5599998, false, false},
          {5599999, false, true}},
         6},
        {"a stream at 1 kHz, several events a frame, every one pumped",
         {{5000000, false, true},
          {5001000, true, true},
          {5002000, true, true},
          {5003000, true, true},
          {5004000, true, true}},
         5},
        {"a stream at 125 Hz keeps the busy time going",
         {{5000000, true, true},
          {5008000, true, true},
          {5016000, false, true},
          {5507999, false, true},
          {5508000, false, false}},
         5},
    };
    for (const auto& c : cases) {
        pumprule::State state;
        for (int i = 0; i < c.count; ++i) {
            const auto& s = c.steps[i];
            EXPECT_EQ(pumprule::PumpNow(state, s.now, s.pending), s.pump) << c.what << ", at " << s.now;
        }
    }
}
