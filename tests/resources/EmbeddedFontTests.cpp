// The two embedded fonts: complete TrueType files that load as typefaces and hold every glyph the
// interface prints (JUCE 7 has no per-glyph fallback, so a missing glyph would show as a box).
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace
{
struct Font
{
    const char* name;
    const char* data;
    int size;
};

std::vector<Font> embeddedFonts()
{
    return { { "DejaVuSansBold_ttf", BinaryData::DejaVuSansBold_ttf, BinaryData::DejaVuSansBold_ttfSize },
             { "DejaVuSans_ttf", BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize } };
}

// Beyond ASCII, what the editor, the browser and the panels print: favourite stars, the menu's back
// mark, the preset-name and info-strip separators, ellipses, arrows, the
// minus sign of levels, and the signs of units.
const juce::juce_wchar interfaceGlyphs[] = {
    0x2605, // ★ favourite
    0x2606, // ☆ not a favourite
    // U+2315 (the search row's sign) is not in DejaVu Sans: the browser draws that one as a path.
    0x2039, // ‹ menu back
    0x203a, // ›
    0x2014, // — channel-mode separator
    0x2013, // –
    0x00b7, // · info-strip separator
    0x2026, // … ellipsis
    0x2190, 0x2192, 0x2191, 0x2193, // arrows
    0x2212, // − minus sign
    0x00d7, // ×
    0x00b0, // °
    0x00b1, // ±
    0x00bd, // ½
    0x2022, // •
    0x25b2, 0x25bc, 0x25c0, 0x25b6, // triangles
    0x00e9, 0x00f8, 0x00df, 0x00c6, 0x0152, // accented names in preset banks
};
} // namespace

TEST (EmbeddedFonts, AreCompleteTrueTypeFiles)
{
    for (const auto& font : embeddedFonts())
    {
        ASSERT_GT (font.size, 1000) << font.name;
        const unsigned char sfntVersion[] = { 0x00, 0x01, 0x00, 0x00 };
        EXPECT_EQ (std::memcmp (font.data, sfntVersion, 4), 0) << font.name;
    }
}

TEST (EmbeddedFonts, LoadAsTypefacesWithTheirOwnFamily)
{
    for (const auto& font : embeddedFonts())
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
        ASSERT_NE (typeface, nullptr) << font.name;
        EXPECT_EQ (typeface->getName(), "DejaVu Sans") << font.name;

        // It draws: a line of text has a real width and an outline.
        juce::Font f (typeface);
        f.setHeight (20.0f);
        EXPECT_GT (f.getStringWidthFloat ("MATCH"), 20.0f) << font.name;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (f, "MATCH", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        EXPECT_FALSE (outline.isEmpty()) << font.name;
    }
    // The two weights differ.
    EXPECT_NE (juce::Typeface::createSystemTypefaceFor (BinaryData::DejaVuSansBold_ttf,
                                                        (size_t) BinaryData::DejaVuSansBold_ttfSize)
                   ->getStyle(),
               juce::Typeface::createSystemTypefaceFor (BinaryData::DejaVuSans_ttf,
                                                        (size_t) BinaryData::DejaVuSans_ttfSize)
                   ->getStyle());
}

TEST (EmbeddedFonts, HoldEveryGlyphTheInterfacePrints)
{
    FT_Library library = nullptr;
    ASSERT_EQ (FT_Init_FreeType (&library), 0);

    for (const auto& font : embeddedFonts())
    {
        FT_Face face = nullptr;
        ASSERT_EQ (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (font.data), font.size, 0, &face), 0);

        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            EXPECT_NE (FT_Get_Char_Index (face, (FT_ULong) c), 0u) << font.name << " U+" << std::hex << (int) c;
        for (auto c : interfaceGlyphs)
            EXPECT_NE (FT_Get_Char_Index (face, (FT_ULong) c), 0u) << font.name << " U+" << std::hex << (int) c;

        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
}
