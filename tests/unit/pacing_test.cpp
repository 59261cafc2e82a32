// When a flip may leave: the display's clock while it waits, a timer at the
// refresh period otherwise, and never a stop, however late a frame comes.
#include <gtest/gtest.h>

#include "platform/common/pacing.h"

namespace {

// Microseconds per refresh at 60 Hz, rounded up from 1,000,000 / 60. PeriodFor(60) gives 16666,
// but every deadline in the cases below is worked with 16667.
constexpr int64_t Period = 16667;  // 60 Hz

// One expected outcome of a Flip call. The cases of a test run in order against one shared State,
// so each result depends on the flips before it.
struct FlipCase {
    uint64_t waitStart, now;  // equal: no clock to wait on
    bool clockAccepted, sleep;
    uint64_t until;  // checked when sleeping
    const char* what;
};

// Feeds the cases to Flip in order on the same state. The expected until is compared only when a
// sleep is expected, because a flip that does not sleep has no deadline to check.
void Flips(pacing::State& state, const FlipCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FlipCase& c = cases[i];
        pacing::Step step = pacing::Flip(state, c.waitStart, c.now);
        EXPECT_EQ(step.clockAccepted, c.clockAccepted) << c.what;
        EXPECT_EQ(step.sleep, c.sleep) << c.what;
        if (c.sleep) {
            EXPECT_EQ(step.until, c.until) << c.what;
        }
    }
}

}  // namespace

// Trace of the cases. The first flip sets the deadline 1000 + 16667 = 17667. The flip at 5000
// sleeps to it, and the next deadline is 17667 + 16667 = 34334. At 90000 that deadline has long
// passed, so the flip does not sleep and the next deadline is 90000 + 16667 = 106667. A flip that
// lands exactly on its deadline still sleeps a full period.
TEST(Pacing, TheTimerHoldsFlipsAPeriodApartAndMovesAPastDeadlineToNow) {
    pacing::State state;
    pacing::Start(state, Period, false);
    const FlipCase cases[] = {
        {1000, 1000, false, false, 0, "the first flip goes at once"},
        {5000, 5000, false, true, 17667, "a fast frame waits for the period's end"},
        {20000, 20000, false, true, 34334, "the next from the last deadline: no drift"},
        {90000, 90000, false, false, 0, "late: no sleep, and the late frames are not made up"},
        {91000, 91000, false, true, 106667, "then a period from the late flip: pacing goes on"},
        {106667, 106667, false, true, 123334, "exactly on the deadline waits the next period"},
    };
    Flips(state, cases, std::size(cases));
}

// The flip at 51100 held only 100 and came 1000 after the accepted flip at 50100, so the clock is
// refused. The timer's deadline is counted from that last flip: 50100 + 16667 = 66767.
TEST(Pacing, AClockIsKeptWhileItWaitsAndDroppedAfterThirtyFlipsItDidNotHold) {
    pacing::State state;
    pacing::Start(state, Period, true);
    const FlipCase held[] = {
        {0, 10000, true, false, 0, "held a while: the clock's flip"},
        {12000, 26700, true, false, 0, "held most of a period"},
        {50000, 50100, true, false, 0, "hardly held, but a refresh after the last (a slow frame)"},
        {51000, 51100, false, true, 66767, "neither: the timer takes this one"},
        {67000, 83000, true, false, 0, "held again: the count of misses starts over"},
    };
    Flips(state, held, std::size(held));
    EXPECT_TRUE(state.clock);
    EXPECT_EQ(state.fastWaits, 0);

    // A clock that stops waiting (DwmFlush without a compositor's frame, a
    // vsync the driver ignores): the 30th miss in a row drops it for good.
    uint64_t now = 90000;
    // Every miss is a 50 µs wait. The clock is kept through FastWaitLimit - 1 misses in a row and
    // dropped on the FastWaitLimit-th.
    for (int miss = 1; miss <= pacing::FastWaitLimit; ++miss) {
        pacing::Step step = pacing::Flip(state, now, now + 50);
        now += 1000;
        EXPECT_FALSE(step.clockAccepted) << "miss " << miss;
        EXPECT_TRUE(step.sleep) << "the timer paces every missed flip, miss " << miss;
        EXPECT_EQ(state.clock, miss < pacing::FastWaitLimit) << "miss " << miss;
        if (step.sleep) now = step.until;
    }
    // A 10000 µs wait was accepted while the clock was kept, so refusing it here shows that the
    // dropped clock stays dropped.
    pacing::Step after = pacing::Flip(state, now, now + 10000);
    EXPECT_FALSE(after.clockAccepted) << "a dropped clock is not asked again";
}

// The cases fit 1,000,000 / hertz with the fraction cut off (144 gives 6944). Rates outside 30 to
// 500 (0, 29, 501) give 16666. Pacing is off only for the exact string "0"; a null pointer, an
// empty string, "00" and "no" all leave it on.
TEST(Pacing, PeriodsAndTheOffSwitch) {
    const struct {
        int hertz;
        int64_t period;
    } periods[] = {{60, 16666}, {144, 6944}, {30, 33333}, {500, 2000}, {0, 16666}, {29, 16666}, {501, 16666}};
    for (const auto& p : periods) EXPECT_EQ(pacing::PeriodFor(p.hertz), p.period) << p.hertz << " Hz";
    EXPECT_TRUE(pacing::Off("0"));
    for (const char* on : {static_cast<const char*>(nullptr), "", "1", "00", "no"})
        EXPECT_FALSE(pacing::Off(on)) << (on ? on : "unset");
}
