// The module's own random source, the uniform draw and the C23 conversion forwards.
#include "platform/glibc_compat_shims.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
/** A scripted getrandom: each call takes the next step (a byte count, or an errno as -errno). */
struct Script
{
    // Each entry is either a byte count for one call, capped at the length still asked for, or a
    // negated errno that makes that call fail.
    std::vector<long> steps;
    size_t next = 0;
    int calls = 0;
};

// A getrandom-shaped function takes no context argument, so the active script lives here; set it
// before every fill, as fillWith does.
Script* script = nullptr;

long scriptedGetrandom (void* buffer, size_t length, unsigned int flags)
{
    EXPECT_EQ (flags, 0u);
    ++script->calls;
    // Once the script runs out, each call fills everything still asked for, so an unscripted tail
    // always completes the buffer.
    const auto step = script->next < script->steps.size() ? script->steps[script->next++] : (long) length;
    if (step < 0)
    {
        errno = (int) -step;
        return -1;
    }
    // Clamps oversized steps: a step of 100 with 8 bytes still wanted writes and returns only 8.
    const auto count = std::min ((size_t) step, length);
    std::memset (buffer, 0x5a, count);
    return (long) count;
}

int fillWith (Script& s, std::vector<unsigned char>& buffer, const char* fallback = "/dev/urandom")
{
    script = &s;
    return velloran_fill_random_with (buffer.data(), buffer.size(), scriptedGetrandom, fallback);
}

struct Draws
{
    std::vector<uint32_t> values;
    size_t next = 0;
};

// Past the end of the script it records a failure and returns 0 rather than reading out of range.
uint32_t scriptedDraw (void* context)
{
    auto& d = *static_cast<Draws*> (context);
    EXPECT_LT (d.next, d.values.size()) << "drew more values than scripted";
    return d.next < d.values.size() ? d.values[d.next++] : 0u;
}
} // namespace

TEST (RandomFill, ShortReadsAndInterruptionsContinueWhereTheyStopped)
{
    // Trace for 16 bytes: 3 filled, EINTR retried, 0 retried, 5 brings it to 8, EINTR retried,
    // then 100 clamps to the last 8 bytes; that makes six calls and no byte left unset.
    Script s { { 3, -EINTR, 0, 5, -EINTR, 100 } };
    std::vector<unsigned char> buffer (16, 0);
    EXPECT_EQ (fillWith (s, buffer), 0);
    EXPECT_EQ (s.calls, 6);
    for (auto b : buffer)
        EXPECT_EQ (b, 0x5a);
}

TEST (RandomFill, ZeroLengthMakesNoCall)
{
    Script s;
    script = &s;
    // A null buffer is acceptable here only because the length is zero.
    EXPECT_EQ (velloran_fill_random_with (nullptr, 0, scriptedGetrandom, "/dev/urandom"), 0);
    EXPECT_EQ (s.calls, 0);
}

TEST (RandomFill, AKernelWithoutGetrandomFallsBackToTheRandomDevice)
{
    // The first 4 bytes come from the call, the rest from /dev/urandom.
    Script s { { 4, -ENOSYS } };
    std::vector<unsigned char> buffer (64, 0);
    EXPECT_EQ (fillWith (s, buffer), 0);
    EXPECT_EQ (s.calls, 2);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (buffer[i], 0x5a);

    // 60 random bytes all zero: one chance in 2^480.
    bool anyNonZero = false;
    for (size_t i = 4; i < buffer.size(); ++i)
        anyNonZero = anyNonZero || buffer[i] != 0;
    EXPECT_TRUE (anyNonZero);
}

TEST (RandomFill, ReportsFailureWhenNoSourceCanFillTheBuffer)
{
    const struct
    {
        const char* what;
        std::vector<long> steps;
        const char* fallback;
    } cases[] = {
        { "no getrandom and no device", { -ENOSYS }, "/nonexistent/urandom" },
        { "no getrandom and a device that ends", { -ENOSYS }, "/dev/null" },
        { "another error does not fall back", { -EFAULT }, "/dev/urandom" },
    };
    // Each case starts from a fresh script, so calls and step position never carry over between
    // cases.
    for (const auto& c : cases)
    {
        Script s { c.steps };
        std::vector<unsigned char> buffer (8, 0);
        EXPECT_EQ (fillWith (s, buffer, c.fallback), -1) << c.what;
    }
}

TEST (RandomFill, TheRealSourceFillsBuffersOfAnySize)
{
    // With 65536 bytes, about 65536 / 256 = 256 zero bytes are expected by chance.
    std::vector<unsigned char> buffer (1 << 16, 0);
    velloran_fill_random (buffer.data(), buffer.size());
    int zeros = 0;
    for (auto b : buffer)
        zeros += b == 0 ? 1 : 0;
    // About 256 zero bytes are expected; far more means the buffer was not filled.
    EXPECT_LT (zeros, 1000);
}

TEST (UniformDraw, BoundsZeroAndOneDrawNothing)
{
    for (uint32_t n : { 0u, 1u })
    {
        Draws d;
        EXPECT_EQ (velloran_uniform_with (n, scriptedDraw, &d), 0u) << n;
        EXPECT_EQ (d.next, 0u) << n;
    }
}

TEST (UniformDraw, ValuesBelowTheThresholdAreDrawnAgain)
{
    // 2^32 mod 3 = 1: a draw of 0 would favour the result 0, so it is thrown away.
    Draws d { { 0u, 5u } };
    // The first draw 0 is below the threshold 1 and is redrawn; the second draw 5 gives 5 mod 3 =
    // 2 after two draws.
    EXPECT_EQ (velloran_uniform_with (3, scriptedDraw, &d), 2u);
    EXPECT_EQ (d.next, 2u);

    // 2^32 mod 10 = 6: 0..5 are redrawn, 6 is kept.
    Draws e { { 5u, 3u, 6u } };
    // Draws 5 and 3 are below the threshold 6 and are redrawn; 6 mod 10 = 6.
    EXPECT_EQ (velloran_uniform_with (10, scriptedDraw, &e), 6u);
    EXPECT_EQ (e.next, 3u);

    // A power of two wastes nothing.
    Draws f { { 0u } };
    // 2^32 mod 8 is 0, so no draw is rejected, and 0 mod 8 = 0 comes from the first draw.
    EXPECT_EQ (velloran_uniform_with (8, scriptedDraw, &f), 0u);
}

TEST (UniformDraw, TheRealDrawStaysBelowItsBound)
{
    // For 0x80000001 the threshold is 2^32 - 0x80000001 = 0x7fffffff, so nearly half of all draws
    // are redrawn.
    for (uint32_t n : { 2u, 3u, 7u, 1000u, 0x80000001u })
        for (int i = 0; i < 200; ++i)
            EXPECT_LT (arc4random_uniform (n), n);
}

TEST (C23Forwards, ConvertLikeTheirClassicCounterparts)
{
    char* end = nullptr;
    const char text[] = "  -42rest";
    EXPECT_EQ (__isoc23_strtol (text, &end, 10), -42L);
    EXPECT_STREQ (end, "rest");
    EXPECT_EQ (__isoc23_strtoll ("0x7fffffffffffffff", nullptr, 16), 0x7fffffffffffffffLL);
    EXPECT_EQ (__isoc23_strtoul ("ff", &end, 16), 255UL);
    // Octal 777 is 7*64 + 7*8 + 7 = 511.
    EXPECT_EQ (__isoc23_strtoull ("777", nullptr, 8), 511ULL);
    EXPECT_EQ (__isoc23_strtoimax ("-9", nullptr, 0), (intmax_t) -9);
    EXPECT_EQ (__isoc23_strtoumax ("0x10", nullptr, 0), (uintmax_t) 16);

    int a = 0, b = 0;
    char word[8] = {};
    // The width 7 leaves room in word[8] for the terminating null.
    EXPECT_EQ (__isoc23_sscanf ("7 8 abc", "%d %d %7s", &a, &b, word), 3);
    EXPECT_EQ (a, 7);
    EXPECT_EQ (b, 8);
    EXPECT_STREQ (word, "abc");
}
