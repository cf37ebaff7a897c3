// The editor's assembly and teardown, and the bindings between its widgets and the processor.
#include "ui/editor/PluginEditor.h"

#include "BinaryData.h"
#include "platform/DesktopLauncher.h"
#include "platform/ParameterGesture.h"
#include "platform/ProductConstants.h"
#include "processor/GlobalSettings.h"
#include "ui/widgets/Deadline.h"
#include "ui/widgets/MeterLook.h"
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"

#include <cmath>

namespace
{
/** The editor's typeface, made once per process from the embedded font. */
juce::Typeface::Ptr editorTypeface()
{
    // The function-local static is made on the first call and handed to every later editor, so the
    // embedded font is parsed once per process. A null result is passed on, and the constructor's
    // check then leaves the look-and-feel typefaces as they were.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::DejaVuSans_ttf,
                                                                          (size_t) BinaryData::DejaVuSans_ttfSize);
    return typeface;
}

/** The VU meter names its strips by resource name ("J294_needle_VU_IN_png"); the skin by file name. */
juce::Array<juce::Image> skinFramesByResourceName (const char* resourceName, int frameCount)
{
    // Only a trailing "_png" is rewritten. For example, "J294_needle_VU_IN_png" drops its last
    // four characters and gains ".png", becoming "J294_needle_VU_IN.png". A name without that
    // ending is passed to the loader unchanged.
    const auto name = juce::String (resourceName);
    return LAFs::loadSkinFrames (name.endsWith ("_png") ? name.dropLastCharacters (4) + ".png" : name, frameCount);
}
} // namespace

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      openExternally ([] (const juce::String& target) { return j294::openWithDesktop (target); }),
      aboutWindow (p),
      pluginProcessor (p),
      skinBeingBuilt (LAFs::decodeSkinInParallel()),
      knobPanel (p),
      depthFace (ToleranceFace::makeDepthFace ([&p] { return p.apvts.getRawParameterValue (ParameterIds::depthId)->load(); })),
      mismatchFace (ToleranceFace::makeMismatchFace ([&p] { return p.apvts.getRawParameterValue (ParameterIds::mismatchId)->load(); })),
      sagMeter ([&p] { return p.stage.supplyLevel.load(); }),
      modMeter ([&p] { return p.stage.modulationPeak.load(); }),
      limitLamps (limitSources()),
      goniometer ([&p] (float* destination) { return p.copyScopeRing (destination); })
{
    // Before the first window of this connection exists: no X error of the module's may reach the host.
    j294x11::keepConnectionErrorsFromHost();

    // Nothing stays neutralised from an earlier window, and the Default is in place before the first
    // look at the loaded preset (both are no-ops for a processor that already ran its start-up).
    pluginProcessor.neutraliseMask.exchange (0);
    // The load counter is read only after this call, so the editor's starting count already
    // includes whatever this start-up load did.
    pluginProcessor.loadStartupDefaultPreset();
    // A host state restored before the window opened is no new load for this editor.
    lastStateLoadCount = pluginProcessor.stateLoadCounter.load();

    // The widgets read time through the editor, so that one injected clock drives them all.
    const auto widgetClock = [this] { return clock(); };
    // Each widget gets a lambda that calls the member `clock` at every tick rather than a copy of
    // it, so replacing `clock` after construction still reaches all four widgets.
    modMeter.clock = widgetClock;
    limitLamps.clock = widgetClock;
    vuMeter.clock = widgetClock;
    knobPanel.setClock (widgetClock);

    // The meters set their own focus and clicks: the gauges and the scope take none, the lamps and
    // the VU meter take them themselves but not through their parts.
    bindVuMeter();

    setName ("Main editor");
    addAndMakeVisible (knobPanel);
    // The editor hears the knob panel's own mouse events but not those of its children, because
    // the second argument is false. The destructor removes this listener.
    knobPanel.addMouseListener (this, false);
    for (auto* meter : std::initializer_list<juce::Component*> { &depthFace, &mismatchFace, &sagMeter, &modMeter,
                                                                  &limitLamps, &vuMeter, &goniometer })
        addAndMakeVisible (meter);
    // The count is passed by reference, so the processor fills it in along with the returned mode.
    goniometer.getRingMode = [&p] (int& count) { return p.getScopeMode (count); };

    // An empty result means the skin's background is absent. Without it, no skin is loaded, and
    // the header icons and MIDI LEARN button are never made and stay null. The preset bar is also
    // left in its full, non-compact form.
    backgroundOk = ! LAFs::loadSkinFrames ("_J294_background.png", 1).isEmpty();
    if (backgroundOk)
    {
        loadSkin();
        buildHeaderIcons();

        midiLearnButton = std::make_unique<MidiLearnButton>();
        midiLearnButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The state is set without notification, so opening the window does not run
        // midiLearnClicked and disarm or save the map.
        midiLearnButton->setToggleState (pluginProcessor.midiMap.learnActive.load(), juce::dontSendNotification);
        midiLearnButton->onClick = [this] { midiLearnClicked(); };
        addAndMakeVisible (*midiLearnButton);
    }
    // This runs whether or not the skin loaded, so MIDI learn does not depend on the skinned
    // header.
    buildMidiLearnRegistry();

    limitLamps.onLampEvent = [this] (int lamp)
    {
        // Lamp indices outside the meter's text slots are dropped; for example, any lamp at or
        // above lampTextCount stamps nothing.
        if (! juce::isPositiveAndBelow (lamp, (int) ModulationMeter::lampTextCount))
            return;
        modMeter.stampLampText (lamp, clock());
        modMeter.repaint();
    };

    if (auto typeface = editorTypeface())
    {
        // The default look-and-feel is shared by the whole process, so this also changes the font
        // of components that use it outside this editor. The editor's own look-and-feel is set as
        // well, in case it is a different one.
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typeface);
        getLookAndFeel().setDefaultSansSerifTypeface (typeface);
    }

    setupHostWindow();

    // These become the reference values for trimChanged's delta. They are read before the gestures
    // are wired, so the first Shift-drag measures from the knobs' real values.
    lastInputTrim = knobPanel.getKnob (PluginGUI::inputTrimKnob).getValue();
    lastOutputTrim = knobPanel.getKnob (PluginGUI::outputTrimKnob).getValue();
    knobPanel.wireTrimGestures ([this] (juce::Slider* changed) { trimChanged (changed); }, [this] { resetTrims(); });

    helpLabel.setJustificationType (juce::Justification::centredLeft);
    helpLabel.setInterceptsMouseClicks (false, false);
    helpLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.65f));
    helpLabel.setFont (helpLabel.getFont().withHeight (15.0f));
    helpLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (helpLabel);
    if (tooltipsOnSetting.load())
        messageText = welcomeText;
    helpLabel.setText (messageText, juce::dontSendNotification);

    menuButton.setTooltip ("Menu");
    menuButton.onClick = [this] { showMenu(); };
    addAndMakeVisible (menuButton);

    knobPanel.setMatchCallbacks ([&p] { return p.matchDb.load(); }, [&p] { p.matchResetRequest.exchange (true); });

    startTimer (refreshTimerId, refreshIntervalMs);

    buildPresetBar();

    const auto startupError = pluginProcessor.takeStartupDefaultError();
    if (startupError.isNotEmpty())
        showMessageFor (startupError, startupErrorHoldMs);

    // Calling an empty std::function would throw, so the link reports false when no opener is set.
    aboutWindow.hyperlink.open = [this] (const juce::String& address) { return openExternally && openExternally (address); };
    addChildComponent (aboutWindow);
    addChildComponent (inlineMenu);

    // The baseline is taken after every widget is built and the start-up preset is in place, so
    // the modified mark measures from the state at opening.
    takeModifiedBaseline();
    // JUCE calls resized only when the size actually changes, so it is called here to guarantee
    // that the layout runs once.
    resized();

    // This must run after every button exists, the preset bar and header icons included. Buttons
    // added later, such as the mapping panel's, are not covered by this call.
    dropButtonFocus (*this);

    // The widgets hold what they use; the image cache shares it with the next window.
    skinBeingBuilt = {};
}

PluginEditor::~PluginEditor()
{
    knobPanel.removeMouseListener (this);
    // No neutralisation outlives the window that set it.
    pluginProcessor.neutraliseMask.exchange (0);
    // The heard slot keeps the name on show, so the next window opens with it.
    if (bankBar != nullptr)
        pluginProcessor.abSlots.names[(size_t) pluginProcessor.abSlots.current] = bankBar->presetName;
    // Stopping the refresh here keeps the meters from being ticked while the members below are
    // being destroyed.
    stopTimer (refreshTimerId);
}

void PluginEditor::dropButtonFocus (juce::Component& parent)
{
    // Keys belong to the host: no button of the window takes the keyboard focus.
    for (auto* child : parent.getChildren())
    {
        // The recursion continues into every child, not only into buttons, so buttons nested
        // inside panels are reached too.
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
        dropButtonFocus (*child);
    }
}

void PluginEditor::buildPresetBar()
{
    bankBrowser = std::make_unique<VNBankBrowser> (pluginProcessor);
    // The browser starts hidden; only the bar's onOpenBrowser shows it.
    addChildComponent (*bankBrowser);
    bankBar = std::make_unique<VNBankBar> (pluginProcessor);
    addAndMakeVisible (*bankBar);
    // The skinned header has arrows of its own.
    if (backgroundOk)
    {
        // Compact takes effect at once through resized and repaint, rather than waiting for the
        // next layout.
        bankBar->compact = true;
        bankBar->resized();
        bankBar->repaint();
    }

    // The A/B slot's name, saved by the previous window's destructor, takes precedence over the
    // processor's current preset name. If both are empty, the bar keeps whatever it already shows.
    auto name = pluginProcessor.abSlots.names[(size_t) pluginProcessor.abSlots.current];
    if (name.isEmpty())
        name = pluginProcessor.getCurrentPresetName();
    if (name.isNotEmpty())
    {
        bankBar->setPresetName (name);
        bankBrowser->loadedName = name;
    }

    bankBar->onOpenBrowser = [this] { bankBrowser->setBrowserVisible (! bankBrowser->isVisible()); };
    bankBar->onStep = [this] (int direction) { bankBrowser->stepPreset (direction); };
    bankBrowser->onPresetLoaded = [this] (const juce::String& loaded) { presetLoaded (loaded); };
    // A rename updates both the bar and the browser's loadedName, so that stepping and the display
    // agree.
    bankBrowser->onPresetNameChanged = [this] (const juce::String& renamed)
    {
        bankBar->setPresetName (renamed);
        bankBrowser->loadedName = renamed;
    };
    bankBrowser->onMessage = [this] (const juce::String& text) { showMessageFor (text, notificationHoldMs); };
}

//==============================================================================
LimitLamps::Sources PluginEditor::limitSources()
{
    // Each event is taken with an exchange, so one set between two reads is never lost.
    auto& p = pluginProcessor;
    LimitLamps::Sources sources;
    sources.negWarnEvent = [&p] { return p.stage.negWarnFlag.exchange (false); };
    sources.negLimitEvent = [&p]
    {
        // Both flags are exchanged into locals before the `||`, so each call clears both. Written
        // inline, a true first operand would short-circuit the second and leave its flag set for
        // the next read.
        const auto carrierClipped = p.engine.encoderClipFlag.exchange (false);
        const auto stageLimited = p.stage.negLimitFlag.exchange (false);
        return carrierClipped || stageLimited;
    };
    sources.over125Event = [&p] { return p.stage.over125Flag.exchange (false); };
    sources.lrLimitEvent = [&p] { return p.engine.overRangeFlag.exchange (false); };
    sources.getThreshold = [&p] { return p.negWarnThreshold.load(); };
    sources.setThreshold = [&p] (float threshold)
    {
        p.negWarnThreshold.exchange (threshold);
        // The dirty flag tells the processor that a view setting changed; the VU calibration
        // setter below does the same.
        p.viewSettingsDirty.store (true);
    };
    return sources;
}

void PluginEditor::bindVuMeter()
{
    auto& p = pluginProcessor;
    vuMeter.getInputLevel = [&p] { return p.rmsIn.load(); };
    vuMeter.getOutputLevel = [&p] { return p.rmsOut.load(); };
    vuMeter.getCalibration = [&p] { return p.vuCalibration.load(); };
    vuMeter.setCalibration = [&p] (float calibration)
    {
        p.vuCalibration.exchange (calibration);
        p.viewSettingsDirty.store (true);
    };
    // Exchanging with zero hands each peak over once, and the processor's peak then grows again
    // from 0.
    vuMeter.takeInputPeak = [&p] { return p.peakIn.exchange (0.0f); };
    vuMeter.takeOutputPeak = [&p] { return p.peakOut.exchange (0.0f); };
    vuMeter.getRailLevel = [&p]
    {
        const auto depth = p.apvts.getRawParameterValue (ParameterIds::depthId)->load();
        const auto inputTrim = p.apvts.getRawParameterValue (ParameterIds::inputId)->load();
        // The input trim is subtracted from the rail level, which is set by the depth in decibels.
        // For example, depth 0.5 gives about 6.02, and with a trim of 2 the result is about 4.02.
        // A depth of 0 is clamped to 0.01, giving 40 instead of the infinity of log10(0).
        return -20.0f * std::log10 (juce::jmax (depth, 0.01f)) - inputTrim;
    };
}

void PluginEditor::loadSkin()
{
    // Each strip is shared by two gauges that use different needle curves; juce::Image copies
    // share their pixel data.
    const auto needles1 = LAFs::loadSkinFrames ("J294_needle_SQ1.png", 141);
    const auto needles2 = LAFs::loadSkinFrames ("J294_needle_SQ2.png", 141);

    depthFace.needleFrames = needles1;
    depthFace.needleCurve = ToleranceFace::depthNeedleCurve();
    sagMeter.needleFrames = needles1;
    sagMeter.needleCurve = SagMeter::plateNeedleCurve();
    modMeter.needleFrames = needles2;
    modMeter.needleCurve = ModulationMeter::modulationNeedleCurve();
    mismatchFace.needleFrames = needles2;
    mismatchFace.needleCurve = ToleranceFace::mismatchNeedleCurve();
    for (auto* gauge : std::initializer_list<juce::Component*> { &depthFace, &sagMeter, &modMeter, &mismatchFace })
        gauge->repaint();

    vuMeter.loadFrames (skinFramesByResourceName);

    limitLamps.lampFrames = LAFs::loadSkinFrames ("J294_led_RED.png", 2);
    limitLamps.wheelFrames = LAFs::loadSkinFrames ("J294_wheel.png", 16);
    // The threshold is reconciled only when both strips loaded, since the lamps need them to show
    // it.
    if (! limitLamps.lampFrames.isEmpty() && ! limitLamps.wheelFrames.isEmpty())
    {
        const auto stored = limitLamps.getThreshold();
        limitLamps.warnThreshold = juce::jlimit (LimitLamps::minimumThreshold, LimitLamps::maximumThreshold,
                                                 juce::roundToInt (stored));
        // A stored value is written back only when clamping or rounding changed it. For example,
        // 7.4 becomes 7, is written back, and marks the view settings dirty. An exact integer
        // within range writes nothing.
        if ((float) limitLamps.warnThreshold != stored)
            limitLamps.setThreshold ((float) limitLamps.warnThreshold);
        limitLamps.repaint();
    }

    goniometer.correlationFrames = LAFs::loadSkinFrames ("J294_meter_corellation.png", 20);
    goniometer.repaint();

    menuIconFrames = LAFs::loadSkinFrames ("J294_icon_menu_2f.png", 2);
    menuButton.menuIconFrames = &menuIconFrames;
}

std::unique_ptr<HeadIcon> PluginEditor::makeHeadIcon (const juce::String& fileName, int frames)
{
    auto icon = std::make_unique<HeadIcon>();
    icon->iconFrames = LAFs::loadSkinFrames (fileName, frames);
    icon->setWantsKeyboardFocus (false);
    icon->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return icon;
}

void PluginEditor::buildHeaderIcons()
{
    bypassIcon = makeHeadIcon ("J294_icon_bypass_2f.png", 2);
    prevIcon = makeHeadIcon ("J294_icon_arrow_previous_2f.png", 2);
    nextIcon = makeHeadIcon ("J294_icon_arrow_next_2f.png", 2);
    abSwitchIcon = makeHeadIcon ("J294_icon_state_switch_2f.png", 2);
    abCopyIcon = makeHeadIcon ("J294_icon_state_copy_4f.png", 4);
    tipsIcon = makeHeadIcon ("J294_icon_tips_2f.png", 2);

    auto& slots = pluginProcessor.abSlots;
    // Both arrows act through the bar's onStep, which buildPresetBar sets later in the
    // constructor. The check is made at click time, so a missing bar or handler does nothing.
    prevIcon->onClick = [this] (const juce::MouseEvent&)
    {
        if (bankBar != nullptr && bankBar->onStep)
            bankBar->onStep (-1);
    };
    nextIcon->onClick = [this] (const juce::MouseEvent&)
    {
        if (bankBar != nullptr && bankBar->onStep)
            bankBar->onStep (1);
    };
    // The icon shows shownBypass, the editor's copy of the state, rather than reading the
    // parameter.
    bypassIcon->getState = [this] (bool) { return shownBypass ? 1 : 0; };
    bypassIcon->onClick = [this] (const juce::MouseEvent&) { toggleBypass(); };
    abSwitchIcon->getState = [&slots] (bool) { return slots.current == 1 ? 1 : 0; };
    // `1 - current` switches between slots 0 and 1.
    abSwitchIcon->onClick = [this, &slots] (const juce::MouseEvent&) { switchABSlot (1 - slots.current); };
    abCopyIcon->onClick = [this] (const juce::MouseEvent&)
    {
        copyABSlot();
        copyLitUntil = j294::deadlineAfter (clock(), copyLitMs);
        abCopyIcon->repaint();
    };
    // The icon has four frames. Hovered, it shows 1 in slot A and 3 in slot B. Otherwise it shows
    // 0 or 2, plus 1 while lit. For example, in slot B, 50 ms after a click (less than copyLitMs
    // of 130), it shows 3. A copyLitUntil of 0 means never lit.
    abCopyIcon->getState = [this, &slots] (bool hovered)
    {
        const auto slotB = slots.current == 1;
        if (hovered)
            return slotB ? 3 : 1;
        const auto lit = copyLitUntil != 0 && ! j294::hasPassed (clock(), copyLitUntil);
        return (slotB ? 2 : 0) + (lit ? 1 : 0);
    };
    tipsIcon->getState = [] (bool) { return tooltipsOnSetting.load() ? 1 : 0; };
    tipsIcon->onClick = [this] (const juce::MouseEvent&)
    {
        toggleTooltips();
        tipsIcon->repaint();
    };

    for (auto* icon : { bypassIcon.get(), prevIcon.get(), nextIcon.get(), abSwitchIcon.get(), abCopyIcon.get(), tipsIcon.get() })
        addAndMakeVisible (icon);
}

//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    // Without an overlay the editor paints only black, and the children cover it.
    if (aboutWindow.openFlag == 0 && (midiPanel == nullptr || ! midiPanel->isVisible()))
        return;

    // The About window and the mapping panel sit on a blurred picture of the editor under a veil.
    if (aboutBackdrop.isValid())
        g.drawImage (aboutBackdrop, fitContentBox().toFloat());
    g.fillAll (juce::Colours::black.withAlpha (0.2f));
}

// The component's name is matched against each parameter's ID in a linear scan. An unnamed
// control, or a name with no match, returns -1.
int PluginEditor::getControlParameterIndex (juce::Component& component)
{
    const auto name = component.getName();
    if (name.isEmpty())
        return -1;

    const auto& parameters = pluginProcessor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[i]))
            if (withId->paramID == name)
                return i;
    return -1;
}

void PluginEditor::timerCallback (int timerId)
{
    // Only the refresh timer does any work here; other IDs are ignored.
    if (timerId == refreshTimerId)
        refreshMeters();
}

//==============================================================================
void PluginEditor::trimChanged (juce::Slider* changed)
{
    auto& input = knobPanel.getKnob (PluginGUI::inputTrimKnob);
    auto& output = knobPanel.getKnob (PluginGUI::outputTrimKnob);

    // Setting the other knob with a synchronous notification calls back into this method.
    // trimLinkBusy stops that nested call from linking again. The link also needs Shift to be down
    // and the mouse to be pressed on the changed knob.
    if (! trimLinkBusy && juce::ModifierKeys::currentModifiers.isShiftDown() && changed != nullptr
        && changed->isMouseButtonDown())
    {
        const juce::ScopedValueSetter<bool> busy (trimLinkBusy, true);
        const auto changedIsInput = changed == &input;
        auto& other = changedIsInput ? output : input;
        // The other knob moves by the opposite of the change. For example, input 2.0 → 3.5 gives a
        // delta of 1.5, so the output goes from -1.0 to -2.5.
        const auto delta = changedIsInput ? input.getValue() - lastInputTrim : output.getValue() - lastOutputTrim;
        // The gesture is opened on the other knob's parameter, the one this step writes to.
        j294::asOneGesture (pluginProcessor.apvts.getParameter (changedIsInput ? ParameterIds::trimId : ParameterIds::inputId),
                   [&] { other.setValue (other.getValue() - delta, juce::sendNotificationSync); });
    }

    // Both references are refreshed on every change, linked or not, so the next delta counts only
    // the latest move.
    lastInputTrim = input.getValue();
    lastOutputTrim = output.getValue();
}

void PluginEditor::resetTrims()
{
    auto& input = knobPanel.getKnob (PluginGUI::inputTrimKnob);
    auto& output = knobPanel.getKnob (PluginGUI::outputTrimKnob);
    {
        // The busy flag keeps the two resets from linking to each other through trimChanged.
        const juce::ScopedValueSetter<bool> busy (trimLinkBusy, true);
        j294::asOneGesture (pluginProcessor.apvts.getParameter (ParameterIds::inputId),
                   [&] { input.setValue (input.getDoubleClickReturnValue(), juce::sendNotificationSync); });
        j294::asOneGesture (pluginProcessor.apvts.getParameter (ParameterIds::trimId),
                   [&] { output.setValue (output.getDoubleClickReturnValue(), juce::sendNotificationSync); });
    }
    lastInputTrim = input.getValue();
    lastOutputTrim = output.getValue();
}

void PluginEditor::toggleBypass()
{
    auto* bypass = pluginProcessor.apvts.getParameter (ParameterIds::bypassId);
    if (bypass == nullptr)
        return;
    // A normalised value above 0.5 counts as on, so the click writes 0; any other value writes 1.
    j294::asOneGesture (bypass, [bypass] { bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f); });
}

void PluginEditor::midiLearnClicked()
{
    if (midiLearnButton == nullptr)
        return;

    auto& map = pluginProcessor.midiMap;
    // The button has already changed its toggle state when onClick runs, so this reads its new
    // state.
    const auto learning = midiLearnButton->getToggleState();
    map.learnActive.exchange (learning);
    if (! learning)
    {
        // Leaving learn mode disarms any pending control and saves the map if it changed.
        map.armedIndex.exchange (MidiCcMap::unmapped);
        map.saveCurrentIfDirty();
    }
    repaint();
}

float PluginEditor::liveHelpValue (const juce::String& key) const
{
    // The two live keys are answered by the editor and processor directly; any other key is read
    // as a parameter's raw value. An unknown key gives 0.
    if (key == "tt_live_mono")
        return monoInput ? 1.0f : 0.0f;
    if (key == "tt_live_matchdb")
        return pluginProcessor.matchDb.load();
    if (const auto* raw = pluginProcessor.apvts.getRawParameterValue (key))
        return raw->load();
    return 0.0f;
}

bool PluginEditor::isOverlayOpen() const
{
    // The About window counts as open while its flag is non-zero; the other overlays count only
    // while visible.
    return aboutWindow.openFlag != 0 || (midiPanel != nullptr && midiPanel->isVisible())
           || (replaceQuestion != nullptr && replaceQuestion->isVisible())
           || (bankBrowser != nullptr && bankBrowser->isVisible()) || inlineMenu.isVisible();
}
