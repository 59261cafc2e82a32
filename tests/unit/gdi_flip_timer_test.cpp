// velkaro.scr's flips held by a waitable timer: the due time it is given,
// and a run of flips at 60 Hz through a stall, which must not stop pacing.
#include <gtest/gtest.h>

#include <cstdint>

#include "pacing.h"
#include "platform/gdi/flip_timer.h"

namespace {

TEST(GdiFlipTimer, DueTimeIsRelativeAndNeverInThePast) {
    struct Case {
        uint64_t now, until;
        int64_t due;
    } cases[] = {
        {1000, 17667, -166670},  // a whole 60 Hz period ahead
        {5000, 5001, -10},       // a microsecond
        {5000, 5000, 0},         // now: no wait
        {9000, 5000, 0},         // already past: no wait, never a date
        {4000000000000, 4000000016667, -166670},
    };
    for (const Case& c : cases) EXPECT_EQ(fliptimer::RelativeDueTime(c.now, c.until), c.due) << c.now << " " << c.until;
}

TEST(GdiFlipTimer, PacingGoesOnAfterAStall) {
    // No compositor clock (Wine, or Windows with composition off): the timer
    // holds each flip to its deadline. A stall of 100 ms puts the deadline in
    // the past; the flips after it are held again.
    pacing::State state;
    pacing::Start(state, 16666, false);
    struct Flip {
        uint64_t now;
        int64_t due;  // what the timer is given; 0: no wait
    } flips[] = {
        {0, 0},             // the first flip sets the first deadline, 16666
        {1000, -156660},    // held until 16666
        {17666, -156660},   // held until 33332
        {133332, 0},        // 100 ms late: no wait, the next deadline 149998
        {134332, -156660},  // held until 149998
        {150998, -156660},  // held until 166664
    };
    for (const Flip& f : flips) {
        pacing::Step step = pacing::Flip(state, f.now, f.now);
        int64_t due = step.clockAccepted || !step.sleep ? 0 : fliptimer::RelativeDueTime(f.now, step.until);
        EXPECT_EQ(due, f.due) << "flip at " << f.now;
    }
}

}  // namespace
