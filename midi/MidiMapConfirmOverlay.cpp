// The mapping panel's confirmation layer: a dimmed cover with a question and "Delete" / "Cancel".
#include "midi/MidiMapManagePanel.h"

#include "ui/widgets/Palette.h"

namespace j294p
{
namespace
{
constexpr float cornerSize = 8.0f;
constexpr float outlineThickness = 1.5f;
constexpr float dimmingAlpha = 0.55f;

// Sizes inside the box, as fractions of its width or height.
int sideInset (int boxWidth) { return juce::roundToInt (0.06 * boxWidth); }
int topInset (int boxHeight) { return juce::roundToInt (0.1 * boxHeight); }
int buttonHeight (int boxHeight) { return juce::roundToInt (0.3 * boxHeight); }
} // namespace

MidiMapManagePanel::ConfirmOverlay::ConfirmOverlay()
{
    // Covers the panel and keeps every click from reaching what lies below, and every key from the
    // search box below.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
    deleteButton.setColour (juce::TextButton::textColourOffId, Palette::get().red);

    deleteButton.onClick = [this] { if (onConfirm) onConfirm(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
}

// Centres a box of 62% of the width clamped to 220..520 by 45% of the height clamped to 120..320;
// for a 600 by 400 panel that is 372 by 180 at (114, 110). On a panel narrower than 220 the box is
// wider than the panel and its x goes negative.
juce::Rectangle<int> MidiMapManagePanel::ConfirmOverlay::boxFor (int width, int height) noexcept
{
    const auto boxWidth = juce::jlimit (220, 520, juce::roundToInt (0.62 * width));
    const auto boxHeight = juce::jlimit (120, 320, juce::roundToInt (0.45 * height));
    return { width / 2 - boxWidth / 2, height / 2 - boxHeight / 2, boxWidth, boxHeight };
}

void MidiMapManagePanel::ConfirmOverlay::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto box = boxFor (getWidth(), getHeight());
    const auto boxArea = box.toFloat();

    // The dimmed well colour covers the whole overlay, box included, before the box is drawn over
    // it.
    g.fillAll (palette.well.withAlpha (dimmingAlpha));

    g.setColour (palette.surface);
    g.fillRoundedRectangle (boxArea, cornerSize);
    g.setColour (palette.outline);
    // Inset by half a pixel so the stroke stays inside the box; the max keeps a tiny box from
    // giving a negative size.
    g.drawRoundedRectangle ({ boxArea.getX() + 0.5f, boxArea.getY() + 0.5f,
                              std::max (0.0f, boxArea.getWidth() - 1.0f), std::max (0.0f, boxArea.getHeight() - 1.0f) },
                            cornerSize, outlineThickness);

    const auto side = sideInset (box.getWidth());
    const auto pad = topInset (box.getHeight());
    // Text sits between the side insets and the top and bottom padding, above the button row; a
    // 372 by 180 box gives side 22, pad 18 and buttons 54, so 328 by 90.
    const juce::Rectangle<int> textArea (box.getX() + side, box.getY() + pad,
                                         std::max (0, box.getWidth() - 2 * side),
                                         std::max (0, std::max (0, box.getHeight() - 2 * pad) - buttonHeight (box.getHeight())));
    g.setColour (palette.text);
    // Font height is 11% of the box height, about 19.8 for a 180-high box; at most 4 lines are
    // fitted.
    g.setFont (juce::Font (0.11f * static_cast<float> (box.getHeight())));
    g.drawFittedText (message, textArea, juce::Justification::centred, 4);
}

bool MidiMapManagePanel::ConfirmOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape cancels and is consumed; any key other than Escape or Return returns false and passes
    // on.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (onCancel)
            onCancel();
        return true;
    }
    // A Return meant for something else must not delete or overwrite: only a click confirms.
    return key.isKeyCode (juce::KeyPress::returnKey);
}

void MidiMapManagePanel::ConfirmOverlay::resized()
{
    const auto box = boxFor (getWidth(), getHeight());
    const auto side = sideInset (box.getWidth());
    // Same button height that paint subtracts from the text area, so the text never runs under the
    // buttons.
    const auto rowHeight = std::min (box.getHeight(), buttonHeight (box.getHeight()));
    const auto rowWidth = std::max (0, box.getWidth() - 2 * side);
    auto row = juce::Rectangle<int> (box.getX() + side, box.getBottom() - rowHeight, rowWidth, rowHeight);

    // Cancel takes the right half less half a gap and Delete the rest less a whole gap; a 328 row
    // gives gap 13, Cancel 158 and Delete 157.
    const auto gap = juce::roundToInt (0.04 * rowWidth);
    cancelButton.setBounds (row.removeFromRight (std::min (rowWidth, rowWidth / 2 - gap / 2)));
    deleteButton.setBounds (row.withTrimmedRight (std::min (gap, row.getWidth())));
}
} // namespace j294p
