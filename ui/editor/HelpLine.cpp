// The help line under the panel: hover help with live values, messages with their hold times, and
// the process-wide switch that turns the hover help on and off.
#include "ui/editor/PluginEditor.h"

#include "platform/ProductConstants.h"
#include "presets/GlobalSettingsFile.h"
#include "processor/GlobalSettings.h"
#include "ui/widgets/Deadline.h"
#include "ui/editor/HelpZones.h"

namespace
{
/** A click this soon after the last accepted one is the same click. */
constexpr juce::uint32 helpClickGuardMs = 250;
} // namespace

// Runs on every editor timer tick, from refreshMeters. A message with a pending deadline owns the
// line until that deadline passes, so a message is shown even while the hover help is switched
// off. After that the line shows nothing when the help is off; otherwise it shows the help for
// whatever the pointer is over, falling back to welcomeText.
void PluginEditor::updateHelpStrip()
{
    const auto now = clock();
    // A deadline of zero means no message is being held.
    if (messageDeadline != 0)
    {
        if (! j294::hasPassed (now, messageDeadline))
            return;
        // Clearing the deadline lets this tick and later ones go straight on to the hover help,
        // which replaces the message once its text differs.
        messageDeadline = 0;
        // A message shown over the About window or the mapping panel goes with the line it showed.
        if (hiddenForOverlay.contains (&helpLabel))
            helpLabel.setVisible (false);
    }

    if (! tooltipsOnSetting.load())
    {
        // messageText mirrors what the label shows, so the label is cleared once and later ticks
        // with help off do no work.
        if (messageText.isNotEmpty())
        {
            messageText.clear();
            helpLabel.setText ({}, juce::dontSendNotification);
        }
        return;
    }

    // The welcome text stands whenever findHelpTarget returns null, which includes any time an
    // overlay is open.
    auto text = welcomeText;
    juce::Point<int> position;
    if (auto* target = findHelpTarget (position))
        text = helpTextFor (target, position);

    // The label is set only on a change, which keeps the tick cheap. Live values inside a help
    // text, such as the MATCH reading, still update because the rebuilt string then differs.
    if (text != messageText)
    {
        messageText = text;
        helpLabel.setText (messageText, juce::dontSendNotification);
    }
}

// Returns the component whose help to show and writes the editor-relative point to look it up at.
// With no mouse button down it follows the pointer. On the first tick a button is seen held, it
// latches the component and point under the pointer and keeps returning them until the button is
// released.
juce::Component* PluginEditor::findHelpTarget (juce::Point<int>& position)
{
    const auto mouse = getMouseXYRelative();
    const auto buttonHeld = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (! buttonHeld)
    {
        // The latch is reset before the overlay check, so a release while an overlay is open still
        // ends it.
        hoverLatched = false;
        latchedComponent = nullptr;
    }
    if (isOverlayOpen())
        return nullptr;

    const auto componentUnder = [this] (juce::Point<int> p) -> juce::Component*
    {
        // The gauges take no clicks, so the toolkit's hit test would look through them.
        juce::Component* hit = nullptr;
        // Each visible gauge is tested in list order, and the last one that contains the point
        // wins; the toolkit's hit test decides only when no gauge matches.
        for (auto* gauge : std::initializer_list<juce::Component*> { &modMeter, &depthFace, &mismatchFace, &sagMeter, &goniometer })
            if (gauge->isVisible() && gauge->getBounds().contains (p))
                hit = gauge;
        // getComponentAt can give the editor itself or null; helpTextFor then falls through to the
        // welcome text.
        return hit != nullptr ? hit : getComponentAt (p);
    };

    if (! buttonHeld)
    {
        position = mouse;
        return componentUnder (mouse);
    }

    // While a button is held the help stays on what was pressed, even when the drag leaves it.
    if (! hoverLatched)
    {
        hoverLatched = true;
        latchedComponent = componentUnder (mouse);
        latchedPosition = mouse;
    }
    // The latched point is returned too, so zone help inside a meter stays on the zone that was
    // pressed.
    position = latchedPosition;
    return latchedComponent.get();
}

// Walks from the target up through its parents until it reaches the editor. The four meters with
// zones answer from the pointer position mapped into their design units. Any other component
// answers by a help key: its name, unless it is one of the fixed components below. Header icons
// answer with their own text only when no key text is found.
juce::String PluginEditor::helpTextFor (juce::Component* target, juce::Point<int> position)
{
    // Wraps liveHelpValue so helpTextForKey can read current values, such as the mono flag and the
    // match reading, while it builds its text.
    const auto live = [this] (const juce::String& key) { return liveHelpValue (key); };

    // The deepest component may be a part without help of its own (a knob's value read-out or its
    // text entry): the nearest ancestor that has help speaks for it.
    for (auto* c = target; c != nullptr && c != this; c = c->getParentComponent())
    {
        if (c == &modMeter)
        {
            // The needle curve gives the image look's needle angles for 85 % and 100 % modulation;
            // with no curve, both thresholds are passed as 0.
            const auto& curve = modMeter.needleCurve;
            return helpzones::modulationMeterText (
                helpzones::toDesignUnits (position, modMeter.getBounds(), modMeter.designWidth()), modMeter.usesImageLook(),
                curve ? lookupCurve (*curve, 85.0f) : 0.0f, curve ? lookupCurve (*curve, 100.0f) : 0.0f);
        }
        if (c == &limitLamps)
        {
            return helpzones::limitLampsText (helpzones::toDesignUnits (position, limitLamps.getBounds(), limitLamps.designWidth()),
                                              limitLamps.usesImageLook(), limitLamps.monoMode);
        }
        if (c == &vuMeter)
        {
            return helpzones::vuMeterText (helpzones::toDesignUnits (position, vuMeter.getBounds(), vuMeter.designWidth()),
                                           vuMeter.usesImageLook());
        }
        if (c == &goniometer)
        {
            return helpzones::goniometerText (helpzones::toDesignUnits (position, goniometer.getBounds(), goniometer.designWidth()),
                                              goniometer.usesImageLook(), goniometer.isMono, goniometer.isTransfer,
                                              goniometer.isLine);
        }

        // Header icons keep their component name as the key; the fixed keys are looked at only for
        // components that have no icon help.
        const auto iconHelp = headIconHelp (c);
        auto key = c->getName();
        if (iconHelp.isEmpty())
        {
            // Components with no parameter name of their own get a tt_ key here. A null bankBar
            // never matches, since c is never null inside the loop.
            const std::pair<const juce::Component*, const char*> fixedKeys[] = {
                { &menuButton, "tt_menu" },          { &knobPanel.getMatchButton(), "tt_match" },
                { &depthFace, "tt_depthface" },      { &mismatchFace, "tt_mismatchface" },
                { &sagMeter, "tt_saggauge" },        { bankBar.get(), "tt_preset" },
            };
            for (const auto& [component, fixedKey] : fixedKeys)
                if (c == component)
                    key = fixedKey;
        }

        // A component named after a parameter ID, or given a fixed key, answers with that key's
        // text. Failing that, icon help answers; failing both, the walk moves on to the parent.
        if (const auto keyHelp = helpTextForKey (key, live); keyHelp.isNotEmpty())
            return keyHelp;
        if (iconHelp.isNotEmpty())
            return iconHelp;
    }
    return welcomeText;
}

// Holds the text for the default messageHoldMs.
void PluginEditor::showMessage (const juce::String& text)
{
    showMessageFor (text, messageHoldMs);
}

// While the deadline is pending, updateHelpStrip returns early, so the message survives pointer
// moves until it expires.
void PluginEditor::showMessageFor (const juce::String& text, juce::uint32 holdMs)
{
    messageText = text;
    messageDeadline = j294::deadlineAfter (clock(), holdMs);
    helpLabel.setText (messageText, juce::dontSendNotification);
    // The About window and the mapping panel hide the line with the rest of the editor; a message
    // (a mapping file that failed to load from the panel) must still be seen while it holds.
    if (hiddenForOverlay.contains (&helpLabel))
        helpLabel.setVisible (true);
}

// Empty means the component is not a header icon. Any header icon pointer may be null; a null one
// never equals the non-null component being asked about, so it gives no match.
juce::String PluginEditor::headIconHelp (const juce::Component* component) const
{
    if (component == nullptr)
        return {};
    if (component == abSwitchIcon.get())
        return "Two complete settings to compare. Click to switch; the lit letter is the one you hear.";
    // The copy icon's text follows the current A/B slot: slot 1 gives the A text, and any other
    // value gives the B text.
    if (component == abCopyIcon.get())
        return pluginProcessor.abSlots.current == 1 ? "Makes A match what you hear now, so you can tweak from here."
                                                    : "Makes B match what you hear now, so you can tweak from here.";
    if (component == bypassIcon.get())
        return "Red while J294 is bypassed. The same switch as the POWER lamp on the panel.";
    if (component == prevIcon.get())
        return "Previous preset in this folder.";
    if (component == nextIcon.get())
        return "Next preset in this folder.";
    if (component == tipsIcon.get())
        return "Switches this help line on and off, for every J294 at once.";
    if (midiLearnButton != nullptr && component == midiLearnButton.get())
        return "Click a knob or the POWER lamp, then send its CC. Right-click a mapped control to forget it.";
    return {};
}

// Matches the key exactly against the parameter IDs and the tt_ keys. An unknown key gives an
// empty string, which helpTextFor reads as no help at this level. Texts that call liveValue are
// rebuilt on every tick while the pointer stays put.
juce::String PluginEditor::helpTextForKey (const juce::String& key, const std::function<float (const juce::String&)>& liveValue)
{
    if (key == ParameterIds::depthId)
        return "How far the signal swings the transmitter. Green gives thick, compressed bass; lower is softer, with more headroom.";
    if (key == ParameterIds::driveId)
        return "How hard the signal hits the transmitter. More drive gives more saturation without raising the output level.";
    if (key == ParameterIds::sagId)
        return "How soft the power supply is. Loud passages make it dip and recover, like tube-rectifier sag; quiet ones barely move it.";
    // The live mono value is read as a flag: a value above 0.5 picks the mono ending.
    if (key == ParameterIds::biasId)
        return juce::String ("Clean (AB) to cold (C). Colder adds crossover grit to quiet parts and lowers the level")
               + (liveValue ("tt_live_mono") > 0.5f ? " - the sound of a 1930s transmitter." : ". The stereo sides stay clean.");
    if (key == ParameterIds::mismatchId)
        return "How unequal the two tubes are. Mismatch brings even harmonics back as warmth. Sweet spot: 20-30.";
    if (key == ParameterIds::inputId)
        return "The level into the transmitter; higher hits its limits sooner. The black VU needle shows your raw input, so it stays put.";
    if (key == ParameterIds::trimId)
        return "The final level, after everything else. Use it to level-match A/B comparisons. MATCH can set it for you.";
    if (key == ParameterIds::mixId)
        return "Dry/wet blend. AIR is the processed signal, LINE is the dry input. The value shows how much dry is mixed in.";
    if (key == ParameterIds::bypassId)
        return "Switches the processing out. It keeps running underneath, so switching back is seamless.";
    if (key == "tt_preset")
        return "Click the name to browse, arrows to step. The dot means a control moved since the last load or save.";
    if (key == "tt_menu")
        return "About, the manuals, the MIDI mappings, the tooltip switch, the preset folder and the default window size.";
    if (key == "tt_match")
        return "Sets Output Trim so the output level matches the input. Right now: "
               + formatSignedOneDecimal (liveValue ("tt_live_matchdb")) + " dB. Lights at about a third of a dB. Not auto-gain.";
    if (key == "tt_depthface")
        return "Where Depth is set. Green is the full effect, amber is milder, red is soft with low-level artifacts.";
    if (key == "tt_mismatchface")
        return "Where Tube Mismatch is set. Green holds the sweet spot, 20-30. Amber is thicker, red is rough.";
    if (key == "tt_saggauge")
        return "The power-supply voltage. It dips on loud passages, as far as SAG lets it, and wanders slowly with the station's electricity.";
    return {};
}

// Flips the shared switch, stores it in the global settings file, and drops any held message so
// the next tick decides the line afresh. Turning help off clears the label here, so
// updateHelpStrip's off branch then finds nothing to clear.
void PluginEditor::toggleTooltips()
{
    const auto on = ! tooltipsOnSetting.load();
    tooltipsOnSetting.exchange (on);
    // A settings file that cannot be written keeps the switch for this process only.
    writeGlobalSetting ("tooltip_on", on);

    messageDeadline = 0;
    messageText = on ? tooltipsOnText : juce::String();
    helpLabel.setText (messageText, juce::dontSendNotification);
}

// Clicks within helpClickGuardMs of the last accepted one are dropped. Only a click inside the
// help line area is accepted and restamps the guard. Example: after a click accepted at 1000 ms, a
// click at 1200 is dropped and one at 1300 toggles again.
void PluginEditor::clickHelpLine (juce::Point<float> position)
{
    const auto now = clock();
    if (now - lastHelpClick <= helpClickGuardMs)
        return;
    if (helpLineArea().contains (position))
    {
        lastHelpClick = now;
        toggleTooltips();
    }
}
