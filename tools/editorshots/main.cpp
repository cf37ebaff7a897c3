// Renders the editor window into PNG files: both looks at 910 x 505 and 1820 x 1010, at rest and
// after three seconds of a busy programme through the real processor; then the preset browser open
// over it (a folder, the favourites, search results, the save panel), the preset bar with its marks,
// the menu on each of its pages, MIDI learn with badges, the mapping panel (also at the smallest
// size), the About window, in the skinned look the A/B icons lit, and the browser's questions, tag
// form, context menus and a preset dropped on Favorites.
//
//   editorshots [output folder]     (default: ./editorshots)
//
// Files are named <what>_<look>_<width>x<height>.png.
//
// The skinned look needs the embedded skin; without it only the vector look is written.
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"
#include "tools/support/BrowserScan.h"
#include "tools/support/EditorRenders.h"
#include "tools/support/MouseEvents.h"
#include "tools/support/ToolSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/widgets/SkinImages.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace
{
using j294tools::openEditorForRender;

int renderEditor (PluginProcessor& processor, bool skinned, int width, bool busy, const juce::File& folder)
{
    const auto image = j294tools::renderEditorWindow (processor, skinned, width, busy);
    if (! image.isValid())
    {
        std::printf ("skipped the %s look: the skin's background is not embedded\n", skinned ? "skinned" : "vector");
        return 0;
    }
    return j294tools::writePngAndReport (image, folder.getChildFile (j294tools::editorRenderName (skinned, width, busy))) ? 0 : 1;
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

/** An editor in one look and size for a series of pictures, each named <what>_<look>_<WxH>.png. Its
    clock stands still unless the caller moves `now`. */
class EditorShots
{
public:
    EditorShots (PluginProcessor& processor, bool skinnedLook, int width, const juce::File& folderToUse)
        : editor (openEditorForRender (processor, skinnedLook, width, now)), skinned (skinnedLook),
          look (skinned ? "skinned" : "vector"), folder (folderToUse)
    {
    }

    /** False when the skinned look was asked for but the skin is not embedded. */
    bool lookAvailable() const { return editor->backgroundOk == skinned; }

    void snapshot (const juce::String& what)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
        failures += j294tools::writePngAndReport (image, folder.getChildFile (what + "_" + look + "_" + size + ".png")) ? 0 : 1;
    }

    juce::uint32 now = 100000;
    const std::unique_ptr<PluginEditor> editor;
    const bool skinned;
    const juce::String look;
    const juce::File folder;
    int failures = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (EditorShots)
};

int renderBrowser (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    auto& editor = *shots.editor;
    auto& browser = *editor.bankBrowser;
    const auto snapshot = [&shots] (const juce::String& what) { shots.snapshot (what); };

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
    return shots.failures;
}

//==============================================================================
/** The menu opened on each of its pages. The menu only opens on its first page and follows its own
    page links, so each page is shown by putting it first. */
int renderMenu (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    // One installed guide, so that the Manuals page has an enabled row among the missing ones.
    const auto guide = PluginEditor::findUserGuide ("EN_D");
    guide.getParentDirectory().createDirectory();
    guide.create();

    auto& editor = *shots.editor;
    editor.showMenu();
    shots.snapshot ("menu_main");

    const std::pair<int, const char*> laterPages[] = { { 1, "menu_manuals" }, { 2, "menu_midi" } };
    for (const auto& [page, what] : laterPages)
    {
        auto pages = editor.buildMenuPages();
        std::rotate (pages.begin(), pages.begin() + page, pages.end());
        editor.showInlineMenuPages (&editor.menuButton, { 0, editor.menuButton.getHeight() }, std::move (pages), {});
        shots.snapshot (what);
    }
    editor.inlineMenu.close();
    return shots.failures;
}

/** Drive and Mix learned from controllers 20 and 74, the way a turned controller teaches an armed control. */
void learnTwoControllers (MidiCcMap& map)
{
    for (const auto& [parameterId, controller] : { std::pair { ParameterIds::driveId, 20 }, { ParameterIds::mixId, 74 } })
    {
        map.armLearn (parameterId);
        map.handleControllerMessage (controller, 64);
    }
}

void forgetLearning (MidiCcMap& map)
{
    map.clearAll();
    map.learnActive = false;
    map.armedIndex = MidiCcMap::unmapped;
}

/** Learn mode on: two controls with controller badges, one armed and waiting. */
int renderLearnMode (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    auto& map = processor.midiMap;
    map.learnActive = true;
    if (shots.editor->midiLearnButton != nullptr)
        shots.editor->midiLearnButton->setToggleState (true, juce::dontSendNotification);
    learnTwoControllers (map);
    map.armLearn (ParameterIds::sagId);
    shots.snapshot ("learn_mode");

    forgetLearning (map);
    return shots.failures;
}

/** The mapping panel over the blurred editor, listing two learned controllers. */
int renderMidiPanel (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    learnTwoControllers (processor.midiMap);
    shots.editor->showMidiManagePanel();
    shots.snapshot ("midi_panel");
    shots.editor->closeMidiManagePanel();

    forgetLearning (processor.midiMap);
    return shots.failures;
}

/** The About window; the refresh tick is what shows and hides it. */
int renderAbout (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    auto& editor = *shots.editor;
    editor.showAbout();
    editor.refreshMeters();
    shots.snapshot ("about");
    editor.aboutWindow.openFlag = 0;
    editor.refreshMeters();
    return shots.failures;
}


/** Organising the bank: the two delete questions, the description-and-tags form, both context menus
    and the tag menu. */
int renderOrganising (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    auto& browser = *shots.editor->bankBrowser;
    browser.setBrowserVisible (true);
    browser.stopTimer();
    j294tools::runScanToHandBack (browser);
    const auto keys = presetBankRoot().getChildFile ("Keys");
    browser.showFolder (browser.findFolderIndex (keys));
    browser.presetList.selectRow (0);
    const auto preset = juce::File (browser.rowPaths[0]);

    browser.deletePreset (preset);
    shots.snapshot ("confirm_preset");
    browser.deleteFolder (keys);
    shots.snapshot ("confirm_folder");
    browser.warningPanel.setVisible (false);

    browser.editMetadataOf (preset);
    shots.snapshot ("tags_form");
    browser.closeSavePanel();

    const auto rowCentre = [&browser] (juce::ListBox& list, int row)
    { return list.getRowPosition (row, true).getCentre().toFloat(); };
    browser.showFileMenu (0, j294tools::rightClickOn (browser.presetList, rowCentre (browser.presetList, 0)));
    shots.snapshot ("menu_preset");
    const auto folderRow = browser.findFolderIndex (keys) + 2;
    browser.showCatMenu (folderRow, j294tools::rightClickOn (browser.folderList, rowCentre (browser.folderList, folderRow)));
    shots.snapshot ("menu_folder");
    browser.showTagMenu (preset, j294tools::rightClickOn (browser.presetList, rowCentre (browser.presetList, 0)));
    shots.snapshot ("menu_tags");
    shots.editor->inlineMenu.close();

    // The preset dropped on Favorites, starred; the star goes again for the next size.
    browser.handleDrop (preset.getFullPathName(), VNBankBrowser::favouritesViewRow);
    shots.snapshot ("dropped_on_favorites");
    juce::String error;
    setFavourite (preset, false, error);
    browser.reloadFavourites();
    return shots.failures;
}

/** The header's A/B icons with B heard, then with the copy icon lit; the help line tells of the switch.
    Only the skinned look has the icons. */
int renderABIcons (PluginProcessor& processor, bool skinned, int width, const juce::File& folder)
{
    if (! skinned)
        return 0;
    EditorShots shots (processor, skinned, width, folder);
    if (! shots.lookAvailable())
        return 0;

    auto& editor = *shots.editor;
    editor.switchABSlot (1);
    shots.snapshot ("ab_b_heard");
    editor.copyLitUntil = shots.now + 1000;
    shots.snapshot ("ab_copy_lit");

    // Back on A, so that every size switches the same way.
    editor.copyLitUntil = 0;
    editor.switchABSlot (0);
    return shots.failures;
}
} // namespace

int main (int argc, char** argv)
{
    return j294tools::runPictureTool (argc, argv, "editorshots", "editorshots", [] (const juce::File& folder)
    {
        PluginProcessor processor;
        processor.prepareToPlay (j294tools::editorRenderRate, j294tools::editorRenderBlock);
        j294tools::setUpBusyProcessor (processor);

        int failures = 0;
        for (auto skinned : { true, false })
            for (auto width : { 910, 1820 })
                for (auto busy : { false, true })
                    failures += renderEditor (processor, skinned, width, busy, folder);

        writeSampleBank();
        using Render = int (*) (PluginProcessor&, bool, int, const juce::File&);
        for (auto render : { Render (renderBrowser), Render (renderMenu), Render (renderLearnMode), Render (renderMidiPanel),
                             Render (renderAbout), Render (renderABIcons), Render (renderOrganising) })
            for (auto skinned : { true, false })
                for (auto width : { 910, 1820 })
                    failures += render (processor, skinned, width, folder);

        // The mapping panel must also fit the smallest window.
        for (auto skinned : { true, false })
            failures += renderMidiPanel (processor, skinned, PluginEditor::minimumWidth, folder);

        LAFs::setSkinImageSource ({});
        return failures;
    });
}
