// The FreeType colour-glyph fallbacks: "no colour data" answers that touch nothing they should not.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include <gtest/gtest.h>

#include <cstring>

// These calls bind to the module's own fallbacks: the test executable links them in ahead of the
// system FreeType (see platform/ModuleExports.cmake).
TEST (FreeTypeFallbacks, ReportNoColourDataAndLeaveOutputsAlone)
{
    FT_OpaquePaint opaque {};
    FT_COLR_Paint paint;
    std::memset (&paint, 0x11, sizeof paint);
    FT_LayerIterator layers {};
    FT_ClipBox clip;
    std::memset (&clip, 0x22, sizeof clip);
    FT_UInt glyph = 7, colour = 9;
    FT_ColorStop stop;
    std::memset (&stop, 0x33, sizeof stop);
    FT_ColorStopIterator stops {};

    EXPECT_EQ (FT_Get_Paint (nullptr, opaque, &paint), 0);
    EXPECT_EQ (FT_Get_Paint_Layers (nullptr, &layers, &opaque), 0);
    EXPECT_EQ (FT_Get_Color_Glyph_Paint (nullptr, 1, FT_COLOR_INCLUDE_ROOT_TRANSFORM, &opaque), 0);
    EXPECT_EQ (FT_Get_Color_Glyph_ClipBox (nullptr, 1, &clip), 0);
    EXPECT_EQ (FT_Get_Color_Glyph_Layer (nullptr, 1, &glyph, &colour, &layers), 0);
    EXPECT_EQ (FT_Get_Colorline_Stops (nullptr, &stop, &stops), 0);

    EXPECT_EQ (glyph, 7u);
    EXPECT_EQ (colour, 9u);
    const auto* paintBytes = reinterpret_cast<const unsigned char*> (&paint);
    EXPECT_EQ (paintBytes[0], 0x11);
    EXPECT_EQ (reinterpret_cast<const unsigned char*> (&clip)[0], 0x22);
}

TEST (FreeTypeFallbacks, PaletteSelectClearsItsOutputAndFails)
{
    FT_Color dummy {};
    FT_Color* palette = &dummy;
    EXPECT_EQ (FT_Palette_Select (nullptr, 0, &palette), 1);
    EXPECT_EQ (palette, nullptr);

    // A null output pointer is not written through.
    EXPECT_EQ (FT_Palette_Select (nullptr, 3, nullptr), 1);
}
