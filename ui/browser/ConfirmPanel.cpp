// The browser's yes/no question: the warning panel over the middle of the browser, and confirm.
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/Palette.h"

VNBankBrowser::WarningInlinePanel::WarningInlinePanel()
{
    const auto& palette = Palette::get();

    for (auto* button : { &okButton, &cancelButton })
    {
        addAndMakeVisible (button);
        button->setLookAndFeel (&buttonLook);
        button->setColour (juce::TextButton::textColourOffId, palette.text);
    }
    okButton.setColour (juce::TextButton::buttonColourId, palette.accentBright);
    cancelButton.setColour (juce::TextButton::buttonColourId, palette.textMuted);

    // Copies are called: an action may ask a new question, which replaces these callbacks mid-call.
    okButton.onClick = [this]
    {
        if (auto confirmed = onConfirm)
            confirmed();
    };
    cancelButton.onClick = [this]
    {
        if (auto cancelled = onCancel)
            cancelled();
        else
            setVisible (false);
    };

    // The panel takes the focus when asked, so Return and Escape reach the browser's key handling
    // from it, whatever the buttons want.
    setWantsKeyboardFocus (true);
    setVisible (false);
}

VNBankBrowser::WarningInlinePanel::~WarningInlinePanel()
{
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void VNBankBrowser::WarningInlinePanel::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto s = scale();
    const auto d = [s] (float length) { return juce::roundToInt (length * s); };
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (palette.surface);
    g.fillRoundedRectangle (bounds, 6.0f * s);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (bounds, 6.0f * s, 1.4f * s);

    g.setColour (palette.text);
    g.setFont (juce::Font (12.0f * s));
    auto textArea = getLocalBounds().reduced (d (16), d (12));
    // The button row lies below the text.
    textArea.removeFromBottom (d (32));
    g.drawFittedText (message, textArea, juce::Justification::centredTop, 4, 0.0f);
}

void VNBankBrowser::WarningInlinePanel::resized()
{
    const auto s = scale();
    const auto d = [s] (float length) { return juce::roundToInt (length * s); };

    auto area = getLocalBounds().reduced (d (16), d (12));
    auto row = area.removeFromBottom (d (24));
    cancelButton.setBounds (row.removeFromRight (d (90)));
    row.removeFromRight (d (8));
    okButton.setBounds (row.removeFromRight (d (90)));
}

void VNBankBrowser::confirm (const juce::String& message, std::function<void()> action)
{
    // One inline panel at a time: an unfinished save or edit is abandoned for the question.
    closeSavePanel();

    auto& panel = warningPanel;
    panel.resized();
    panel.repaint();

    // The panel is hidden before the action runs, so an action that asks again stays asked.
    panel.onConfirm = [this, action = std::move (action)]
    {
        warningPanel.setVisible (false);
        if (action)
            action();
    };
    panel.onCancel = [this] { warningPanel.setVisible (false); };

    panel.setVisible (true);
    panel.message = message;
    panel.repaint();
    panel.toFront (true);
}
