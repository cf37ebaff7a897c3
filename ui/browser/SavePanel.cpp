// The save panel: its fields, counters, padlock and hover hints, and the browser's routines that
// prepare, reset and close it.
#include "presets/PresetRules.h"
#include "processor/GlobalSettings.h"
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/Palette.h"
#include "ui/widgets/TextFieldInput.h"

// Builds the fields once; the browser later hides or restores parts of them and sets what OK does,
// through resetSavePanel and setSavePanelAction. Each editor gets this panel as a listener, so
// that an edit can take a refusal away.
VNBankBrowser::SavePanel::SavePanel()
{
    const auto& palette = Palette::get();

    for (auto* label : { &nameLabel, &descriptionLabel, &tagsLabel })
    {
        label->setColour (juce::Label::textColourId, palette.textMuted);
        label->setFont (juce::Font (10.0f));
        addAndMakeVisible (label);
    }

    for (auto* editor : { &nameEditor, &descriptionEditor, &tagsEditor })
    {
        j294::acceptWellFormedTextOnly (*editor);
        editor->setColour (juce::TextEditor::backgroundColourId, palette.fieldTint);
        editor->setColour (juce::TextEditor::outlineColourId, palette.outline);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, palette.accent);
        editor->setColour (juce::CaretComponent::caretColourId, palette.accentBright);
        // Escape and Return reach the browser's own key handling.
        editor->setEscapeAndReturnKeysConsumed (false);
        addAndMakeVisible (editor);
    }
    nameEditor.setSelectAllWhenFocused (true);
    descriptionEditor.setMultiLine (true, true);
    // In the description, Return adds a line instead of reaching the browser's key handling, as it
    // does in the other two fields.
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.onTextChange = [this] { updateDescriptionCounter(); };
    tagsEditor.onTextChange = [this] { updateTagsCounter(); };

    for (auto* counter : { &descriptionCounter, &tagsCounter })
    {
        counter->setJustificationType (juce::Justification::centredRight);
        counter->setFont (juce::Font (10.0f));
        // The counters let presses through to whatever lies under them.
        counter->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (counter);
    }

    okButton.setLookAndFeel (&buttonLook);
    okButton.setColour (juce::TextButton::buttonColourId, palette.accentBright);
    okButton.setColour (juce::TextButton::textColourOffId, palette.text);
    cancelButton.setLookAndFeel (&buttonLook);
    cancelButton.setColour (juce::TextButton::buttonColourId, palette.textMuted);
    cancelButton.setColour (juce::TextButton::textColourOffId, palette.text);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    refusal.setColour (juce::Label::textColourId, palette.gold);
    refusal.setJustificationType (juce::Justification::topLeft);
    // The refusal starts hidden; only showRefusal shows it.
    addChildComponent (refusal);
    for (auto* editor : { &nameEditor, &descriptionEditor, &tagsEditor })
        editor->addListener (this);

    // Filled before any typing: an empty description shows the whole allowance left, and empty
    // tags show 0 out of the maximum.
    updateDescriptionCounter();
    updateTagsCounter();
}

VNBankBrowser::SavePanel::~SavePanel()
{
    // The editors forget this panel before it goes, so no edit reaches a destroyed listener.
    for (auto* editor : { &nameEditor, &descriptionEditor, &tagsEditor })
        editor->removeListener (this);
    // The buttons keep no pointer to buttonLook once the panel is gone.
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

// Every length is a design length times scale(), rounded. At a scale of 1.5 the name row is 33 px
// high and the padlock's slot is 39 px wide.
void VNBankBrowser::SavePanel::resized()
{
    const auto s = scale();
    const auto d = [s] (float length) { return juce::roundToInt (length * s); };

    for (auto* label : { &nameLabel, &descriptionLabel, &tagsLabel, &descriptionCounter, &tagsCounter })
        label->setFont (juce::Font (10.0f * s));
    for (auto* editor : { &nameEditor, &descriptionEditor, &tagsEditor })
        editor->applyFontToAllText (juce::Font (14.0f * s));

    auto area = getLocalBounds().reduced (d (12), d (10));
    nameLabel.setBounds (area.removeFromTop (d (14)));
    auto nameRow = area.removeFromTop (d (22));
    // The right end of the name row is kept for the padlock that paint draws; the name editor
    // takes the rest.
    lockArea = nameRow.removeFromRight (d (26));
    nameEditor.setBounds (nameRow);
    area.removeFromTop (d (6));

    auto descriptionRow = area.removeFromTop (d (14));
    descriptionCounter.setBounds (descriptionRow.removeFromRight (d (56)));
    descriptionLabel.setBounds (descriptionRow);
    descriptionEditor.setBounds (area.removeFromTop (d (52)));
    area.removeFromTop (d (6));

    auto tagsRow = area.removeFromTop (d (14));
    tagsCounter.setBounds (tagsRow.removeFromRight (d (56)));
    tagsLabel.setBounds (tagsRow);
    tagsEditor.setBounds (area.removeFromTop (d (22)));

    // The buttons sit at the bottom. The gap between the tags field and the buttons holds the hint
    // or the refusal, and the note line below them.
    auto buttons = area.removeFromBottom (d (24));
    cancelButton.setBounds (buttons.removeFromRight (d (90)));
    buttons.removeFromRight (d (8));
    okButton.setBounds (buttons.removeFromRight (d (90)));

    // The refusal's area depends on where the fields ended up, so it is placed again, but only
    // while it is shown.
    if (refusal.isVisible())
        placeRefusal();
}

// The strip between the last visible field and the note line: it starts 4 s below the field and
// ends 2 s above the note's top at height - 52 s. At s = 1, height 200 and a field bottom of 130,
// it runs from 134 and is 12 px high. A field bottom of 140 leaves 2 px, under the 10 s minimum,
// so the strip is empty.
juce::Rectangle<int> VNBankBrowser::SavePanel::hintArea() const
{
    const auto s = scale();
    const auto margin = juce::roundToInt (12.0f * s);
    // With the tags field hidden, the strip starts under the name field.
    const auto& lastField = tagsEditor.isVisible() ? tagsEditor : nameEditor;
    const auto y = lastField.getBottom() + juce::roundToInt (4.0f * s);
    const auto height = getHeight() - juce::roundToInt (52.0f * s) - juce::roundToInt (2.0f * s) - y;
    if ((float) height < 10.0f * s)
        return {};
    return { margin, y, getWidth() - 2 * margin, height };
}

void VNBankBrowser::SavePanel::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto s = scale();
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (palette.surface);
    g.fillRoundedRectangle (bounds, 6.0f * s);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (bounds, 6.0f * s, 1.4f * s);

    g.setColour (palette.textMuted);
    g.setFont (juce::Font (12.0f * s));
    // A 16 s line whose top is 52 s above the bottom. It ends 2 s above the button row, which
    // spans 34 s to 10 s above the bottom. Its width is never negative.
    g.drawText (noteText,
                juce::Rectangle<float> (12.0f * s, (float) getHeight() - 52.0f * s, std::max (0.0f, (float) getWidth() - 24.0f * s), 16.0f * s),
                juce::Justification::centredLeft, true);

    // The refusal label covers the same strip, so the hint is drawn only while no refusal is
    // shown.
    if (const auto area = hintArea(); hintText.isNotEmpty() && ! area.isEmpty() && ! refusal.isVisible())
    {
        g.setFont (juce::Font (10.0f * s));
        // One line per 12 s of height, with at least one. A 30 px strip at s = 1 allows 2 lines,
        // squeezed to no less than 0.85 of their width.
        const auto lines = std::max (1, area.getHeight() / std::max (1, juce::roundToInt (12.0f * s)));
        g.drawFittedText (hintText, area, juce::Justification::topLeft, lines, 0.85f);
    }

    // A padlock while the name cannot be edited.
    if (nameEditor.isReadOnly() && ! lockArea.isEmpty())
    {
        g.setColour (palette.textMuted.withMultipliedAlpha (0.90f));
        // The body is 13 s by 9 s, centred in the padlock's slot and moved 2 s down to make room
        // for the shackle.
        const auto body = juce::Rectangle<float> (13.0f * s, 9.0f * s)
                              .withCentre (lockArea.toFloat().getCentre())
                              .translated (0.0f, 2.0f * s);
        // The shackle: an arch over the body in the 8 s square above it, its legs down to the body.
        const auto radius = 4.0f * s;
        const auto archCentre = juce::Point<float> (body.getCentreX(), body.getY() - radius);
        juce::Path shackle;
        shackle.startNewSubPath (archCentre.x - radius, body.getY());
        shackle.lineTo (archCentre.x - radius, archCentre.y);
        // JUCE measures angles clockwise from twelve o'clock. Going from 1.5π to 2.5π therefore
        // runs from the left leg over the top to the right leg.
        shackle.addCentredArc (archCentre.x, archCentre.y, radius, radius, 0.0f, juce::MathConstants<float>::pi * 1.5f,
                               juce::MathConstants<float>::pi * 2.5f);
        shackle.lineTo (archCentre.x + radius, body.getY());
        g.strokePath (shackle, juce::PathStrokeType (1.6f * s));
        // The body is filled after the shackle is stroked, so it covers the ends of the legs.
        g.fillRoundedRectangle (body, 1.5f * s);
    }
}

void VNBankBrowser::SavePanel::showRefusal (const juce::String& text)
{
    refusal.setText (text, juce::dontSendNotification);
    // A snapshot of the fields: the refusal stays up until one of them differs from it.
    fieldsAtRefusal = fieldTexts();
    placeRefusal();
    refusal.setVisible (true);
    repaint();
}

void VNBankBrowser::SavePanel::clearRefusal()
{
    if (! refusal.isVisible())
        return;
    refusal.setVisible (false);
    refusal.setText ({}, juce::dontSendNotification);
    repaint();
}

void VNBankBrowser::SavePanel::placeRefusal()
{
    const auto area = hintArea();
    refusal.setBounds (area);
    // The message must be read whole: a long one takes a smaller font before it would be cut.
    const auto s = scale();
    // Tries 12, 11, 10, 9 and 8, times the scale, and keeps the first size whose wrapped height
    // fits the strip. If none fits, the font stays at 8.
    for (auto size = 12.0f; size >= 8.0f; size -= 1.0f)
    {
        refusal.setFont (juce::Font (size * s));
        if (refusal.heightNeededAt ((float) area.getWidth()) <= (float) area.getHeight())
            break;
    }
}

juce::StringArray VNBankBrowser::SavePanel::fieldTexts() const
{
    return { nameEditor.getText(), descriptionEditor.getText(), tagsEditor.getText() };
}

void VNBankBrowser::SavePanel::textEditorTextChanged (juce::TextEditor&)
{
    // Only a real difference from the snapshot clears the refusal. A change notice that leaves all
    // three texts as they were keeps it.
    if (refusal.isVisible() && fieldTexts() != fieldsAtRefusal)
        clearRefusal();
}

void VNBankBrowser::SavePanel::updateDescriptionCounter()
{
    // Counts the trimmed text, so spaces at either end are free. Past the limit the counter goes
    // negative and turns to the accent colour: with a limit of 200, 210 characters read -10.
    const auto used = descriptionEditor.getText().trim().length();
    const auto& palette = Palette::get();
    descriptionCounter.setText (juce::String (PresetLimits::maxDescriptionCharacters - used), juce::dontSendNotification);
    descriptionCounter.setColour (juce::Label::textColourId,
                                  used > PresetLimits::maxDescriptionCharacters ? palette.accent : palette.textMuted);
}

void VNBankBrowser::SavePanel::updateTagsCounter()
{
    // Counts whatever splitTags makes of the text, and turns to the accent colour above the
    // maximum.
    const auto count = splitTags (tagsEditor.getText()).size();
    const auto& palette = Palette::get();
    tagsCounter.setText (juce::String (count) + " / " + juce::String (PresetLimits::maxTags), juce::dontSendNotification);
    tagsCounter.setColour (juce::Label::textColourId, count > PresetLimits::maxTags ? palette.accent : palette.textMuted);
}

//==============================================================================
void VNBankBrowser::resetSavePanel()
{
    // One inline panel at a time: an open question is dropped unanswered.
    warningPanel.setVisible (false);
    // This also clears any refusal and both mode flags.
    closeSavePanel();
    editFolderPath.clear();
    newFolderParent.clear();

    // Applying the default colour to the text already typed is needed as well: removing the colour
    // alone leaves existing text in its old colour.
    savePanel.nameEditor.setReadOnly (false);
    savePanel.nameEditor.removeColour (juce::TextEditor::textColourId);
    savePanel.nameEditor.applyColourToAllText (savePanel.nameEditor.findColour (juce::TextEditor::textColourId));
    savePanel.nameLabel.setText ("NAME", juce::dontSendNotification);
    // Another mode may have hidden these; the name and description text are left as they were.
    for (auto* part : std::initializer_list<juce::Component*> { &savePanel.descriptionLabel, &savePanel.descriptionEditor,
                                                                &savePanel.descriptionCounter, &savePanel.tagsLabel,
                                                                &savePanel.tagsEditor, &savePanel.tagsCounter })
        part->setVisible (true);
    // The tags counter is refreshed here directly, without relying on a change callback.
    savePanel.tagsEditor.clear();
    savePanel.updateTagsCounter();
    savePanel.noteText.clear();
    savePanel.clearRefusal();
    // OK does nothing until setSavePanelAction gives it an action.
    savePanel.okButton.onClick = nullptr;
}

void VNBankBrowser::closeSavePanel()
{
    savePanel.clearRefusal();
    savePanel.setVisible (false);
    metadataMode = false;
    newFolderMode = false;
}

void VNBankBrowser::setSavePanelAction (std::function<void()> action)
{
    // The action lives in a shared pointer, so the click handler copies only the pointer.
    auto shared = std::make_shared<std::function<void()>> (std::move (action));
    savePanel.okButton.onClick = [this, shared]
    {
        // The action may replace this very callback: what runs after it is held here.
        auto* browser = this;
        // This local copy keeps the action alive even if the call replaces onClick and destroys
        // the lambda that held it.
        const auto keep = shared;
        browser->savePanel.clearRefusal();
        // If the action posts a status while the panel stays open, that status is shown in the
        // panel as a refusal.
        const auto before = browser->statusCount;
        (*keep)();
        if (browser->savePanel.isVisible() && browser->statusCount != before)
            browser->savePanel.showRefusal (browser->statusText);
    };
}

// Chooses the hint for the field under the pointer. Tooltips off, or no field under the pointer,
// gives no hint, and the panel is repainted only when the hint changes.
void VNBankBrowser::updateSavePanelHint()
{
    juce::String text;
    if (isTooltipOn())
    {
        // The pointer is in the browser's coordinates, so the panel's position is taken off to
        // compare it with the fields' bounds.
        const auto position = mousePosition() - savePanel.getPosition();
        const auto over = [&position] (const juce::Component& field)
        { return field.isVisible() && field.getBounds().contains (position); };

        if (over (savePanel.nameEditor))
        {
            // Folder creation wins over metadata editing when both flags are set.
            text = newFolderMode  ? "The folder is created inside whichever folder is selected on the left."
                   : metadataMode ? "Edit the description and tags here. Use Rename to change the name."
                                  : "The name of the new preset. It is also its file name.";
        }
        else if (over (savePanel.descriptionEditor))
        {
            text = juce::String ("Read in the browser BEFORE loading, and the one field the ") + "file manager"
                   + " cannot edit. Up to " + juce::String (PresetLimits::maxDescriptionCharacters)
                   + " characters - the strip beneath the lists shows two lines, and the counter beside the label tracks what is left.";
        }
        else if (over (savePanel.tagsEditor))
        {
            text = "Comma separated, up to " + juce::String (PresetLimits::maxTags) + " of them and "
                   + juce::String (PresetLimits::maxTagCharacters) + " characters each. They travel INSIDE the preset file, so a "
                   + "file manager" + " rename or a copied bank keeps them, and searching #warm finds every preset tagged warm. "
                   + "Case does not make two tags; the spelling you type first is the one stored.";
        }
    }

    if (text != savePanel.hintText)
    {
        savePanel.hintText = text;
        savePanel.repaint();
    }
}
