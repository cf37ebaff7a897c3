// MIDI learn in the editor: arming a control by a click, the frames and badges, the forget menu, what
// the mapping dialogs do with the chosen file, and the mapping panel over the editor.
#include "EditorTestSupport.h"
#include "support/ReadableText.h"

#include "midi/MidiCcMap.h"
#include "platform/DurableFiles.h"
#include "support/AsNobody.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

#include <cerrno>
#include <sys/stat.h>

using editortest::EditorFixture;
using editortest::Look;
using editortest::centreInEditor;
using editortest::dispatchFor;
using widgettest::DesktopDriver;

namespace
{
// Converts a child's bounds into editor coordinates as floats, for pointer positions given to the
// desktop driver.
juce::Rectangle<float> boundsInEditor (PluginEditor& editor, juce::Component& c)
{
    return editor.getLocalArea (&c, c.getLocalBounds()).toFloat();
}

// Arms a parameter and sends a controller at value 64, which binds it. A fatal ASSERT here returns
// only from this helper, not from the calling test.
void learn (MidiCcMap& map, const juce::String& id, int cc)
{
    ASSERT_TRUE (map.armLearn (id));
    map.handleControllerMessage (cc, 64);
}

// Compares only red, green and blue, each within 23 steps, and ignores alpha, so blended edge
// pixels still match.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24
           && std::abs (a.getBlue() - b.getBlue()) < 24;
}

// Reads a mapping file with a fresh processor whose map is cleared first, so the list holds only
// what the file contains. A failed load is recorded but the list is still returned.
std::vector<std::pair<int, juce::String>> mappingsIn (const juce::File& file)
{
    PluginProcessor reader;
    reader.midiMap.clearAll();
    EXPECT_TRUE (reader.midiMap.loadFromFile (file)) << file.getFullPathName();
    return reader.midiMap.listMappings();
}
} // namespace

TEST (MidiLearnScreens, EveryKnobAndThePowerSwitchAreLearnable)
{
    EditorFixture f;
    auto& editor = f.open();
    juce::StringArray ids;
    for (const auto& entry : editor.learnRegistry)
        ids.add (entry.parameterId + (entry.control != nullptr && entry.control->getName() == entry.parameterId ? "" : " (wrong control)"));
    // The registry order is part of the check: eight knobs, then the power switch.
    EXPECT_EQ (ids.joinIntoString (" "), "vn_j294_depth_s vn_j294_mismatch_s vn_j294_drive_s vn_j294_sag_s vn_j294_bias_s "
                                         "vn_j294_mix_s vn_j294_input_s vn_j294_trim_s vn_j294_bypass_b");
}

TEST (MidiLearnScreens, InLearnModeAClickArmsTheKnobWithoutMovingItAndAControllerGetsABadge)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    auto& map = f.processor.midiMap;
    auto& drive = editor.knobPanel.getKnob (PluginGUI::driveKnob);
    const auto before = f.raw (ParameterIds::driveId);
    // Learn mode is switched on directly, without going through any menu.
    map.learnActive = true;

    const auto knob = boundsInEditor (editor, drive);
    {
        DesktopDriver driver (editor);
        driver.press (knob.getCentre());
        driver.dragTo (knob.getCentre().translated (0.0f, -60.0f));
        driver.release (knob.getCentre().translated (0.0f, -60.0f));
    }
    // In learn mode the press and 60-pixel drag arm the knob and leave its value exactly as it
    // was.
    EXPECT_FLOAT_EQ (f.raw (ParameterIds::driveId), before);
    EXPECT_TRUE (map.isArmed (ParameterIds::driveId));

    // Two pixels left of the knob's bounds, at its vertical centre, is where the learn frame is
    // drawn.
    const auto frameLeft = juce::Point<int> ((int) knob.getX() - 2, (int) knob.getCentreY());
    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (near (image.getPixelAt (frameLeft.x, frameLeft.y), juce::Colour (0xffffa500)));

    // A controller arriving while drive is armed binds CC 20 to it and draws the thinner mapped
    // frame.
    map.handleControllerMessage (20, 100);
    EXPECT_EQ (map.ccForParameter (ParameterIds::driveId), 20);
    image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const juce::Colour cream (0xffebe6d7);
    // The mapped frame is thinner: a pale line over the dark panel.
    EXPECT_GT (image.getPixelAt (frameLeft.x, frameLeft.y).getPerceivedBrightness(), 0.6f);
    // The badge sits on the frame's top right corner: "CC20", four characters wide.
    const auto bh = juce::jmax (11.0f, (knob.getHeight() + 4.0f) * 0.24f);
    const auto bw = 4.0f * bh * 0.62f + 4.0f;
    // The badge's right edge is the frame's right edge, 2 pixels past the knob, so its left edge
    // is bw further left.
    const auto badgeLeft = knob.getRight() + 2.0f - bw;
    EXPECT_TRUE (near (image.getPixelAt ((int) badgeLeft + 2, (int) (knob.getY() - 2.0f)), cream));
    // A point 3 pixels left of the badge and higher than its middle must not be badge-coloured,
    // which bounds the badge's width and height.
    EXPECT_FALSE (near (image.getPixelAt ((int) badgeLeft - 3, (int) (knob.getY() - 2.0f - bh * 0.4f)), cream));

    // Out of learn mode the same drag moves the knob.
    map.learnActive = false;
    {
        DesktopDriver driver (editor);
        driver.press (knob.getCentre());
        driver.dragTo (knob.getCentre().translated (0.0f, -60.0f));
        driver.release (knob.getCentre().translated (0.0f, -60.0f));
    }
    // Outside learn mode the same gesture changes the value.
    EXPECT_NE (f.raw (ParameterIds::driveId), before);
}

TEST (MidiLearnScreens, RightClickOnAMappedControlOffersToForgetItsControllers)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    auto& map = f.processor.midiMap;
    learn (map, ParameterIds::mixId, 74);
    // Learning mix a second time replaces CC 74: the forget menu lists only CC 12, and after
    // forgetting, mix has no controller and the saved file holds only sag.
    learn (map, ParameterIds::mixId, 12);
    learn (map, ParameterIds::sagId, 30);
    auto& mix = editor.knobPanel.getKnob (PluginGUI::mixKnob);
    auto& drive = editor.knobPanel.getKnob (PluginGUI::driveKnob);

    DesktopDriver driver (editor);
    // An unmapped knob has nothing to forget.
    driver.rightClick (boundsInEditor (editor, drive).getCentre());
    EXPECT_FALSE (editor.inlineMenu.isVisible());

    driver.rightClick (boundsInEditor (editor, mix).getCentre());
    ASSERT_TRUE (editor.inlineMenu.isVisible());
    ASSERT_EQ (editor.inlineMenu.getPages().size(), 1u);
    ASSERT_EQ (editor.inlineMenu.getPages()[0].size(), 1u);
    EXPECT_EQ (editor.inlineMenu.getPages()[0][0].text, "MIDI Forget (CC 12)");

    // Down highlights the single item and Return chooses it.
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (map.ccForParameter (ParameterIds::mixId), -1);
    EXPECT_EQ (map.ccForParameter (ParameterIds::sagId), 30);
    // The change is on disk at once.
    EXPECT_EQ (mappingsIn (currentMapFile()), (std::vector<std::pair<int, juce::String>> { { 30, ParameterIds::sagId } }));
}

TEST (MidiLearnScreens, SavingAddsTheExtensionAndNeverReplacesAFileWithoutAsking)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& map = f.processor.midiMap;
    learn (map, ParameterIds::driveId, 20);
    const auto folder = midiMapFolder();
    folder.createDirectory();

    // A file counts as saved only if it exists and contains the drive parameter id that was
    // learned.
    const auto savedHere = [] (const juce::File& file) { return file.existsAsFile() && file.loadFileAsString().contains ("vn_j294_drive_s"); };
    const auto questionShown = [&editor] { return editor.replaceQuestion != nullptr && editor.replaceQuestion->isVisible(); };

    // Typed without an extension, nothing there yet: written with it.
    editor.saveMidiMappingsTo (folder.getChildFile ("Live"));
    EXPECT_TRUE (savedHere (folder.getChildFile ("Live.j294midi")));
    EXPECT_FALSE (folder.getChildFile ("Live").exists());
    EXPECT_FALSE (questionShown());

    // Another extension is replaced.
    editor.saveMidiMappingsTo (folder.getChildFile ("Set.txt"));
    EXPECT_TRUE (savedHere (folder.getChildFile ("Set.j294midi")));

    // Chosen with its extension: the dialog already asked, so it is written over.
    const auto chosen = folder.getChildFile ("Chosen.j294midi");
    chosen.replaceWithText ("old");
    // A path that already ends in the mapping extension is overwritten without a question.
    editor.saveMidiMappingsTo (chosen);
    EXPECT_TRUE (savedHere (chosen));

    // Typed without the extension over an existing file, and over the default mappings: asked first.
    for (const auto* typed : { "Old", "Default" })
    {
        const auto target = folder.getChildFile (juce::String (typed) + ".j294midi");
        target.replaceWithText ("old");
        // An extensionless name whose completed file already exists, including the default
        // mappings file, raises the replace question. The question names the completed file and
        // nothing is written yet.
        editor.saveMidiMappingsTo (folder.getChildFile (typed));
        ASSERT_TRUE (questionShown()) << typed;
        EXPECT_TRUE (editor.replaceQuestion->message.contains (target.getFileName()));
        EXPECT_EQ (target.loadFileAsString(), "old");

        // Cancel closes the question and leaves the old text.
        editor.replaceQuestion->onCancel();
        EXPECT_FALSE (questionShown());
        EXPECT_EQ (target.loadFileAsString(), "old");

        // The same save run again and confirmed overwrites the file.
        editor.saveMidiMappingsTo (folder.getChildFile (typed));
        editor.replaceQuestion->onConfirm();
        EXPECT_FALSE (questionShown());
        EXPECT_TRUE (savedHere (target)) << typed;
    }

    // Escape answers no.
    folder.getChildFile ("Esc.j294midi").replaceWithText ("old");
    editor.saveMidiMappingsTo (folder.getChildFile ("Esc"));
    // Escape is consumed by the editor and counts as a refusal: the question closes and the file
    // keeps its old text.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (questionShown());
    EXPECT_EQ (folder.getChildFile ("Esc.j294midi").loadFileAsString(), "old");

    // A cancelled dialog gives an empty file: nothing happens.
    editor.saveMidiMappingsTo (juce::File());
    EXPECT_FALSE (questionShown());
}

TEST (MidiLearnScreens, LoadingAFileReplacesTheMappingsKeepsThemAndRefreshesThePanel)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& map = f.processor.midiMap;
    learn (map, ParameterIds::driveId, 20);
    // The panel is opened before loading, so the load must refresh rows that are already on
    // screen.
    editor.showMidiManagePanel();

    PluginProcessor other;
    other.midiMap.clearAll();
    learn (other.midiMap, ParameterIds::biasId, 33);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Load.j294midi");
    ASSERT_TRUE (other.midiMap.saveToFile (file));

    // Missing and unreadable files change nothing.
    editor.loadMidiMappingsFrom (file.getSiblingFile ("Missing.j294midi"));
    file.getSiblingFile ("Junk.j294midi").replaceWithText ("junk");
    editor.loadMidiMappingsFrom (file.getSiblingFile ("Junk.j294midi"));
    EXPECT_EQ (map.ccForParameter (ParameterIds::driveId), 20);

    // A good file replaces the mappings outright: drive's CC 20 is gone, bias's CC 33 is in, the
    // current map file on disk matches, and the open panel shows one row.
    editor.loadMidiMappingsFrom (file);
    const std::vector<std::pair<int, juce::String>> expected { { 33, ParameterIds::biasId } };
    EXPECT_EQ (map.listMappings(), expected);
    EXPECT_EQ (mappingsIn (currentMapFile()), expected);
    EXPECT_EQ (editor.midiPanel->getNumRows(), 1);
}

TEST (MidiLearnScreens, ThePanelFitsEveryWindowSizeAndFollowsAResize)
{
    struct Case
    {
        int width, height, helpLineTop;
        juce::Rectangle<int> panel;
    };
    // At 910 x 505 the 501 x 303 panel sits about centred, at (205, 101). With the help line at
    // 372 it moves up to y = 69, so its bottom, 69 + 303, meets the line exactly; with the line at
    // 481 its bottom at 404 already clears it, so nothing moves.
    const Case cases[] = {
        { 228, 126, 126, { 0, 0, 228, 126 } },       // a host's smallest scaled window: the whole window
        { 455, 252, 252, { 47, 0, 360, 252 } },      // the smallest window: the panel's least width, the window's height
        { 910, 505, 505, { 205, 101, 501, 303 } },   // a share of the window
        { 1820, 1010, 1010, { 460, 202, 900, 606 } }, // the panel's largest width
        { 2275, 1262, 1262, { 687, 321, 900, 620 } }, // the panel's largest
        // The help line, where the panel's failures go, stays clear: the panel ends above it.
        { 455, 252, 240, { 47, 0, 360, 240 } },
        { 910, 505, 372, { 205, 69, 501, 303 } },
        { 910, 505, 481, { 205, 101, 501, 303 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginEditor::midiPanelBoundsFor (c.width, c.height, c.helpLineTop), c.panel)
            << c.width << " x " << c.height << ", help line at " << c.helpLineTop;

    // Both looks must keep the open panel at the computed bounds, and above the help line, through
    // every resize.
    for (const auto look : { Look::skinned, Look::vector })
    {
        EditorFixture f (look);
        auto& editor = f.open();
        editor.setSize (910, 505);
        editor.showMidiManagePanel();
        for (const auto width : { 455, 910, 1820 })
        {
            editor.setSize (width, width * 505 / 910);
            EXPECT_EQ (editor.midiPanel->getBounds(), editor.midiPanelBounds()) << width;
            EXPECT_LE (editor.midiPanel->getBottom(), editor.helpLabel.getY()) << width;
        }
    }
}

TEST (MidiLearnScreens, ThePanelHidesTheEditorAndClosingRestoresExactlyWhatWasShown)
{
    EditorFixture f;
    auto& editor = f.open();
    // The inline menu is left open on purpose: the panel must close it and must not restore it
    // later.
    editor.showMenu();
    ASSERT_TRUE (editor.inlineMenu.isVisible());

    juce::Array<juce::Component*> shownBefore;
    // The open menu and its backdrop are left out of the snapshot because they are expected to
    // stay closed after the panel.
    for (auto* child : editor.getChildren())
        if (child->isVisible() && child != &editor.inlineMenu && child != &editor.inlineMenu.getBackdrop())
            shownBefore.add (child);

    editor.showMidiManagePanel();
    EXPECT_FALSE (editor.inlineMenu.isVisible());
    EXPECT_TRUE (editor.midiPanel->isVisible());
    EXPECT_TRUE (editor.aboutBackdrop.isValid());
    EXPECT_TRUE (editor.isOverlayOpen());
    // Only the host's resize corner stays above it.
    for (auto* child : editor.getChildren())
    {
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            continue;
        EXPECT_EQ (child->isVisible(), child == editor.midiPanel.get()) << typeid (*child).name();
    }

    // Escape closes it, like its Close button.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    juce::Array<juce::Component*> shownAfter;
    for (auto* child : editor.getChildren())
        if (child->isVisible())
            shownAfter.add (child);
    // Closing restores exactly the children that were visible before, in the same order, and
    // leaves no list of hidden children behind.
    EXPECT_EQ (shownAfter, shownBefore);
    EXPECT_TRUE (editor.hiddenForOverlay.isEmpty());

    // Opened again, it closes through its own button.
    editor.showMidiManagePanel();
    editor.midiPanel->onClose();
    EXPECT_FALSE (editor.midiPanel->isVisible());
    // With the panel closed, Escape is no longer consumed.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (MidiLearnScreens, LearnFramesAndBadgesStayUnderTheReplaceQuestion)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& map = f.processor.midiMap;
    learn (map, ParameterIds::driveId, 20);
    // Drive gets a mapped frame and badge, and sag stays armed, so learn mode has something to
    // draw.
    ASSERT_TRUE (map.armLearn (ParameterIds::sagId));

    const auto render = [&editor, &map] (bool learning)
    {
        map.learnActive = learning;
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    };
    // Counts the pixels that differ between two images of the same size.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    // Without the question the frames, the armed fill and the badge show.
    EXPECT_GT (differingPixels (render (false), render (true)), 0);

    midiMapFolder().createDirectory();
    midiMapFolder().getChildFile ("Old.j294midi").replaceWithText ("old");
    editor.saveMidiMappingsTo (midiMapFolder().getChildFile ("Old"));
    ASSERT_TRUE (editor.replaceQuestion->isVisible());
    EXPECT_TRUE (editor.isOverlayOpen());
    // While the replace question is open, the learn frames, fill and badge are not drawn, so learn
    // mode on and off render identically.
    EXPECT_EQ (differingPixels (render (false), render (true)), 0);
}

TEST (MidiLearnScreens, FailedMappingFilesShowWhyOnTheHelpLine)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& map = f.processor.midiMap;
    learn (map, ParameterIds::driveId, 20);
    const auto folder = juce::File (j294test::temporaryHome()).getChildFile ("mapping-failures");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // One file of junk text and one well-formed file of another kind, to tell a damaged file from
    // a foreign one.
    folder.getChildFile ("Junk.j294midi").replaceWithText ("junk");
    folder.getChildFile ("Other.j294midi").replaceWithText ("<J294><map cc=\"3\" param=\"vn_j294_bias_s\"/></J294>");
    // A named pipe gives a path that exists but cannot be read as a file.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.j294midi").getFullPathName().toRawUTF8(), 0644), 0);
    // A folder at the default file's path makes setting the default fail.
    midiMapFolder().getChildFile ("Default.j294midi").createDirectory();

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* message;
    };
    // The real sync function is kept so the full-disk case can put it back right after the save.
    const auto realSync = j294::durable_detail::syncDescriptor;
    const Case cases[] = {
        { "load a broken file", [&] { editor.loadMidiMappingsFrom (folder.getChildFile ("Junk.j294midi")); },
          "MIDI - could not load \"Junk.j294midi\": the file is damaged or not a mapping file." },
        { "load another kind of file", [&] { editor.loadMidiMappingsFrom (folder.getChildFile ("Other.j294midi")); },
          "MIDI - could not load \"Other.j294midi\": it is not a MIDI mapping file." },
        { "load a pipe", [&] { editor.loadMidiMappingsFrom (folder.getChildFile ("Pipe.j294midi")); },
          "MIDI - could not load \"Pipe.j294midi\": the file cannot be read." },
        { "load a file removed meanwhile", [&] { editor.loadMidiMappingsFrom (folder.getChildFile ("Gone.j294midi")); },
          "MIDI - could not load \"Gone.j294midi\": the file is not there." },
        { "save on a full disk",
          [&]
          {
              j294::durable_detail::syncDescriptor = [] (int) { errno = ENOSPC; return -1; };
              editor.saveMidiMappingsTo (folder.getChildFile ("Live"));
              j294::durable_detail::syncDescriptor = realSync;
          },
          "MIDI - could not save \"Live.j294midi\": the disk is full." },
        { "set as default from the menu, a folder in the way", [&] { editor.handleMenuResult (17); },
          "MIDI - could not set the default mappings: a folder of that name is in the way." },
    };

    for (const auto& c : cases)
    {
        // A message is already up, so each failure has to replace it rather than wait for it.
        editor.showMessage ("before");
        c.act();
        EXPECT_EQ (editor.helpLabel.getText(), c.message) << c.what;
        // Held like the other notifications, then the hover help is back.
        f.clock.now += PluginEditor::notificationHoldMs - 1;
        editor.updateHelpStrip();
        EXPECT_EQ (editor.helpLabel.getText(), c.message) << c.what;
        f.clock.now += 1;
        editor.updateHelpStrip();
        EXPECT_NE (editor.helpLabel.getText(), c.message) << c.what;
    }
    // After all these failures, the map still holds only drive on CC 20.
    EXPECT_EQ (map.listMappings(), (std::vector<std::pair<int, juce::String>> { { 20, ParameterIds::driveId } }));
    EXPECT_FALSE (folder.getChildFile ("Live.j294midi").exists());

    // Without write permission in the chosen folder, or in the mapping folder.
    const j294test::ScratchFolder scratch ("locked-mappings");
    const auto locked = scratch.get();
    ASSERT_TRUE (locked.isDirectory());
    ::chmod (locked.getFullPathName().toRawUTF8(), 0555);
    // The folder blocking the default path is removed and a real default file is saved, so
    // clearing it later has to delete a file from a folder that can no longer be written.
    midiMapFolder().getChildFile ("Default.j294midi").deleteFile();
    ASSERT_TRUE (map.saveToFile (defaultMapFile()));
    ::chmod (midiMapFolder().getFullPathName().toRawUTF8(), 0555);
    const auto shows = [&editor] (const juce::String& message) { return editor.helpLabel.getText() == message; };
    EXPECT_TRUE (j294test::passesAsNobody ([&]
    {
        editor.saveMidiMappingsTo (locked.getChildFile ("Live"));
        return shows ("MIDI - could not save \"Live.j294midi\": no permission to write in that folder.");
    }));
    EXPECT_TRUE (j294test::passesAsNobody ([&]
    {
        editor.handleMenuResult (18);
        return shows ("MIDI - could not clear the default mappings: no permission to write in that folder.");
    }));
    ::chmod (midiMapFolder().getFullPathName().toRawUTF8(), 0755);
    folder.deleteRecursively();
}

TEST (MidiLearnScreens, AFailureShowsOverTheMappingPanelAndGoesWithItsMessage)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto junk = juce::File (j294test::temporaryHome()).getChildFile ("Junk.j294midi");
    junk.replaceWithText ("junk");

    editor.showMidiManagePanel();
    // The open panel hides the help line.
    ASSERT_FALSE (editor.helpLabel.isVisible());
    // The panel's Load... ends here once the dialog gave the file.
    editor.loadMidiMappingsFrom (junk);
    // A failed load shows the help line over the panel so its reason can be read.
    EXPECT_TRUE (editor.helpLabel.isVisible());
    EXPECT_TRUE (editor.helpLabel.getText().startsWith ("MIDI - could not load"));

    f.clock.now += PluginEditor::notificationHoldMs;
    editor.updateHelpStrip();
    // When the hold ends, the line is hidden again because the panel is still open.
    EXPECT_FALSE (editor.helpLabel.isVisible());

    editor.closeMidiManagePanel();
    // Closing the panel brings the line back.
    EXPECT_TRUE (editor.helpLabel.isVisible());
}

TEST (MidiLearnScreens, APanelFailureIsReadWholeBelowThePanelAtEverySize)
{
    // Set As Default clicked in the panel with a folder in the way of the default file: its message
    // goes to the help line, which the panel must leave uncovered even at the smallest window.
    J294_NEEDS_DISPLAY();
    const juce::String message ("MIDI - could not set the default mappings: a folder of that name is in the way.");
    for (const auto look : { Look::skinned, Look::vector })
    {
        for (const auto width : { 455, 910, 1820 })
        {
            // A fresh editor for every look and size, so each click starts with no message up.
            EditorFixture f (look);
            auto& editor = f.open();
            editor.setSize (width, width * 505 / 910);
            defaultMapFile().deleteFile();
            // The default file's path is turned into a directory so the button's save fails.
            ASSERT_TRUE (defaultMapFile().createDirectory().wasOk());
            DesktopDriver driver (editor);
            editor.showMidiManagePanel();
            // The pause gives the panel time to lay out its buttons before one is located and
            // clicked.
            driver.pause();
            juce::Button* setAsDefault = nullptr;
            // The button is found by its caption among the panel's direct children.
            for (auto* child : editor.midiPanel->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Set As Default")
                    setAsDefault = button;
            ASSERT_NE (setAsDefault, nullptr);
            driver.click (centreInEditor (editor, *setAsDefault));
            // Queued messages are handled for 20 units before the help line is read.
            dispatchFor (20);
            const auto where = juce::String (look == Look::skinned ? "skinned " : "vector ") + juce::String (width);
            ASSERT_EQ (editor.helpLabel.getText(), message) << where;
            // An empty answer means the help line showed the whole message in a readable form at
            // this size.
            EXPECT_EQ (j294test::whyUnreadable (editor, message), "") << where;
            editor.closeMidiManagePanel();
            // Deleted recursively because the default path is still a directory.
            defaultMapFile().deleteRecursively();
        }
    }
}

TEST (MidiLearnScreens, InLearnModeARightClickOnAnUnmappedControlReachesItAsOutsideLearnMode)
{
    J294_NEEDS_DISPLAY();
    // Sees what reaches a control, as any listener of it would.
    struct Listener : juce::MouseListener
    {
        // Counts only presses and releases made with the right button.
        void mouseDown (const juce::MouseEvent& e) override { rightPresses += e.mods.isRightButtonDown() ? 1 : 0; }
        void mouseUp (const juce::MouseEvent& e) override { rightReleases += e.mods.isRightButtonDown() ? 1 : 0; }
        int rightPresses = 0, rightReleases = 0;
    };

    // A right click on an unmapped control must reach the control the same way whether or not
    // learn mode is on.
    for (const auto learning : { false, true })
    {
        SCOPED_TRACE (learning ? "learn mode" : "outside learn mode");
        EditorFixture f;
        auto& editor = f.open();
        auto& map = f.processor.midiMap;
        map.learnActive = learning;
        editortest::GestureCounter gestures;
        f.parameter (ParameterIds::driveId).addListener (&gestures);
        f.parameter (ParameterIds::bypassId).addListener (&gestures);
        auto& drive = editor.knobPanel.getKnob (PluginGUI::driveKnob);
        auto& power = editor.knobPanel.getPowerButton();
        const auto driveBefore = f.raw (ParameterIds::driveId);
        const auto bypassBefore = f.raw (ParameterIds::bypassId);

        for (auto* control : { static_cast<juce::Component*> (&drive), static_cast<juce::Component*> (&power) })
        {
            Listener listener;
            // The listener is added before the click and removed right after, so each control's
            // counts cover only its own click.
            control->addMouseListener (&listener, false);
            {
                DesktopDriver driver (editor);
                driver.rightClick (boundsInEditor (editor, *control).getCentre());
            }
            control->removeMouseListener (&listener);
            // Each control receives exactly one right press and one right release.
            EXPECT_EQ (listener.rightPresses, 1) << control->getName();
            EXPECT_EQ (listener.rightReleases, 1) << control->getName();
        }

        // Only a mapped control offers to forget; a right click arms nothing, moves nothing, toggles
        // nothing and opens no host gesture.
        EXPECT_FALSE (editor.inlineMenu.isVisible());
        // No parameter was armed by either right click.
        EXPECT_EQ (map.armedIndex.load(), MidiCcMap::unmapped);
        EXPECT_EQ (f.raw (ParameterIds::driveId), driveBefore);
        EXPECT_EQ (f.raw (ParameterIds::bypassId), bypassBefore);
        // No host gesture began on either parameter.
        EXPECT_TRUE (gestures.perParameter.empty());
        f.parameter (ParameterIds::driveId).removeListener (&gestures);
        f.parameter (ParameterIds::bypassId).removeListener (&gestures);
    }
}
