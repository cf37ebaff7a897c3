// The interface colour table: literal entries, copies and JUCE-derived entries, in declaration order.
#include "ui/widgets/Palette.h"

#include <iterator>

// Members are initialised in declaration order, and the initialiser list follows that order. A
// derived entry therefore reads members that are already built, as menuBackground reads surface,
// textDisabled reads textMuted and selection reads accent. If a source entry moved below an entry
// that uses it, the user would read an unconstructed colour. Entries that hold the same value are
// still kept as separate members so that positions in the table stay fixed.
Palette::Palette()
    : base (juce::Colour (0xff1c2224)),
      gradientTop (juce::Colour (0xff2b3334)),
      gradientBottom (juce::Colour (0xff151a1c)),
      surface (juce::Colour (0xff1f2628)),
      surfaceDark (juce::Colour (0xff1a2021)),
      field (juce::Colour (0xff2f383a)),
      menuBackground (surface),
      button (juce::Colour (0xff3a4446)),
      inset (juce::Colour (0xff151a1b)),
      shadow (juce::Colours::black.withAlpha (0.62f)),
      fieldTint (juce::Colours::white.withAlpha (0.06f)),
      surfaceAlt (juce::Colour (0xff2d3638)),
      baseAlt (juce::Colour (0xff1c2224)),
      buttonFace (juce::Colour (0xff3b4648)),
      buttonFaceOn (juce::Colour (0xff485557)),
      well (juce::Colour (0xff151b1d)),
      overlay08 (juce::Colours::white.withAlpha (0.08f)),
      overlay11 (juce::Colours::white.withAlpha (0.11f)),
      overlay17 (juce::Colours::white.withAlpha (0.17f)),
      overlay24 (juce::Colours::white.withAlpha (0.24f)),
      overlay05 (juce::Colours::white.withAlpha (0.05f)),
      greyLight (juce::Colour (0xffc9c9c9)),
      greyMid (juce::Colour (0xff797979)),
      text (juce::Colour (0xffe6e1d3)),
      textMuted (juce::Colour (0xff9aa6a7)),
      textDisabled (textMuted.withAlpha (0.55f)),
      textPlaceholder (textMuted.withAlpha (0.80f)),
      gold (juce::Colour (0xffddb45e)),
      buttonText (juce::Colour (0xffe6e1d3)),
      ink (juce::Colour (0xff1c2224)),
      textGrey (juce::Colour (0xff7f8a8b)),
      whiteText (juce::Colours::white),
      white75 (juce::Colours::white.withAlpha (0.75f)),
      textDim (juce::Colours::white.withAlpha (0.55f)),
      whiteSolid2 (juce::Colours::white),
      whiteSolid3 (whiteText),
      whiteSolid4 (whiteText),
      whiteSolid5 (juce::Colours::white),
      white40 (juce::Colours::white.withAlpha (0.40f)),
      blackSolid1 (juce::Colours::black),
      blackSolid2 (juce::Colours::black),
      whiteSolid6 (juce::Colours::white),
      accent (juce::Colour (0xff7a5a20)),
      accentBright (juce::Colour (0xffc79a3b)),
      accentBrightAlt (accentBright),
      orange (juce::Colours::orange),
      selection (accent.withAlpha (0.22f)),
      selectionStrong (accent.withAlpha (0.30f)),
      fieldHover (field.brighter (0.03f)),
      menuHover (selection),
      textSelection (accent.withAlpha (0.40f)),
      buttonAlt (juce::Colour (0xff3a4446)),
      black20 (juce::Colours::black.withAlpha (0.20f)),
      well20 (well.withAlpha (0.20f)),
      well55 (well.withAlpha (0.55f)),
      white30 (juce::Colours::white.withAlpha (0.30f)),
      orange35 (orange.withAlpha (0.35f)),
      red (juce::Colour (0xffe0584a)),
      green (juce::Colour (0xff3f8f4e)),
      amber (juce::Colour (0xffc79a3b)),
      darkGreen (juce::Colours::darkgreen),
      darkRed (juce::Colours::darkred),
      outline (juce::Colour (0xff5d6b6e)),
      separator (outline.withAlpha (0.45f)),
      scrollThumb (outline.brighter (0.15f)),
      scrollTrack (field.darker (0.25f)),
      outlineSoft (juce::Colour (0xff56666a)),
      outlineDark (juce::Colour (0xff3a4547)),
      white25 (juce::Colours::white.withAlpha (0.25f)),
      white55 (juce::Colours::white.withAlpha (0.55f)),
      white40b (juce::Colours::white.withAlpha (0.40f)),
      white16 (juce::Colours::white.withAlpha (0.16f)),
      white45 (juce::Colours::white.withAlpha (0.45f)),
      black (juce::Colours::black),
      red2 (juce::Colours::red)
{
}

// The constructor is private, so this is the only way to obtain a Palette.
const Palette& Palette::get()
{
    // A function-local static is built once on first call, and C++ makes that initialisation
    // thread-safe. Every caller gets the same object.
    static const Palette palette;
    return palette;
}

// The build fails if a member of another type is added, or if the count of colour members drifts
// from numColours. Adding a colour therefore also means raising numColours.
static_assert (sizeof (Palette) == Palette::numColours * sizeof (juce::Colour),
               "Palette holds its colours and nothing else");

namespace
{
// Built while the module loads, so every later reader finds the table ready.
[[maybe_unused]] const Palette& paletteAtLoad = Palette::get();
}
