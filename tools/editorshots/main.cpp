// Renders the editor window into PNG files: both looks at 910 x 505 and 1820 x 1010, at rest and
// after three seconds of a busy programme through the real processor; then the preset browser open
// over it (a folder, the favourites, search results, the save panel) and the preset bar with its marks.
//
//   editorshots [output folder]     (default: ./editorshots)
//
// The skinned look needs the embedded skin; without it only the vector look is written.
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductConstants.h"
#include "tools/support/BrowserScan.h"
#include "tools/support/BusyProgramme.h"
#include "tools/support/ToolSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/widgets/SkinImages.h"

#include <cstdio>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1584; // the editor's 33 ms refresh at 48 kHz

/** Runs the programme through the processor for a number of editor ticks, refreshing the editor after
    each, the way host audio and the editor's timer interleave. */
void play (PluginProcessor& processor, PluginEditor& editor, j294tools::BusyProgramme& programme, juce::uint32& now,
           int ticks, bool busy)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int done = 0; done < samplesPerTick; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, samplesPerTick - done);
            block.setSize (2, n, false, false, true);
            block.clear();
            if (busy)
                programme.render (block, n);
            processor.processBlock (block, midi);
        }
        now += 33;
        editor.refreshMeters();
    }
}

/** An editor in one look at a width, on a clock the caller moves, counted as shown. */
std::unique_ptr<PluginEditor> openEditor (PluginProcessor& processor, bool skinned, int width, juce::uint32& now)
{
    if (skinned)
        LAFs::setSkinImageSource ({});
    else
        LAFs::setSkinImageSource ([] (const juce::String&) { return juce::Image(); });

    auto editor = std::make_unique<PluginEditor> (processor);
    editor->clock = [&now] { return now; };
    editor->windowViewable = [] { return true; };
    editor->setSize (width, width * 505 / 910);
    return editor;
}

int renderEditor (PluginProcessor& processor, bool skinned, int width, bool busy, const juce::File& folder)
{
    juce::uint32 now = 100000;
    const auto shown = openEditor (processor, skinned, width, now);
    auto& editor = *shown;

    const auto look = juce::String (skinned ? "skinned" : "vector");
    if (editor.backgroundOk != skinned)
    {
        std::printf ("skipped the %s look: the skin's background is not embedded\n", look.toRawUTF8());
        return 0;
    }

    processor.reset();
    j294tools::BusyProgramme programme (sampleRate);
    play (processor, editor, programme, now, 90, busy);
    // A moment with a lit limit lamp, so that the lamps and the modulation meter's texts show.
    const auto lampLit = [&]
    {
        for (int lamp = 0; lamp < LimitLamps::lampCount; ++lamp)
            if (editor.limitLamps.isLit (lamp, now))
                return true;
        return false;
    };
    for (int tick = 0; busy && tick < 150 && ! lampLit(); ++tick)
        play (processor, editor, programme, now, 1, busy);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile ("editor_" + look + "_" + juce::String (editor.getWidth()) + "x"
                                           + juce::String (editor.getHeight()) + (busy ? "_busy" : "_rest") + ".png");
    return j294tools::writePngAndReport (image, file) ? 0 : 1;
}
/** A small bank with folders, descriptions, tags and stars. */
void writeSampleBank()
{
    struct Sample
    {
        const char* path;
        const char* note;
        const char* tags;
        bool starred;
    };
    const Sample samples[] = {
        { "Default", "Loaded on every new instance of J294.", "", false },
        { "Warm Broadcast", "Gentle drive and a little sag: an AM station heard on a good radio.", "warm, vintage", true },
        { "Night Skip", "", "distant, warm", false },
        { "Bass/Round Low End", "Full bias, no mismatch: thickens a bass without fuzz.", "bass", false },
        { "Bass/Sub/Deep Carrier", "The carrier pushed into the limiter.", "bass, heavy", true },
        { "Keys/Electric Piano", "Tube mismatch on the difference channel: the stereo image wobbles gently.", "keys, warm, wide", false },
        { "Keys/Organ Hall", "", "", false },
        { "Pads/Pad 2", "Soft clipping on the sum, for sustained chords.", "pad", false },
        { "Pads/Pad 10", "", "pad, dark", true },
    };
    for (const auto& sample : samples)
    {
        PresetData record;
        record.note = sample.note;
        record.tags = splitTags (sample.tags);
        record.params[ParameterIds::driveId] = 6.0f;
        const auto file = presetBankRoot().getChildFile (juce::String (sample.path) + ProductNames::presetExtension);
        file.getParentDirectory().createDirectory();
        writePresetFile (file, record);
        juce::String error;
        if (sample.starred && ! isFavourite (file))
            toggleFavourite (file, error);
    }
}

int renderBrowser (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    juce::uint32 now = 100000;
    const auto shown = openEditor (processor, skinned, width, now);
    auto& editor = *shown;
    if (editor.backgroundOk != skinned)
        return 0;

    auto& browser = *editor.bankBrowser;
    const auto look = juce::String (skinned ? "skinned" : "vector");
    const auto size = juce::String (editor.getWidth()) + "x" + juce::String (editor.getHeight());
    int failures = 0;
    const auto snapshot = [&] (const juce::String& what)
    {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        failures += j294tools::writePngAndReport (image, folder.getChildFile (what + "_" + look + "_" + size + ".png")) ? 0 : 1;
    };

    // A loaded preset, then a knob moved: the bar shows the name and the modified dot.
    browser.showFolder (browser.findFolderIndex (presetBankRoot().getChildFile ("Keys")));
    browser.loadPresetRow (0, false);
    if (auto* drive = processor.apvts.getParameter (ParameterIds::driveId))
        drive->setValueNotifyingHost (drive->convertTo0to1 (9.0f));
    editor.refreshMeters();

    browser.setBrowserVisible (true);
    browser.stopTimer();
    j294tools::runScanToHandBack (browser);
    snapshot ("browser_folder");

    browser.showFavourites();
    browser.folderList.selectRow (browser.folderRowForView());
    browser.updateInfoStrip (0);
    browser.presetList.selectRow (0);
    snapshot ("browser_favourites");

    browser.searchBox.setText ("warm", false);
    browser.runSearch();
    snapshot ("browser_search");

    // Hover help over a preset row of the search results.
    const auto row = browser.presetList.getRowPosition (1, true) + browser.presetList.getPosition();
    browser.mousePosition = [row] { return row.getCentre(); };
    browser.updateHoverHelp();
    snapshot ("browser_hover");

    // The save panel: SAVE with its fixed name and a hint, then SAVE AS refused for a taken name.
    browser.leaveSearch();
    browser.doSave (false);
    const auto descriptionField = browser.savePanel.getPosition() + browser.savePanel.descriptionEditor.getBounds().getCentre();
    browser.mousePosition = [descriptionField] { return descriptionField; };
    browser.updateSavePanelHint();
    snapshot ("savepanel_save");

    browser.showFolder (0);
    browser.folderList.selectRow (browser.folderRowForView());
    browser.doSave (true);
    browser.savePanel.nameEditor.setText ("Warm Broadcast", false);
    browser.savePanel.tagsEditor.setText ("warm, broadcast", false);
    browser.savePanel.updateTagsCounter();
    browser.savePanel.okButton.onClick();
    snapshot ("savepanel_saveas_refused");
    browser.closeSavePanel();

    // The loaded preset deleted on disk: the bar says so, and keeps the dot.
    browser.setBrowserVisible (false);
    const auto loaded = processor.getCurrentPresetFile();
    const auto keep = loaded.getSiblingFile ("kept.tmp");
    loaded.moveFileTo (keep);
    editor.bankBar->timerCallback();
    snapshot ("presetbar_deleted");
    keep.moveFileTo (loaded);
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    return j294tools::runPictureTool (argc, argv, "editorshots", "editorshots", [] (const juce::File& folder)
    {
        PluginProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        // Driven hard enough that the limit lamps fire.
        for (const auto& [parameter, plain] : { std::pair { ParameterIds::driveId, 12.0f }, { ParameterIds::sagId, 60.0f },
                                                { ParameterIds::inputId, 9.0f } })
            if (auto* p = processor.apvts.getParameter (parameter))
                p->setValueNotifyingHost (p->convertTo0to1 (plain));

        // The help line shows its texts (the processor has read the settings file by now).
        tooltipsOnSetting.store (true);

        int failures = 0;
        for (auto skinned : { true, false })
            for (auto width : { 910, 1820 })
                for (auto busy : { false, true })
                    failures += renderEditor (processor, skinned, width, busy, folder);

        writeSampleBank();
        for (auto skinned : { true, false })
            for (auto width : { 910, 1820 })
                failures += renderBrowser (processor, skinned, width, folder);

        LAFs::setSkinImageSource ({});
        return failures;
    });
}
