// The preset bar: layout in units of height / 21, drawing, clicks and the once-a-second file watch.
#include "ui/browser/VNBankBar.h"

#include "processor/PluginProcessor.h"
#include "ui/widgets/Palette.h"

// The bar never takes keyboard focus, so clicking it leaves focus where it was. The file watch
// runs from construction for as long as the bar exists.
VNBankBar::VNBankBar (PluginProcessor& p) : processor (p)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    startTimer (fileCheckIntervalMs);
}

void VNBankBar::setPresetName (const juce::String& name)
{
    // Repaints only on a real change, as setModified does.
    if (name == presetName)
        return;

    presetName = name;
    repaint();
}

void VNBankBar::setModified (bool isModified)
{
    if (isModified == modified)
        return;

    modified = isModified;
    repaint();
}

void VNBankBar::resized()
{
    auto area = getLocalBounds();
    // One unit is a twenty-first of the height: at 42 px, s is 2 and each arrow is 40 px wide.
    const auto s = (float) getHeight() / 21.0f;

    if (compact)
    {
        // A compact bar has no arrows; the name takes the whole width.
        prevArea = {};
        nextArea = {};
    }
    else
    {
        const auto arrowWidth = juce::roundToInt (20.0f * s);
        // The arrows never take more than the width there is. At 30 px with 40 px arrows, the left
        // one takes 30 and the right one 0.
        prevArea = area.removeFromLeft (juce::jmin (arrowWidth, area.getWidth()));
        nextArea = area.removeFromRight (juce::jmin (arrowWidth, area.getWidth()));
    }

    const auto margin = juce::roundToInt (2.0f * s);
    nameArea = { area.getX() + margin, area.getY(), juce::jmax (0, area.getWidth() - 2 * margin), area.getHeight() };
}

void VNBankBar::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto height = (float) getHeight();
    const auto s = height / 21.0f;
    const auto corner = 3.0f * s;

    const auto drawArrowBox = [&] (juce::Rectangle<int> box, bool pointsLeft)
    {
        // Arrow areas with no size, in a compact or squeezed bar, draw nothing.
        if (box.getWidth() < 1 || box.getHeight() < 1)
            return;

        const auto outer = box.toFloat();
        const juce::Rectangle<float> face (outer.getX() + s, outer.getY() + s,
                                           juce::jmax (0.0f, outer.getWidth() - 2.0f * s),
                                           juce::jmax (0.0f, outer.getHeight() - 2.0f * s));
        g.setColour (palette.buttonFace);
        g.fillRoundedRectangle (face, corner);
        g.setColour (palette.outlineSoft);
        g.drawRoundedRectangle (face, corner, s);

        const auto cx = outer.getCentreX(), cy = outer.getCentreY();
        // The triangle's base lies 3 s behind the centre and its tip 3 s ahead. At s = 1 a left
        // arrow has its base at cx + 3 and its tip at cx - 3.
        const auto back = pointsLeft ? 3.0f * s : -3.0f * s;
        juce::Path triangle;
        triangle.addTriangle (cx + back, cy - 4.5f * s, cx + back, cy + 4.5f * s, cx - back, cy);
        g.setColour (palette.buttonText);
        g.fillPath (triangle);
    };

    drawArrowBox (prevArea, true);
    drawArrowBox (nextArea, false);

    const auto nameBox = nameArea.toFloat();
    g.setColour (palette.inset);
    g.fillRoundedRectangle (nameBox, corner);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (nameBox, corner, s);

    // A preset whose file has vanished keeps its name, marked deleted, in faded bold italic.
    const auto text = fileGone ? presetName + " (deleted)" : presetName;
    const auto style = fileGone ? juce::Font::bold | juce::Font::italic : juce::Font::bold;
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 0.75f * height, style));
    g.setColour (fileGone ? palette.gold.withAlpha (0.78f) : palette.gold);

    // The text leaves a margin at each end wide enough to keep it clear of the modified dot.
    const auto inset = juce::roundToInt (0.76f * height);
    // The modified dot ends 12 s, about 0.57 of the height, from the name box's left edge. An
    // inset of 0.76 of the height keeps centred text clear of it.
    const juce::Rectangle<int> textArea (nameArea.getX() + inset, nameArea.getY(),
                                         juce::jmax (0, nameArea.getWidth() - 2 * inset), nameArea.getHeight());
    g.drawText (text, textArea, juce::Justification::centred, true);

    if (modified)
    {
        g.setColour (palette.accent);
        g.fillEllipse ((float) nameArea.getX() + 6.0f * s, nameBox.getCentreY() - 3.0f * s, 6.0f * s, 6.0f * s);
    }
}

void VNBankBar::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    // A right press on the name is swallowed; on an arrow it steps like any other press.
    if (e.mods.isRightButtonDown() && nameArea.contains (position))
        return;

    // The arrows are checked before the name. The three areas do not overlap, so at most one
    // action runs per press.
    if (prevArea.contains (position))
    {
        if (onStep)
            onStep (-1);
    }
    else if (nextArea.contains (position))
    {
        if (onStep)
            onStep (1);
    }
    else if (nameArea.contains (position))
    {
        if (onOpenBrowser)
            onOpenBrowser();
    }
}

void VNBankBar::timerCallback()
{
    // The processor's lock is held only for the copy: the disk is looked at without it.
    const auto file = processor.getCurrentPresetFile();
    // An empty path, meaning no preset file, never counts as gone.
    const auto gone = file.getFullPathName().isNotEmpty() && ! file.existsAsFile();

    // Repaints only when the state flips, not every second.
    if (gone != fileGone)
    {
        fileGone = gone;
        repaint();
    }
}
