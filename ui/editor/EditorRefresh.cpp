// The editor's one timer: the only place where the window follows the processor.
#include "ui/editor/PluginEditor.h"

#include "platform/ProductConstants.h"
#include "processor/GlobalSettings.h"
#include "ui/widgets/Deadline.h"

void PluginEditor::refreshMeters()
{
    // A view setting changed: clicking the hidden Dump Info switch tells the host its state changed.
    if (pluginProcessor.viewSettingsDirty.exchange (false))
        knobPanel.getInfoDumpButton().triggerClick();

    const auto modifiers = realtimeModifiers();
    const auto mask = modifiers.isCtrlDown() && modifiers.isAltDown() ? knobPanel.hoveredKnobBit() : 0;
    if (mask != neutraliseBits)
    {
        neutraliseBits = mask;
        pluginProcessor.neutraliseMask.exchange (mask);
        knobPanel.setNeutralisedKnobs (mask);
    }

    // Minimised or on another workspace: meters, lamps and icons keep their last state.
    if (windowViewable())
    {
        knobPanel.updateValueLabels();
        depthFace.followValue();
        mismatchFace.followValue();
        sagMeter.followSupply();
        modMeter.followModulation();
        modMeter.tickLampTexts (clock());
        limitLamps.pollLimitEvents (clock());
        vuMeter.stepVuBallistics();
        goniometer.refreshFromRing (pluginProcessor.scopeView.load());
        knobPanel.updateMatchLamp();

        const auto mono = pluginProcessor.getTotalNumInputChannels() == 1;
        if (mono != monoInput)
        {
            monoInput = mono;
            limitLamps.setMonoMode (mono);
            goniometer.setMonoMode (mono);
        }

        if (bypassIcon != nullptr)
            if (const auto* bypass = pluginProcessor.apvts.getRawParameterValue (ParameterIds::bypassId))
                if (const auto bypassed = bypass->load() > 0.5f; bypassed != shownBypass)
                {
                    shownBypass = bypassed;
                    bypassIcon->repaint();
                }

        if (tipsIcon != nullptr)
            if (const auto tips = tooltipsOnSetting.load() ? 1 : 0; tips != shownTips)
            {
                shownTips = tips;
                tipsIcon->repaint();
            }

        // The learn overlay follows armed and learned controls about every 100 ms.
        if (pluginProcessor.midiMap.learnActive.load() && ++learnRepaintTicks > 2)
        {
            learnRepaintTicks = 0;
            repaint();
        }
    }

    if (copyLitUntil != 0 && j294::hasPassed (clock(), copyLitUntil))
    {
        copyLitUntil = 0;
        if (abCopyIcon != nullptr)
            abCopyIcon->repaint();
    }

    updateHelpStrip();

    if (aboutWindow.openFlag != aboutShown)
    {
        const auto open = aboutWindow.openFlag != 0;
        aboutWindow.setVisible (open);
        if (open)
            hideChildrenForOverlay();
        else
            restoreHiddenChildren();
        aboutShown = aboutWindow.openFlag;
        repaint();
    }

    // A state the host loaded: the window width goes with it, the bar shows the state's preset, and
    // the modified mark starts afresh.
    if (const auto loads = pluginProcessor.stateLoadCounter.load(); loads != lastStateLoadCount)
    {
        lastStateLoadCount = loads;
        storeEditorWidth();
        auto name = pluginProcessor.getCurrentPresetName();
        if (name.isEmpty())
            name = "INIT";
        if (bankBar != nullptr && bankBrowser != nullptr)
        {
            bankBar->setPresetName (name);
            bankBrowser->loadedName = name;
            bankBrowser->closeSavePanel();
        }
        takeModifiedBaseline();
        if (bankBar != nullptr)
            bankBar->setModified (false);
    }

    updateModifiedMark();

    // JUCE tells the editor of moves inside the host's window only, never of the host's window itself
    // going to another display: look at the display under the window now and then.
    if (++ticksSinceDisplayCheck >= displayCheckTicks)
    {
        ticksSinceDisplayCheck = 0;
        followDisplay();
    }
}
