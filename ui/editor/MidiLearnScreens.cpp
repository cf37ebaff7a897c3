// The editor's side of MIDI learn: arming a control by a click, the frames and controller badges of
// learn mode, the forget menu, the mapping file dialogs and the mapping panel over a blurred editor.
#include "ui/editor/PluginEditor.h"

#include "midi/MidiCcMap.h"
#include "platform/ProductConstants.h"

namespace
{
// Armed controls get this colour as a 35 % fill and as a solid outline.
const juce::Colour armedColour { 0xffffa500 };
// Mapped controls get this colour as the outline and as the fill of the CC badge.
const juce::Colour mappedColour { 0xffebe6d7 };
/** What "Set As Default" (in the menu and on the panel) failed to do, in its help-line message. */
const juce::String setDefaultAction { "set the default mappings" };

} // namespace

// Clears and rebuilds the registry that paintOverChildren draws from, and installs the click hooks
// on each learnable control. Calling it again replaces earlier entries and hooks rather than
// adding to them. A control is registered only when the MIDI map knows its parameter; the other
// controls are left untouched here.
void PluginEditor::buildMidiLearnRegistry()
{
    learnRegistry.clear();

    // Holds references only. For a knob, the slider serves both as the control that is framed and
    // as the MouseHooks that receive the clicks.
    struct Learnable
    {
        juce::Component& control;
        MouseHooks& hooks;
        const juce::String& parameterId;
    };
    auto& power = knobPanel.getPowerButton();
    const auto knob = [this] (PluginGUI::Knob which, const juce::String& id)
    {
        auto& slider = knobPanel.getKnob (which);
        return Learnable { slider, slider, id };
    };
    const Learnable learnable[] = {
        knob (PluginGUI::depthKnob, ParameterIds::depthId),     knob (PluginGUI::mismatchKnob, ParameterIds::mismatchId),
        knob (PluginGUI::driveKnob, ParameterIds::driveId),     knob (PluginGUI::sagKnob, ParameterIds::sagId),
        knob (PluginGUI::biasKnob, ParameterIds::biasId),       knob (PluginGUI::mixKnob, ParameterIds::mixId),
        knob (PluginGUI::inputTrimKnob, ParameterIds::inputId), knob (PluginGUI::outputTrimKnob, ParameterIds::trimId),
        { power, power, ParameterIds::bypassId },
    };

    auto& map = pluginProcessor.midiMap;
    for (const auto& each : learnable)
    {
        if (map.indexOfParameter (each.parameterId) < 0)
            continue;

        learnRegistry.add ({ &each.control, each.parameterId });

        // The hooks capture the control pointer and a copy of the id rather than each, since the
        // learnable array ends with this function.
        auto* control = &each.control;
        const auto parameterId = each.parameterId;
        // In learn mode a left press arms the control instead of moving it.
        each.hooks.leftClickHook = [&map] (const juce::MouseEvent&) { return map.learnActive.load(); };
        each.hooks.afterLeftClickHook = [this, &map, parameterId] (const juce::MouseEvent&)
        {
            map.armLearn (parameterId);
            repaint();
        };
        // Returns false for an unmapped control, because showMidiForgetMenu then opens no menu.
        each.hooks.rightClickHook = [this, control, parameterId] (const juce::MouseEvent&)
        {
            return showMidiForgetMenu (*control, parameterId);
        };
    }
}

// Called after the children are painted, so the frames lie over the controls. It draws only in
// learn mode with no overlay open. Each shown, registered control gets one of three marks: armed,
// unmapped (a faint white frame) or mapped (a frame and a CC badge). refreshMeters repaints
// regularly while learn mode is on, which keeps the marks current.
void PluginEditor::paintOverChildren (juce::Graphics& g)
{
    // Frames over an open overlay would draw on top of it.
    if (! pluginProcessor.midiMap.learnActive.load() || isOverlayOpen())
        return;

    // Shown within this window; whether the window itself is on screen does not matter to a paint.
    const auto shownHere = [this] (const juce::Component* c)
    {
        // True only when the walk reaches this editor with every component on the way visible. A
        // control outside the editor ends at null and counts as not shown.
        for (; c != nullptr && c != this; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return c == this;
    };

    const auto& map = pluginProcessor.midiMap;
    for (const auto& entry : learnRegistry)
    {
        if (! shownHere (entry.control))
            continue;

        const auto local = getLocalArea (entry.control, entry.control->getLocalBounds()).toFloat();
        // The frame stands 2 px outside the control on each side; jmax keeps its width and height
        // from going negative.
        const juce::Rectangle<float> r { local.getX() - 2.0f, local.getY() - 2.0f, juce::jmax (0.0f, local.getWidth() + 4.0f),
                                         juce::jmax (0.0f, local.getHeight() + 4.0f) };

        // An armed control shows only the armed mark, even if it already has a CC.
        if (map.isArmed (entry.parameterId))
        {
            g.setColour (armedColour.withAlpha (0.35f));
            g.fillRoundedRectangle (r, 3.0f);
            g.setColour (armedColour);
            g.drawRoundedRectangle (r, 3.0f, 2.0f);
            continue;
        }

        // A negative CC means the parameter has no mapping yet.
        const auto cc = map.ccForParameter (entry.parameterId);
        if (cc < 0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.45f));
            g.drawRoundedRectangle (r, 3.0f, 1.5f);
            continue;
        }

        g.setColour (mappedColour);
        g.drawRoundedRectangle (r, 3.0f, 1.5f);

        const auto text = "CC" + juce::String (cc);
        // The badge is at least 11 px tall, or else 24 % of the frame height. Its width allows
        // 0.62 of the height per character plus 4. Example: CC74 on a 60 px frame gives a height
        // of 14.4 and a width of about 39.7. The badge sits right-aligned, straddling the frame's
        // top edge.
        const auto bh = juce::jmax (11.0f, r.getHeight() * 0.24f);
        const auto bw = (float) text.length() * bh * 0.62f + 4.0f;
        const juce::Rectangle<float> badge { r.getRight() - bw, r.getY() - bh * 0.5f, bw, bh };
        g.setColour (mappedColour);
        g.fillRoundedRectangle (badge, bh * 0.3f);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (bh * 0.68f, juce::Font::bold));
        g.drawText (text, badge, juce::Justification::centred, true);
    }
}

// Returns whether a menu was opened: false when the parameter has no CC. The menu opens under the
// control with a single item. Its callback runs later, so it checks through a SafePointer that the
// editor still exists before removing the mapping, saving the map if it changed and repainting the
// frames.
bool PluginEditor::showMidiForgetMenu (juce::Component& control, const juce::String& parameterId)
{
    const auto cc = pluginProcessor.midiMap.ccForParameter (parameterId);
    if (cc < 0)
        return false;

    juce::Component::SafePointer<PluginEditor> editor (this);
    showInlineMenu (&control, { 0, control.getHeight() },
                    { InlineMenu::makeItem (1, "MIDI Forget (CC " + juce::String (cc) + ")") },
                    [editor, parameterId] (int result)
                    {
                        if (editor == nullptr || result != 1)
                            return;
                        auto& map = editor->pluginProcessor.midiMap;
                        map.removeParameter (parameterId);
                        map.saveCurrentIfDirty();
                        editor->repaint();
                    });
    return true;
}

//==============================================================================
void PluginEditor::loadMidiMappingsDialog()
{
    // The folder is created so the chooser can open in it. The chooser is kept in fileChooser so
    // the asynchronous dialog outlives this call, and the callback checks that the editor still
    // exists before loading.
    const auto folder = midiMapFolder();
    folder.createDirectory();

    fileChooser = std::make_unique<juce::FileChooser> ("Load MIDI Mappings", folder, "*" + MidiCcMap::fileExtension, true, false);
    juce::Component::SafePointer<PluginEditor> editor (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [editor] (const juce::FileChooser& chooser)
                              {
                                  if (editor != nullptr)
                                      editor->loadMidiMappingsFrom (chooser.getResult());
                              });
}

void PluginEditor::saveMidiMappingsDialog()
{
    const auto folder = midiMapFolder();
    folder.createDirectory();

    // Saving proposes My Mappings with the map's extension in the mapping folder; the dialog
    // itself warns when that exact name exists.
    fileChooser = std::make_unique<juce::FileChooser> ("Save MIDI Mappings", folder.getChildFile ("My Mappings" + MidiCcMap::fileExtension),
                                                       "*" + MidiCcMap::fileExtension, true, false);
    juce::Component::SafePointer<PluginEditor> editor (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [editor] (const juce::FileChooser& chooser)
                              {
                                  if (editor != nullptr)
                                      editor->saveMidiMappingsTo (chooser.getResult());
                              });
}

void PluginEditor::loadMidiMappingsFrom (const juce::File& chosen)
{
    // A cancelled dialog gives no file.
    if (chosen.getFullPathName().isEmpty())
        return;

    auto& map = pluginProcessor.midiMap;
    // A failed load shows the error on the help line and stops there. A successful one saves the
    // map if it changed, refreshes the panel if it exists and repaints the learn frames.
    if (const auto loaded = map.loadFromFile (chosen); loaded.failed())
    {
        showMidiMappingFailure ("load \"" + chosen.getFileName() + "\"", loaded);
        return;
    }

    map.saveCurrentIfDirty();
    if (midiPanel != nullptr)
        midiPanel->refreshFromMap();
    repaint();
}

void PluginEditor::saveMidiMappingsTo (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // The dialog asked about the file as typed; a name whose extension is added here may meet a
    // file the user was never asked about.
    const auto file = chosen.withFileExtension (MidiCcMap::fileExtension);
    // The user is asked only when the extension was added here and the resulting file exists; a
    // name that already carried the extension was covered by the dialog's own warning.
    if (file != chosen && file.exists())
    {
        askToReplaceMappingFile (file);
        return;
    }
    writeMidiMappingsTo (file);
}

void PluginEditor::writeMidiMappingsTo (const juce::File& file)
{
    // Success is silent; only a failure reaches the help line.
    showMidiMappingFailure ("save \"" + file.getFileName() + "\"", pluginProcessor.midiMap.saveToFile (file));
}

void PluginEditor::setMidiMappingsAsDefault()
{
    showMidiMappingFailure (setDefaultAction, pluginProcessor.midiMap.saveToFile (defaultMapFile()));
}

void PluginEditor::clearDefaultMidiMappings()
{
    showMidiMappingFailure ("clear the default mappings", removeDefaultMapFile());
}

// A failure shows the action and the result's error message as one help-line message held for
// notificationHoldMs. A success shows nothing, so callers can pass every result here.
void PluginEditor::showMidiMappingFailure (const juce::String& action, const juce::Result& result)
{
    if (result.failed())
        showMessageFor ("MIDI - could not " + action + ": " + result.getErrorMessage() + ".", notificationHoldMs);
}

void PluginEditor::askToReplaceMappingFile (const juce::File& file)
{
    // The confirm overlay is created once and reused. Its message and callbacks are set again on
    // every call, so they name the file of the latest save.
    if (replaceQuestion == nullptr)
    {
        replaceQuestion = std::make_unique<j294p::MidiMapManagePanel::ConfirmOverlay>();
        replaceQuestion->setConfirmText ("Replace");
        addChildComponent (*replaceQuestion);
        dropButtonFocus (*replaceQuestion);
    }

    juce::Component::SafePointer<PluginEditor> editor (this);
    replaceQuestion->message = "\"" + file.getFileName() + "\" already exists.\n\nReplace it with the current mappings?";
    // Confirming hides the question and then writes the file. Both callbacks go through a
    // SafePointer, since the editor may be gone by the time either one runs.
    replaceQuestion->onConfirm = [editor, file]
    {
        if (editor == nullptr)
            return;
        editor->replaceQuestion->setVisible (false);
        editor->writeMidiMappingsTo (file);
    };
    replaceQuestion->onCancel = [editor]
    {
        if (editor != nullptr)
            editor->replaceQuestion->setVisible (false);
    };

    // The question covers the whole editor and is brought to the front with focus.
    replaceQuestion->setBounds (getLocalBounds());
    replaceQuestion->setVisible (true);
    replaceQuestion->toFront (true);
    replaceQuestion->repaint();
}

//==============================================================================
juce::Rectangle<int> PluginEditor::midiPanelBoundsFor (int editorWidth, int editorHeight, int helpLineTop)
{
    // The panel's comfortable range, but never past the window: its Close button must stay reachable.
    // It ends above the help line, where its own failures are told.
    const auto space = juce::jlimit (0, editorHeight, helpLineTop);
    // Width is 55 % of the editor clamped to 360-900, and height is 60 % clamped to 260-620; each
    // is then cut to what fits. The panel is centred, but lifted when centring would reach past
    // the help line. Example: 800 x 500 with the help line at 460 gives 440 x 300 at (180, 100);
    // 500 x 300 with it at 280 gives 360 x 260 at (70, 20).
    const auto w = juce::jmin (editorWidth, juce::jlimit (360, 900, juce::roundToInt (editorWidth * 0.55)));
    const auto h = juce::jmin (space, juce::jlimit (260, 620, juce::roundToInt (editorHeight * 0.6)));
    return { editorWidth / 2 - w / 2, juce::jmin (editorHeight / 2 - h / 2, space - h), w, h };
}

juce::Rectangle<int> PluginEditor::midiPanelBounds() const
{
    // The help label's top is the line the panel must end above.
    return midiPanelBoundsFor (getWidth(), getHeight(), helpLabel.getY());
}

void PluginEditor::showMidiManagePanel()
{
    // The snapshot is taken before any children are hidden, so the blurred backdrop shows the
    // editor as it looked.
    const auto snapshot = blurredSnapshot();

    // Created on first use and kept afterwards; its callbacks reach the editor through a
    // SafePointer.
    if (midiPanel == nullptr)
    {
        midiPanel = std::make_unique<j294p::MidiMapManagePanel> (pluginProcessor);
        juce::Component::SafePointer<PluginEditor> editor (this);
        midiPanel->onLoad = [editor] { if (editor != nullptr) editor->loadMidiMappingsDialog(); };
        midiPanel->onSave = [editor] { if (editor != nullptr) editor->saveMidiMappingsDialog(); };
        midiPanel->onClose = [editor] { if (editor != nullptr) editor->closeMidiManagePanel(); };
        midiPanel->onDefaultWritten = [editor] (const juce::Result& written)
        {
            if (editor != nullptr)
                editor->showMidiMappingFailure (setDefaultAction, written);
        };
        addChildComponent (*midiPanel);
        dropButtonFocus (*midiPanel);
    }

    // Bounds are set on every opening, so the panel follows the editor's current size. The map is
    // read in again so the panel shows mappings changed since it last closed.
    midiPanel->setBounds (midiPanelBounds());
    hideChildrenForOverlay();
    midiPanel->refreshFromMap();
    midiPanel->setVisible (true);
    midiPanel->toFront (true);
    aboutBackdrop = snapshot;
    repaint();
}

void PluginEditor::closeMidiManagePanel()
{
    // Hides the panel but keeps it for the next opening, then brings back the children hidden for
    // it.
    if (midiPanel == nullptr)
        return;
    midiPanel->setVisible (false);
    restoreHiddenChildren();
    repaint();
}
