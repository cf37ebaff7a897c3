// Deadlines on the 32-bit millisecond counter, which wraps every 49.7 days of uptime.
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
/** Milliseconds from `then` to `now`, negative when `then` is still ahead. Taken as the signed
    difference, it stays right across the counter's wrap while the two lie within 24.8 days of each
    other, where comparing the raw counts goes wrong in the last moments before a wrap. */
constexpr juce::int32 millisecondsSince (juce::uint32 now, juce::uint32 then) noexcept
{
    return static_cast<juce::int32> (now - then);
}

/** Whether `now` is at or past `deadline`. */
constexpr bool hasPassed (juce::uint32 now, juce::uint32 deadline) noexcept
{
    return millisecondsSince (now, deadline) >= 0;
}

/** The time `ms` after `now`, never 0: callers keep 0 for "no deadline", so a deadline that would
    land on it moves a millisecond later. */
constexpr juce::uint32 deadlineAfter (juce::uint32 now, juce::uint32 ms) noexcept
{
    const auto deadline = now + ms;
    return deadline == 0 ? 1u : deadline;
}
} // namespace j294
