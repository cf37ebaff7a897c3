// The linear ramp: lengths from the size of a change, exact arrival, and no restart on an unchanged target.
#include "dsp/LinearSmoother.h"

#include <gtest/gtest.h>

using j294::core::LinearSmoother;

TEST (LinearSmoother, ArrivesExactlyOnTargetAfterItsLength)
{
    struct Case { int length; double from, to; };
    for (const auto& c : { Case { 1, 0.0, 1.0 }, Case { 3, 0.1, 0.7 }, Case { 480, 1.0, 0.3 }, Case { 9600, -2.0, 1e-3 } })
    {
        LinearSmoother s;
        s.length = c.length;
        s.target = c.from;
        s.snap();
        s.setTarget (c.to);
        // Each of the first length - 1 calls must still differ from the target, the length-th call
        // must equal it exactly, and one more call must stay there.
        for (int n = 1; n < c.length; ++n)
            ASSERT_NE (s.next(), c.to) << "arrived early at " << n << " of " << c.length;
        EXPECT_EQ (s.next(), c.to) << "length " << c.length;
        EXPECT_EQ (s.next(), c.to);
        EXPECT_FALSE (s.isRamping());
    }
}

TEST (LinearSmoother, RangeSetsTheLengthFromTheSizeOfTheChange)
{
    // 80 ms for a full-range jump, proportionally less, never under 5 ms.
    struct Case { double jump; int expected; };
    // At 192 kHz, 80 ms is 15360 samples and 5 ms is 960. A jump of 0.9, twice the range, still
    // gets 15360, and 0.001 would scale to about 34 samples, so it is raised to 960.
    for (const auto& c : { Case { 0.45, 15360 }, Case { 0.9, 15360 }, Case { 0.225, 7680 }, Case { 0.001, 960 } })
    {
        LinearSmoother s;
        s.rate = 192000.0;
        s.range = 0.45;
        s.target = 0.5;
        s.snap();
        s.setTarget (0.5 + c.jump);
        EXPECT_EQ (s.length, c.expected) << "jump " << c.jump;
        EXPECT_EQ (s.countdown, c.expected);
    }
}

TEST (LinearSmoother, FixedLengthWithoutRange)
{
    LinearSmoother s;
    s.length = 123;
    // With no range set, the fixed length is kept even for a change from the default 1 to 0.
    s.setTarget (0.0);
    EXPECT_EQ (s.length, 123);
    EXPECT_EQ (s.countdown, 123);
}

TEST (LinearSmoother, UnchangedTargetNeitherRestartsNorShortensTheRamp)
{
    LinearSmoother s;
    s.length = 10;
    s.setTarget (0.0);
    for (int n = 0; n < 4; ++n)
        s.next();
    const auto current = s.current;
    s.setTarget (0.0);
    // Four of the ten steps are taken, so six remain, and re-sending the same target must keep
    // them.
    EXPECT_EQ (s.countdown, 6);
    EXPECT_EQ (s.current, current);
}

TEST (LinearSmoother, NewTargetRampsFromWhereTheValueIsNow)
{
    LinearSmoother s; // current and target 1
    s.length = 10;
    s.setTarget (0.0);
    for (int n = 0; n < 5; ++n)
        s.next();
    // Halfway from 1 to 0 is 0.5, so the new ramp to 1.5 steps by 0.1 and its first sample is 0.6.
    ASSERT_NEAR (s.current, 0.5, 1e-12);
    s.setTarget (1.5);
    EXPECT_EQ (s.countdown, 10);
    EXPECT_NEAR (s.step, (1.5 - 0.5) / 10.0, 1e-12);
    EXPECT_NEAR (s.next(), 0.6, 1e-12);
}
