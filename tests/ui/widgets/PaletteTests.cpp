// The colour table: every entry's exact value, its position, and that the table is built once.
#include "ui/widgets/Palette.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
// Ties one palette member, through a pointer-to-member, to the position it must hold and the
// packed value it must have, so one loop can check value and layout together.
struct Entry
{
    int index;
    // Pointer to a Colour member of Palette, applied with .* to the one instance that get returns.
    juce::Colour Palette::* member;
    // Packed as 0xAARRGGBB, the form getARGB returns, so alpha is the top byte: 0x9e000000 has
    // alpha 0x9e and zero colour channels.
    juce::uint32 argb;
};

// Expected values, written out from the design table (not computed), in declaration order.
const Entry expectedEntries[] = {
    { 0, &Palette::base, 0xff1c2224u },
    { 1, &Palette::gradientTop, 0xff2b3334u },
    { 2, &Palette::gradientBottom, 0xff151a1cu },
    { 3, &Palette::surface, 0xff1f2628u },
    { 4, &Palette::surfaceDark, 0xff1a2021u },
    { 5, &Palette::field, 0xff2f383au },
    { 6, &Palette::menuBackground, 0xff1f2628u },
    { 7, &Palette::button, 0xff3a4446u },
    { 8, &Palette::inset, 0xff151a1bu },
    { 9, &Palette::shadow, 0x9e000000u },
    { 10, &Palette::fieldTint, 0x0fffffffu },
    { 11, &Palette::surfaceAlt, 0xff2d3638u },
    { 12, &Palette::baseAlt, 0xff1c2224u },
    { 13, &Palette::buttonFace, 0xff3b4648u },
    { 14, &Palette::buttonFaceOn, 0xff485557u },
    { 15, &Palette::well, 0xff151b1du },
    { 16, &Palette::overlay08, 0x14ffffffu },
    { 17, &Palette::overlay11, 0x1cffffffu },
    { 18, &Palette::overlay17, 0x2bffffffu },
    { 19, &Palette::overlay24, 0x3dffffffu },
    { 20, &Palette::overlay05, 0x0dffffffu },
    { 21, &Palette::greyLight, 0xffc9c9c9u },
    { 22, &Palette::greyMid, 0xff797979u },
    { 23, &Palette::text, 0xffe6e1d3u },
    { 24, &Palette::textMuted, 0xff9aa6a7u },
    { 25, &Palette::textDisabled, 0x8c9aa6a7u },
    { 26, &Palette::textPlaceholder, 0xcc9aa6a7u },
    { 27, &Palette::gold, 0xffddb45eu },
    { 28, &Palette::buttonText, 0xffe6e1d3u },
    { 29, &Palette::ink, 0xff1c2224u },
    { 30, &Palette::textGrey, 0xff7f8a8bu },
    { 31, &Palette::whiteText, 0xffffffffu },
    { 32, &Palette::white75, 0xbfffffffu },
    { 33, &Palette::textDim, 0x8cffffffu },
    { 34, &Palette::whiteSolid2, 0xffffffffu },
    { 35, &Palette::whiteSolid3, 0xffffffffu },
    { 36, &Palette::whiteSolid4, 0xffffffffu },
    { 37, &Palette::whiteSolid5, 0xffffffffu },
    { 38, &Palette::white40, 0x66ffffffu },
    { 39, &Palette::blackSolid1, 0xff000000u },
    { 40, &Palette::blackSolid2, 0xff000000u },
    { 41, &Palette::whiteSolid6, 0xffffffffu },
    { 42, &Palette::accent, 0xff7a5a20u },
    { 43, &Palette::accentBright, 0xffc79a3bu },
    { 44, &Palette::accentBrightAlt, 0xffc79a3bu },
    { 45, &Palette::orange, 0xffffa500u },
    { 46, &Palette::selection, 0x387a5a20u },
    { 47, &Palette::selectionStrong, 0x4c7a5a20u },
    { 48, &Palette::fieldHover, 0xff353d3fu },
    { 49, &Palette::menuHover, 0x387a5a20u },
    { 50, &Palette::textSelection, 0x667a5a20u },
    { 51, &Palette::buttonAlt, 0xff3a4446u },
    { 52, &Palette::black20, 0x33000000u },
    { 53, &Palette::well20, 0x33151b1du },
    { 54, &Palette::well55, 0x8c151b1du },
    { 55, &Palette::white30, 0x4cffffffu },
    { 56, &Palette::orange35, 0x59ffa500u },
    { 57, &Palette::red, 0xffe0584au },
    { 58, &Palette::green, 0xff3f8f4eu },
    { 59, &Palette::amber, 0xffc79a3bu },
    { 60, &Palette::darkGreen, 0xff006400u },
    { 61, &Palette::darkRed, 0xff8b0000u },
    { 62, &Palette::outline, 0xff5d6b6eu },
    { 63, &Palette::separator, 0x735d6b6eu },
    { 64, &Palette::scrollThumb, 0xff727e80u },
    { 65, &Palette::scrollTrack, 0xff252c2eu },
    { 66, &Palette::outlineSoft, 0xff56666au },
    { 67, &Palette::outlineDark, 0xff3a4547u },
    { 68, &Palette::white25, 0x40ffffffu },
    { 69, &Palette::white55, 0x8cffffffu },
    { 70, &Palette::white40b, 0x66ffffffu },
    { 71, &Palette::white16, 0x29ffffffu },
    { 72, &Palette::white45, 0x73ffffffu },
    { 73, &Palette::black, 0xff000000u },
    { 74, &Palette::red2, 0xffff0000u },
};
} // namespace

// Walks every expected row once. A member added to Palette without a matching row fails the count
// check before any value is compared.
TEST (Palette, EveryEntryHasItsExactValueAtItsPosition)
{
    const auto& palette = Palette::get();
    // ASSERT rather than EXPECT, because the positional checks below mean nothing if the counts
    // differ. The table holds 75 rows, indices 0 to 74, so numColours must be 75.
    ASSERT_EQ (std::size (expectedEntries), static_cast<size_t> (Palette::numColours));

    for (const auto& entry : expectedEntries)
    {
        // Tags every failure inside the loop with the row's index, since the member itself is not
        // printed.
        SCOPED_TRACE (entry.index);
        // Compares packed values, so a difference in any channel, alpha included, fails.
        EXPECT_EQ ((palette.*entry.member).getARGB(), entry.argb);
        // The member sits at its table position: the declaration order is part of the design.
        const auto offset = reinterpret_cast<const char*> (&(palette.*entry.member)) - reinterpret_cast<const char*> (&palette);
        // The byte offset from the start of the object must equal index × sizeof (Colour). That
        // holds only if the members are contiguous Colours with nothing before or between them.
        // For example, row 9, shadow, must sit 9 × sizeof (juce::Colour) bytes in.
        EXPECT_EQ (offset, static_cast<std::ptrdiff_t> (static_cast<size_t> (entry.index) * sizeof (juce::Colour)));
    }
}

TEST (Palette, ThirtyPercentAlphaRoundsDownToTheEvenNeighbour)
{
    // 0.30 x 255 = 76.5 in single precision, rounded half to even: 76 (0x4c), not 77.
    const auto& palette = Palette::get();
    // Both rows carry the same alpha byte in the table, 0x4c7a5a20 and 0x4cffffff: one over the
    // accent colour and one over white.
    EXPECT_EQ (palette.selectionStrong.getAlpha(), 0x4c);
    EXPECT_EQ (palette.white30.getAlpha(), 0x4c);
}

// Checks pairs that share a value for equality through Colour's operator==, independently of the
// table above.
TEST (Palette, CopiesEqualTheirSources)
{
    const auto& palette = Palette::get();
    // Both are 0x387a5a20 in the table.
    EXPECT_EQ (palette.menuHover, palette.selection);
    EXPECT_EQ (palette.menuBackground, palette.surface);
    EXPECT_EQ (palette.accentBrightAlt, palette.accentBright);
}

// Comparing the addresses from two calls shows that get hands back a reference to one object
// rather than building a palette per call.
TEST (Palette, OneInstanceServesEveryReader)
{
    EXPECT_EQ (&Palette::get(), &Palette::get());
}
