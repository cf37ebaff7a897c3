/* Colour-glyph entry points for systems whose FreeType predates them: each one reports "no colour data". */

/* The module refers to these names through its dynamic symbol table. When the host process already
   has a FreeType with colour-glyph support, the dynamic linker binds the names there; on an older
   FreeType it finds only these, and the text code still gets well-formed answers. So they are
   exported under FreeType's own names, and take FreeType's own prototypes from its header so that a
   signature drift breaks the build rather than a call. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#define J294_EXPORTED __attribute__ ((visibility ("default")))

J294_EXPORTED FT_Bool FT_Get_Paint (FT_Face face, FT_OpaquePaint opaque_paint, FT_COLR_Paint* paint)
{
    (void) face;
    (void) opaque_paint;
    (void) paint;
    return 0;
}

J294_EXPORTED FT_Bool FT_Get_Paint_Layers (FT_Face face, FT_LayerIterator* iterator, FT_OpaquePaint* paint)
{
    (void) face;
    (void) iterator;
    (void) paint;
    return 0;
}

J294_EXPORTED FT_Bool FT_Get_Color_Glyph_Paint (FT_Face face,
                                                FT_UInt base_glyph,
                                                FT_Color_Root_Transform root_transform,
                                                FT_OpaquePaint* paint)
{
    (void) face;
    (void) base_glyph;
    (void) root_transform;
    (void) paint;
    return 0;
}

J294_EXPORTED FT_Bool FT_Get_Color_Glyph_ClipBox (FT_Face face, FT_UInt base_glyph, FT_ClipBox* clip_box)
{
    (void) face;
    (void) base_glyph;
    (void) clip_box;
    return 0;
}

J294_EXPORTED FT_Bool FT_Get_Color_Glyph_Layer (FT_Face face,
                                                FT_UInt base_glyph,
                                                FT_UInt* aglyph_index,
                                                FT_UInt* acolor_index,
                                                FT_LayerIterator* iterator)
{
    (void) face;
    (void) base_glyph;
    (void) aglyph_index;
    (void) acolor_index;
    (void) iterator;
    return 0;
}

J294_EXPORTED FT_Bool FT_Get_Colorline_Stops (FT_Face face, FT_ColorStop* color_stop, FT_ColorStopIterator* iterator)
{
    (void) face;
    (void) color_stop;
    (void) iterator;
    return 0;
}

J294_EXPORTED FT_Error FT_Palette_Select (FT_Face face, FT_UShort palette_index, FT_Color** apalette)
{
    (void) face;
    (void) palette_index;

    if (apalette != NULL)
        *apalette = NULL;

    return 1; /* any non-zero FT_Error: "no palette here" */
}
