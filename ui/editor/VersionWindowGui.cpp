// The About window's text, look and link.
#include "ui/editor/VersionWindowGui.h"

#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "ui/widgets/Palette.h"

namespace
{
/** The compiler's "Mmm dd yyyy" with the day's padding space dropped: "Oct  2 2026" reads "Oct 2 2026". */
juce::String compiledDate()
{
    return juce::String (__DATE__).replace ("  ", " ");
}
} // namespace

void VersionWindowGui::SiteLink::clicked()
{
    // An empty open function is not called, so a click before the editor sets it does nothing;
    // toString (false) passes the address without URL parameters.
    if (open)
        open (getURL().toString (false));
}

VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      hyperlink (makerSiteAddress.fromFirstOccurrenceOf ("://", false, false), juce::URL (makerSiteAddress)),
      version ("1.0.0"),
      buildDate (compiledDate()),
      buildYear (buildDate.getLastCharacters (4)),
      pluginProcessor (p)
{
    setSize (designWidth, designHeight);
    hyperlink.setColour (juce::HyperlinkButton::textColourId, Palette::get().accentBrightAlt);
    hyperlink.setWantsKeyboardFocus (false);
    addAndMakeVisible (hyperlink);
}

VersionWindowGui::~VersionWindowGui() = default;

juce::String VersionWindowGui::aboutText() const
{
    return ProductNames::windowProductName + " v" + version + "\n\nBuild date: " + buildDate + "\n\n(c) " + buildYear
           + " " + makerName + ". All rights reserved.";
}

void VersionWindowGui::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At the 480 by 250 design size the link is 432 by 15, centred at (240, 237), giving bounds x
    // 24, y 230.
    const auto linkWidth = (int) (0.9 * w);
    const auto linkHeight = (int) (0.06 * h);
    hyperlink.setBounds ((int) (0.5 * w) - linkWidth / 2, (int) (0.95 * h) - linkHeight / 2, linkWidth, linkHeight);
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto corner = 0.02f * w;

    g.setColour (palette.surfaceDark.withMultipliedAlpha (0.94f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, corner, 1.0f);

    // The font scales with the height: 12 at the design height of 250, 24 at 500.
    g.setFont (h * 12.0f / (float) designHeight);
    g.setColour (palette.text);
    // The text stops 15% above the bottom, clear of the link, and may wrap to at most 10 lines.
    g.drawFittedText (aboutText(), 0, 0, getWidth(), juce::jmax (0, getHeight() - (int) (h * 0.15f)),
                      juce::Justification::centred, 10, 1.0f);
}

void VersionWindowGui::mouseDown (const juce::MouseEvent&)
{
    // A click on the link leaves the flag set so the link can open the site.
    if (! hyperlink.isMouseOver (true))
        openFlag = 0;
}
