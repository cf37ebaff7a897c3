// The one table of interface colours shared by the hand-drawn widgets, built once per process.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** 75 colours in the design table's fixed order: never reorder, insert or remove members. Derived
    entries are computed with JUCE's own colour operations, which fixes their exact ARGB values (for
    example withAlpha (0.30f) gives alpha 0x4c). */
struct Palette
{
    /** The process-wide table, built on first use under a thread-safe one-time guard. */
    static const Palette& get();

    static constexpr int numColours = 75;

    juce::Colour base;
    juce::Colour gradientTop;
    juce::Colour gradientBottom;
    juce::Colour surface;
    juce::Colour surfaceDark;
    juce::Colour field;
    juce::Colour menuBackground;
    juce::Colour button;
    juce::Colour inset;
    juce::Colour shadow;
    juce::Colour fieldTint;
    juce::Colour surfaceAlt;
    juce::Colour baseAlt;
    juce::Colour buttonFace;
    juce::Colour buttonFaceOn;
    juce::Colour well;
    juce::Colour overlay08;
    juce::Colour overlay11;
    juce::Colour overlay17;
    juce::Colour overlay24;
    juce::Colour overlay05;
    juce::Colour greyLight;
    juce::Colour greyMid;
    juce::Colour text;
    juce::Colour textMuted;
    juce::Colour textDisabled;
    juce::Colour textPlaceholder;
    juce::Colour gold;
    juce::Colour buttonText;
    juce::Colour ink;
    juce::Colour textGrey;
    juce::Colour whiteText;
    juce::Colour white75;
    juce::Colour textDim;
    juce::Colour whiteSolid2;
    juce::Colour whiteSolid3;
    juce::Colour whiteSolid4;
    juce::Colour whiteSolid5;
    juce::Colour white40;
    juce::Colour blackSolid1;
    juce::Colour blackSolid2;
    juce::Colour whiteSolid6;
    juce::Colour accent;
    juce::Colour accentBright;
    juce::Colour accentBrightAlt;
    juce::Colour orange;
    juce::Colour selection;
    juce::Colour selectionStrong;
    juce::Colour fieldHover;
    juce::Colour menuHover;
    juce::Colour textSelection;
    juce::Colour buttonAlt;
    juce::Colour black20;
    juce::Colour well20;
    juce::Colour well55;
    juce::Colour white30;
    juce::Colour orange35;
    juce::Colour red;
    juce::Colour green;
    juce::Colour amber;
    juce::Colour darkGreen;
    juce::Colour darkRed;
    juce::Colour outline;
    juce::Colour separator;
    juce::Colour scrollThumb;
    juce::Colour scrollTrack;
    juce::Colour outlineSoft;
    juce::Colour outlineDark;
    juce::Colour white25;
    juce::Colour white55;
    juce::Colour white40b;
    juce::Colour white16;
    juce::Colour white45;
    juce::Colour black;
    juce::Colour red2;

private:
    Palette();
};
