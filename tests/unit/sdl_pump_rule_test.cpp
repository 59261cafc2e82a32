// When the SDL back end leaves SDL's event pump out: never while anything
// waits, every time for half a second after something came (SDL settles
// focus changes in later pumps), and otherwise at least every 100 ms.
#include <gtest/gtest.h>

#include "platform/sdl/pump_rule.h"

// Each case feeds one State a run of rising times in microseconds and checks every answer. In the
// first case the program's first half second runs from 0, so 499999 still pumps and 500000 does
// not. In the quiet case the pump at 5000000 sets the next due time to 5100000, so 5099999 is left
// alone. After input at 5000000 the busy time ends at 5500000. The 100 ms count then runs from the
// last pump at 5499999, which is why 5599999 pumps and 5599998 does not.
TEST(SdlPumpRule, PumpsWhateverWaitsAndNowAndThenWhenNothingDoes) {
    const struct {
        const char* what;
        struct Step {
            uint64_t now;
            bool pending;
            // The answer PumpNow must give for this step.
            bool pump;
        } steps[8];
        // How many of the eight steps the case uses; the unused ones are zero-filled and never
        // read.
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
    // A fresh State per case, so no case inherits another's last pump or busy time.
    for (const auto& c : cases) {
        pumprule::State state;
        for (int i = 0; i < c.count; ++i) {
            const auto& s = c.steps[i];
            // The case text and the time name the failing step, since one case holds several
            // checks.
            EXPECT_EQ(pumprule::PumpNow(state, s.now, s.pending), s.pump) << c.what << ", at " << s.now;
        }
    }
}

// When the check may answer from the paced sleep instead of reading: only
// after a read that found the connection empty, a sleep that saw nothing
// arrive, and no request or pump since (either may read events off the
// socket, out of the sleep's sight).
TEST(SdlPumpRule, TrustsASleepOnlyWhileNobodyElseTouchedTheConnection) {
    // Read, ReadFound, SleptQuiet, SleptWoken and Pumped only record what happened to the
    // connection. Trust is the only step that asks and checks.
    enum Op { Read, ReadFound, SleptQuiet, SleptWoken, Pumped, Trust };
    struct Step {
        Op op;
        // For Read it is the request count at the time of the read; for Trust it is the count now.
        // A Trust with a different number from the last read stands for a request made in between,
        // as 7 against 8 shows.
        unsigned long request;
        // Ignored by every op but Trust.
        bool trusted;  // for Trust
    };
    const struct {
        const char* what;
        Step steps[8];
        int count;
    } cases[] = {
        {"nothing read yet: a quiet sleep is not enough", {{SleptQuiet, 0, false}, {Trust, 7, false}}, 2},
        {"read empty, quiet sleep, same request: trusted, frame after frame",
         {{Read, 7, false}, {SleptQuiet, 0, false}, {Trust, 7, true}, {SleptQuiet, 0, false}, {Trust, 7, true}},
         5},
        {"the sleep saw something arrive", {{Read, 7, false}, {SleptWoken, 0, false}, {Trust, 7, false}}, 3},
        {"the last read found something", {{ReadFound, 7, false}, {SleptQuiet, 0, false}, {Trust, 7, false}}, 3},
        {"a request since the read (its reply may have brought events)",
         {{Read, 7, false}, {SleptQuiet, 0, false}, {Trust, 8, false}},
         3},
        {"SDL's pump since the read",
         {{Read, 7, false}, {Pumped, 0, false}, {SleptQuiet, 0, false}, {Trust, 7, false}},
         4},
        {"one sleep answers one check: the second reads",
         {{Read, 7, false}, {SleptQuiet, 0, false}, {Trust, 7, true}, {Trust, 7, false}},
         4},
        {"a read that finds something ends the trust until one finds nothing",
         {{Read, 7, false},
          {ReadFound, 7, false},
          {SleptQuiet, 0, false},
          {Trust, 7, false},
          {Read, 7, false},
          {SleptQuiet, 0, false},
          {Trust, 7, true}},
         7},
        {"a read that finds the connection empty again after a pump restores the trust",
         {{Read, 7, false}, {Pumped, 0, false}, {Read, 9, false}, {SleptQuiet, 0, false}, {Trust, 9, true}},
         5},
    };
    // A fresh Watch per case starts with nothing read, so a sleep alone never earns trust, as the
    // first case shows.
    for (const auto& c : cases) {
        pumprule::Watch watch;
        for (int i = 0; i < c.count; ++i) {
            const Step& s = c.steps[i];
            switch (s.op) {
            case Read: pumprule::Read(watch, false, s.request); break;
            case ReadFound: pumprule::Read(watch, true, s.request); break;
            case SleptQuiet: pumprule::Slept(watch, true); break;
            case SleptWoken: pumprule::Slept(watch, false); break;
            case Pumped: pumprule::Pumped(watch); break;
            // Trust consumes the quiet sleep: a second Trust with no new sleep between is answered
            // false.
            case Trust: EXPECT_EQ(pumprule::Trust(watch, s.request), s.trusted) << c.what << ", step " << i; break;
            }
        }
    }
}
