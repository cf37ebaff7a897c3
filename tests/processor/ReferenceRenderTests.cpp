// The engine against its stored reference: every case of the reference render, rendered by this build,
// must stay within -120 dBFS of the stored output at every stored sample, so a faster engine is proven
// to sound the same. Also the reader of the stored file, which must turn malformed bytes down.
#include "tools/support/ReferenceRender.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ref = j294tools::reference;

namespace
{
// Every test below reads this one stored file, found under the directory that J294_TEST_DATA_DIR
// names.
juce::File referenceFile()
{
    return juce::File (J294_TEST_DATA_DIR).getChildFile ("engine-reference.j294ref");
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so each hyphen
// becomes an underscore: a case named a-b is listed as
// AllCases/ReferenceRender.StaysWithinMinus120DbfsOfTheStoredOutput/a_b.
std::string caseTestName (const testing::TestParamInfo<ref::Case>& info)
{
    auto name = info.param.name();
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}
} // namespace

namespace j294tools::reference
{
/** Test names and failure messages show the case by its name. */
inline void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name();
}
} // namespace j294tools::reference

// An empty fixture that lets TEST_P and INSTANTIATE_TEST_SUITE_P bind ref::Case as the parameter
// type.
class ReferenceRender : public testing::TestWithParam<ref::Case>
{
};

TEST_P (ReferenceRender, StaysWithinMinus120DbfsOfTheStoredOutput)
{
    const auto& c = GetParam();
    ref::StoredReference reference;
    // Each instance reads the whole file itself, so a failed read stops only this case and names
    // the path it tried.
    ASSERT_TRUE (ref::readStoredFile (referenceFile(), reference)) << referenceFile().getFullPathName();
    // Cases are matched by name, not by position, so a reordered file still compares each case
    // with its own sound; if a name were stored twice, the first copy is the one compared.
    const auto stored = std::find_if (reference.begin(), reference.end(),
                                      [&] (const ref::StoredCase& s) { return s.name == c.name(); });
    ASSERT_NE (stored, reference.end()) << c.name() << " is missing from the stored reference";
    ASSERT_EQ (stored->channels, c.channels) << c.name();

    // renderCase renders the case with this build, and differenceFromStored measures that output
    // against the stored windows.
    const auto difference = ref::differenceFromStored (*stored, ref::renderCase (c));
    EXPECT_TRUE (difference.withinTolerance())
        << c.name() << ": the output differs from the reference by " << difference.describe()
        << "; it must stay below -120 dBFS";
}

INSTANTIATE_TEST_SUITE_P (AllCases, ReferenceRender, testing::ValuesIn (ref::allCases()), caseTestName);

//==============================================================================
TEST (ReferenceRenderFile, HoldsSoundForExactlyTheCasesRendered)
{
    ref::StoredReference reference;
    ASSERT_TRUE (ref::readStoredFile (referenceFile(), reference)) << referenceFile().getFullPathName();

    // Comparing the two name lists as vectors also checks their order, and it catches a stored
    // case the build no longer has, a case never stored, or a name stored twice.
    std::vector<std::string> stored, expected;
    for (const auto& s : reference)
        stored.push_back (s.name);
    for (const auto& c : ref::allCases())
        expected.push_back (c.name());
    EXPECT_EQ (stored, expected);

    // A reference taken from a silent or failed render would hold nothing worth comparing against.
    for (const auto& s : reference)
    {
        // The peak is the largest absolute sample over all windows of the case; the bound of 0.05
        // is about -26 dBFS, since 20·log10(0.05) ≈ -26.
        float peak = 0.0f;
        for (const auto& window : s.windows)
            for (const auto sample : window.samples)
                peak = std::max (peak, std::abs (sample));
        EXPECT_GT (peak, 0.05f) << s.name;
    }
}

namespace
{
/** One stereo case with two windows of three frames. Its bytes:
    0 magic, 8 version, 12 case count, 16 name length, 20 name "x", 21 channels, 25 window count,
    29 first window's start, 37 its length, 41 its six samples, 65 the second window. */
ref::StoredReference smallReference()
{
    // Each window holds six samples, three frames times two channels; the second window starts at
    // byte 65 because 41 + 6 × 4 = 65, and by the same count the whole file is 101 bytes.
    return { { "x", 2, { { 0, 3, { 0.1f, 0.2f, 0.3f, -0.1f, -0.2f, -0.3f } },
                         { 1000, 3, { 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f } } } } };
}
} // namespace

TEST (ReferenceRenderFile, ReadsBackWhatWasWritten)
{
    const auto written = smallReference();
    const juce::TemporaryFile file (".j294ref");
    ASSERT_TRUE (ref::writeStoredFile (file.getFile(), written));

    ref::StoredReference read;
    ASSERT_TRUE (ref::readStoredFile (file.getFile(), read));
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].name, "x");
    EXPECT_EQ (read[0].channels, 2);
    ASSERT_EQ (read[0].windows.size(), 2u);
    for (size_t w = 0; w < 2; ++w)
    {
        EXPECT_EQ (read[0].windows[w].start, written[0].windows[w].start);
        EXPECT_EQ (read[0].windows[w].length, written[0].windows[w].length);
        EXPECT_EQ (read[0].windows[w].samples, written[0].windows[w].samples);
    }
}

TEST (ReferenceRenderFile, RejectsEveryTruncation)
{
    const auto bytes = ref::serialise (smallReference());
    const juce::TemporaryFile file (".j294ref");
    // Every proper prefix is tried, from an empty file up to one byte short: for the 101-byte file
    // above that is sizes 0 through 100.
    for (size_t size = 0; size < bytes.getSize(); ++size)
    {
        ASSERT_TRUE (file.getFile().replaceWithData (bytes.getData(), size));
        ref::StoredReference read;
        EXPECT_FALSE (ref::readStoredFile (file.getFile(), read)) << "cut to " << size << " bytes";
        // Each pass starts with a fresh output, which a refused file must leave empty, never
        // partly filled.
        EXPECT_TRUE (read.empty());
    }
}

TEST (ReferenceRenderFile, RejectsCorruptedFields)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto u32 = [] (std::uint32_t v) { return juce::MemoryBlock (&v, sizeof (v)); };
    const auto i64 = [] (std::int64_t v) { return juce::MemoryBlock (&v, sizeof (v)); };

    // Each entry overwrites bytes at an offset from smallReference's layout; the NaN goes to byte
    // 45, which is the first window's second sample (41 + 4).
    const struct
    {
        const char* what;
        size_t offset;
        juce::MemoryBlock replacement;
    } corruptions[] = {
        { "magic", 0, juce::MemoryBlock ("J295", 4) },
        { "a later version", 8, u32 (2) },
        { "no cases", 12, u32 (0) },
        { "more cases than the file holds", 12, u32 (2) },
        { "a name longer than the limit", 16, u32 (100000) },
        { "a name with a space", 20, juce::MemoryBlock (" ", 1) },
        { "three channels", 21, u32 (3) },
        { "no windows", 25, u32 (0) },
        { "a negative window start", 29, i64 (-1) },
        { "an empty window", 37, u32 (0) },
        { "a window far longer than the file", 37, u32 (0xffffffffu) },
        { "a NaN sample", 45, juce::MemoryBlock (&nan, sizeof (nan)) },
    };

    const auto valid = ref::serialise (smallReference());
    ref::StoredReference read;
    // The untouched bytes must parse, so each refusal below comes from its patch alone; this also
    // leaves read filled, so the empty checks below show that a failed parse clears what it
    // already held.
    ASSERT_TRUE (ref::parse (valid.getData(), valid.getSize(), read));

    for (const auto& corruption : corruptions)
    {
        auto bytes = valid;
        bytes.copyFrom (corruption.replacement.getData(), static_cast<int> (corruption.offset),
                        corruption.replacement.getSize());
        EXPECT_FALSE (ref::parse (bytes.getData(), bytes.getSize(), read)) << corruption.what;
        EXPECT_TRUE (read.empty()) << corruption.what;
    }

    auto trailing = valid;
    // A single zero byte after the last case must be refused, because the data has to end exactly
    // where the last case does.
    trailing.append ("", 1);
    EXPECT_FALSE (ref::parse (trailing.getData(), trailing.getSize(), read)) << "a byte after the last case";

    EXPECT_FALSE (ref::readStoredFile (juce::File (J294_TEST_DATA_DIR).getChildFile ("no-such-file.j294ref"), read));
}
