// The save panel, SAVE and SAVE AS through the browser on a real bank, and the startup Default.
#include "BrowserTestSupport.h"

#include "../editor/EditorTestSupport.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "processor/GlobalSettings.h"
#include "support/ReadableText.h"
#include "ui/widgets/Palette.h"

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;

namespace
{
const juce::String emDash { juce::CharPointer_UTF8 ("\xe2\x80\x94") };

/** Every file and folder of the bank, hidden ones included, with its bytes. */
std::map<juce::String, std::string> bankBytes()
{
    return treeBytes (presetBankRoot());
}

/** A visible browser with "Keep" loaded from the bank root and "Other" beside it. */
struct SavingFixture : BrowserFixture
{
    SavingFixture()
    {
        keep = writePreset ("Keep", "Kept note", { "old" }, 3.0f);
        writePreset ("Other");
        open();
        browser->setBrowserVisible (true);
        browser->stopTimer();
        EXPECT_TRUE (browser->loadPresetRow (rowOf ("Keep"), false));
        // The sound to be saved.
        processor.apvts.getParameter (ParameterIds::driveId)->setValueNotifyingHost (
            processor.apvts.getParameter (ParameterIds::driveId)->convertTo0to1 (9.0f));
    }

    /** Opens the panel, types into it and presses OK. */
    void save (bool saveAs, const juce::String& name = {}, const juce::String& description = {}, const juce::String& tags = {})
    {
        auto& b = *browser;
        b.doSave (saveAs);
        if (! b.savePanel.isVisible())
            return;
        if (saveAs)
            b.savePanel.nameEditor.setText (name, false);
        if (description.isNotEmpty())
            b.savePanel.descriptionEditor.setText (description, false);
        if (tags.isNotEmpty())
            b.savePanel.tagsEditor.setText (tags, false);
        b.savePanel.okButton.onClick();
    }

    juce::File keep;
};

struct SaveCase
{
    const char* name;
    bool saveAs;
    const char* typed;
    std::function<void (SavingFixture&)> before;
    juce::String status;
};
} // namespace

TEST (BrowserSaving, RefusalsExplainThemselvesAndChangeNoByte)
{
    const auto nameRule = [] (const char* name) { return capitaliseFirstLetter (validatePresetName (name)); };
    const SaveCase cases[] = {
        { "existing name", true, "Other", {}, "\"Other\" is taken here. Pick another name, or rename the other one first." },
        { "the loaded preset", true, "Keep", {}, "That IS the loaded preset. Use SAVE." },
        { "blank name", true, "   ", {}, "The name is empty." },
        { "name the rules refuse", true, "Bad/Name", {}, nameRule ("Bad/Name") },
        { "folder in the way", true, "Blocked",
          [] (SavingFixture&) { presetBankRoot().getChildFile ("Blocked" + ProductNames::presetExtension).createDirectory(); },
          "\"Blocked.J294Preset\" is a folder on disk, not a preset. Move it or remove it, then try again." },
        { "save as from favourites", true, "Anything", [] (SavingFixture& f) { f.browser->showFavourites(); },
          "Pick a folder on the left to save into; Favorites is a view, not a folder. SAVE (overwrite the loaded preset) still works from here." },
        { "changed on disk", false, "",
          [] (SavingFixture& f) { f.keep.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)); },
          "Changed on disk since you loaded it (another instance, or the file manager). Reload it, or use SAVE AS." },
        { "renamed in letter case on disk", false, "",
          [] (SavingFixture& f) { f.keep.moveFileTo (f.keep.getSiblingFile ("KEEP" + ProductNames::presetExtension)); },
          "The loaded preset's file is gone (moved or deleted outside J294). Use SAVE AS." },
        { "loaded preset gone", false, "", [] (SavingFixture& f) { f.keep.deleteFile(); },
          "The loaded preset's file is gone (moved or deleted outside J294). Use SAVE AS." },
        { "nothing loaded", false, "", [] (SavingFixture& f) { f.processor.setCurrentPresetRecord ({}, {}); },
          "Nothing loaded to overwrite. Use SAVE AS (or load a preset first)." },
        { "description too long", true, "Wordy", {}, "Description is 1 character over; the strip shows 200." },
    };

    for (const auto& c : cases)
    {
        SavingFixture f;
        auto& b = *f.browser;
        if (c.before)
            c.before (f);
        const auto bytes = bankBytes();
        const auto loadedBefore = f.processor.getCurrentPresetFile();
        const auto timeBefore = f.processor.currentPresetMtime;

        const juce::String description = juce::String (c.name) == "description too long" ? juce::String::repeatedString ("d", 201) : juce::String();
        f.save (c.saveAs, juce::CharPointer_UTF8 (c.typed), description);

        EXPECT_EQ (b.statusText, c.status) << c.name;
        EXPECT_TRUE (bankBytes() == bytes) << c.name << ": the bank changed";
        EXPECT_EQ (f.processor.getCurrentPresetFile(), loadedBefore) << c.name;
        EXPECT_EQ (f.processor.currentPresetMtime, timeBefore) << c.name;
        EXPECT_EQ (b.loadedName, "Keep") << c.name;
    }
}

TEST (BrowserSaving, SaveAsWritesANewPresetThatLoadsBackTheSameSound)
{
    SavingFixture f;
    auto& b = *f.browser;
    juce::StringArray loaded;
    b.onPresetLoaded = [&] (const juce::String& name) { loaded.add (name); };

    f.save (true, "  Fresh  ", "  A new one\nwith two lines  ", "warm, Warm2");
    EXPECT_EQ (b.statusText, "Saved Fresh");
    const auto fresh = presetBankRoot().getChildFile ("Fresh" + ProductNames::presetExtension);
    EXPECT_EQ (f.processor.getCurrentPresetFile(), fresh);
    EXPECT_EQ (b.loadedName, "Fresh");
    EXPECT_EQ (loaded, juce::StringArray ("Fresh"));
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], fresh.getFullPathName());

    PresetData stored;
    ASSERT_TRUE (readPresetFile (fresh, stored));
    EXPECT_EQ (stored.note, "A new one\nwith two lines");
    EXPECT_EQ (stored.tags, juce::StringArray ({ "warm", "Warm2" }));

    // Another sound, then the saved preset loaded back.
    f.processor.apvts.getParameter (ParameterIds::driveId)->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Fresh"), false));
    EXPECT_FLOAT_EQ (f.drive(), 9.0f);

    // A name differing from another only in letter case is another file on this system.
    f.save (true, "other");
    EXPECT_EQ (b.statusText, "Saved other");

    // No temporary file is left behind.
    auto names = namesOf (b.rowPaths);
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Fresh,Keep,Other,other");
    for (const auto& entry : j294test::treeEntries (presetBankRoot(), false))
        if (entry.path.startsWithChar ('.'))
            ADD_FAILURE() << "left behind: " << entry.path;
}

TEST (BrowserSaving, SaveRewritesTheLoadedPresetAndTheRecordFollows)
{
    SavingFixture f;
    auto& b = *f.browser;
    b.doSave (false);
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_TRUE (b.savePanel.nameEditor.isReadOnly());
    EXPECT_EQ (b.savePanel.nameEditor.getText(), "Keep");
    EXPECT_EQ (b.savePanel.descriptionEditor.getText(), "Kept note");
    EXPECT_EQ (b.savePanel.tagsEditor.getText(), "old");
    EXPECT_EQ (b.savePanel.nameLabel.getText(), "NAME (fixed - a different name is SAVE AS or RENAME)");
    b.savePanel.okButton.onClick();

    EXPECT_EQ (b.statusText, "Saved Keep");
    PresetData stored;
    ASSERT_TRUE (readPresetFile (f.keep, stored));
    EXPECT_FLOAT_EQ (stored.params[ParameterIds::driveId], 9.0f);
    EXPECT_EQ (stored.note, "Kept note");
    EXPECT_EQ (f.processor.currentPresetMtime, f.keep.getLastModificationTime().toMilliseconds());

    // A second SAVE right after is not taken for a change on disk.
    f.save (false);
    EXPECT_EQ (b.statusText, "Saved Keep");
}

TEST (BrowserSaving, SaveUnderANameWithoutItsModeSuffixRenamesTheFileAndItsStar)
{
    SavingFixture f;
    auto& b = *f.browser;
    const auto suffixed = writePreset ("Warm" + modeSeparator + "MID");
    juce::String error;
    ASSERT_TRUE (toggleFavourite (suffixed, error));
    b.rebuildView();
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Warm" + modeSeparator + "MID"), false));

    f.save (false);
    const auto renamed = presetBankRoot().getChildFile ("Warm" + ProductNames::presetExtension);
    EXPECT_EQ (b.statusText, "Saved Warm");
    EXPECT_FALSE (suffixed.exists());
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (f.processor.getCurrentPresetFile(), renamed);
    EXPECT_TRUE (isFavourite (renamed));
    EXPECT_TRUE (b.isGone (suffixed));

    // With the plain name taken, the plan refuses before anything is written.
    const auto again = writePreset ("Cold" + modeSeparator + "SIDE");
    writePreset ("Cold");
    b.rebuildView();
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Cold" + modeSeparator + "SIDE"), false));
    const auto bytes = bankBytes();
    f.save (false);
    EXPECT_EQ (b.statusText, "Renaming to \"Cold\" would overwrite an existing preset. Rename or delete it first.");
    EXPECT_TRUE (bankBytes() == bytes);
    EXPECT_EQ (f.processor.getCurrentPresetFile(), again);
}

TEST (BrowserSaving, SaveAsNeverReplacesAFileThatAppearedMeanwhile)
{
    SavingFixture f;
    const auto late = presetBankRoot().getChildFile ("Late" + ProductNames::presetExtension);
    PresetData record;
    record.name = "Late";
    record.params[ParameterIds::driveId] = 1.0f;
    late.replaceWithText ("made by someone else");

    // What the browser's last step does once the plan was made before the file appeared.
    EXPECT_EQ (writeNewPresetFile (late, record), NewPresetWrite::taken);
    EXPECT_EQ (late.loadFileAsString(), "made by someone else");
    EXPECT_EQ (writeNewPresetFile (presetBankRoot().getChildFile ("Early" + ProductNames::presetExtension), record),
               NewPresetWrite::written);
}

TEST (BrowserSaving, SaveOfTheDefaultKeepsItsWindowSize)
{
    BrowserFixture f;
    writePreset ("Default", "Mine");
    ASSERT_TRUE (storeDefaultWindowWidth (1200));
    writePreset ("Default 2");
    auto& b = f.open();
    b.setBrowserVisible (true);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Default"), false));
    b.doSave (false);
    b.savePanel.okButton.onClick();
    EXPECT_EQ (b.statusText, "Saved Default");
    EXPECT_EQ (readDefaultWindowWidth(), 1200);

    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Default 2"), false));
    b.doSave (false);
    b.savePanel.okButton.onClick();
    EXPECT_EQ (b.statusText, "Saved Default 2 - your startup Default is kept unchanged");

    // A new preset of such a name never touched the Default either, so nothing is said about it.
    b.showFolder (0);
    b.doSave (true);
    b.savePanel.nameEditor.setText ("Default 3", false);
    b.savePanel.okButton.onClick();
    EXPECT_EQ (b.statusText, "Saved Default 3");
}

//==============================================================================
TEST (BrowserSaving, SaveAsIntoAFolderJ294MayNotReadTellsWhyTheWriteIsUnconfirmed)
{
    // A drop folder (0333, the unprivileged user's own) takes the new file, but cannot be opened for
    // its sync: the disk was never asked, and the status must not say it failed to confirm.
    SavingFixture f;
    const auto drop = presetBankRoot().getChildFile ("Drop");
    ASSERT_TRUE (drop.createDirectory().wasOk());
    ASSERT_EQ (::chown (drop.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    ASSERT_EQ (::chmod (drop.getFullPathName().toRawUTF8(), 0333), 0);
    const HomeOpenToOthers openHome;
    f.browser->rebuildView();
    const auto index = f.browser->findFolderIndex (drop);
    ASSERT_GE (index, 0);

    EXPECT_TRUE (j294test::passesAsNobody ([&]
    {
        f.browser->showFolder (index);
        f.save (true, "Fresh");
        const auto said = f.browser->statusText;
        if (said != "Saved Fresh. " + unsyncedFolderNote)
            std::fprintf (stderr, "said: %s\n", said.toRawUTF8());
        return said == "Saved Fresh. " + unsyncedFolderNote;
    }));
    ASSERT_EQ (::chmod (drop.getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_TRUE (drop.getChildFile ("Fresh" + ProductNames::presetExtension).existsAsFile());
}

TEST (BrowserSavePanel, LayoutAtBothScales)
{
    BrowserFixture f;
    auto& b = f.open();
    for (const auto k : { 1, 2 })
    {
        b.setSize (720 * k, 440 * k);
        auto& p = b.savePanel;
        EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (120 * k, 55 * k, 480 * k, 330 * k));
        const auto r = [k] (int x, int y, int w, int h) { return juce::Rectangle<int> (x * k, y * k, w * k, h * k); };
        EXPECT_EQ (p.nameLabel.getBounds(), r (12, 10, 456, 14));
        EXPECT_EQ (p.nameEditor.getBounds(), r (12, 24, 430, 22));
        EXPECT_EQ (p.lockArea, r (442, 24, 26, 22));
        EXPECT_EQ (p.descriptionCounter.getBounds(), r (412, 52, 56, 14));
        EXPECT_EQ (p.descriptionEditor.getBounds(), r (12, 66, 456, 52));
        EXPECT_EQ (p.tagsCounter.getBounds(), r (412, 124, 56, 14));
        EXPECT_EQ (p.tagsEditor.getBounds(), r (12, 138, 456, 22));
        EXPECT_EQ (p.cancelButton.getBounds(), r (378, 296, 90, 24));
        EXPECT_EQ (p.okButton.getBounds(), r (280, 296, 90, 24));
        EXPECT_EQ (p.hintArea(), r (12, 164, 456, 112));
    }
}

TEST (BrowserSavePanel, ARefusedOkIsReadWholeInsideThePanelUntilAFieldChanges)
{
    // The panel covers the info strip, where every status goes: in the editor, at both sizes and in
    // both looks, the refusal must be readable in the panel itself, typed and pressed as a person does.
    J294_NEEDS_DISPLAY();
    const auto nameRule = [] (const char* name) { return capitaliseFirstLetter (validatePresetName (name)); };
    struct Case
    {
        const char* what;
        const char* typed;
        juce::String message;
    };
    const Case cases[] = {
        { "a taken name", "Default", "\"Default\" is taken here. Pick another name, or rename the other one first." },
        { "a name the rules refuse", "Bad/Name", nameRule ("Bad/Name") },
    };

    for (const auto look : { editortest::Look::skinned, editortest::Look::vector })
    {
        for (const auto width : { 910, 1820 })
        {
            editortest::EditorFixture f (look);
            auto& editor = f.open();
            editor.setSize (width, width * 505 / 910);
            widgettest::DesktopDriver window (editor);
            auto& b = *editor.bankBrowser;
            b.setBrowserVisible (true);
            b.stopTimer();
            auto* peer = editor.getPeer();
            ASSERT_NE (peer, nullptr);
            const auto where = juce::String (look == editortest::Look::skinned ? "skinned " : "vector ") + juce::String (width);

            for (const auto& c : cases)
            {
                b.focusFolderColumn();
                ASSERT_TRUE (peer->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
                ASSERT_TRUE (b.savePanel.isVisible()) << where;
                for (const auto ch : juce::String (c.typed))
                    peer->handleKeyPress (juce::KeyPress (ch, {}, ch));
                dispatchFor (20);
                ASSERT_EQ (b.savePanel.nameEditor.getText(), c.typed) << where;
                const auto ok = editortest::centreInEditor (editor, b.savePanel.okButton);
                window.pause();
                window.click (ok);
                dispatchFor (20);

                // Refused: the panel stays with what was typed, the strip keeps the status as well.
                ASSERT_TRUE (b.savePanel.isVisible()) << where << ", " << c.what;
                EXPECT_EQ (b.savePanel.nameEditor.getText(), c.typed) << where << ", " << c.what;
                EXPECT_EQ (b.statusText, c.message) << where << ", " << c.what;
                EXPECT_EQ (j294test::whyUnreadable (editor, c.message), "") << where << ", " << c.what;

                // Pressed again, it is told again; a change of a field takes it away.
                window.pause();
                window.click (ok);
                dispatchFor (20);
                EXPECT_EQ (j294test::whyUnreadable (editor, c.message), "") << where << ", " << c.what << ", OK again";
                peer->handleKeyPress (juce::KeyPress ('x', {}, 'x'));
                dispatchFor (20);
                EXPECT_NE (j294test::whyUnreadable (editor, c.message), "") << where << ", " << c.what << ", edited";
                EXPECT_TRUE (b.savePanel.isVisible());
                ASSERT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
                EXPECT_FALSE (b.savePanel.isVisible());
            }

            // A folder operation keeps its own note line beside the refusal.
            b.showFolder (0);
            b.doNewFolder();
            ASSERT_TRUE (b.savePanel.isVisible());
            ASSERT_TRUE (b.savePanel.noteText.isNotEmpty());
            b.savePanel.nameEditor.setText ("Bad/Name", false);
            window.pause();
            window.click (editortest::centreInEditor (editor, b.savePanel.okButton));
            dispatchFor (20);
            EXPECT_EQ (j294test::whyUnreadable (editor, nameRule ("Bad/Name")), "") << where << ", new folder";
            const auto s = (float) b.savePanel.getWidth() / 480.0f;
            EXPECT_LE ((float) b.savePanel.refusal.getBottom(), (float) b.savePanel.getHeight() - 52.0f * s) << where << ", the note line";
            EXPECT_TRUE (b.savePanel.noteText.isNotEmpty());
            b.closeSavePanel();
        }
    }
}

TEST (BrowserSavePanel, CountersWarnPastTheLimits)
{
    BrowserFixture f;
    auto& p = f.open().savePanel;
    const auto& palette = Palette::get();
    struct Case
    {
        juce::String description, tags, descriptionShown, tagsShown;
        bool descriptionOver, tagsOver;
    };
    juce::StringArray thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.add ("t" + juce::String (i));
    const Case cases[] = {
        { "  " + juce::String::repeatedString ("d", 200) + "\n ", thirteen.joinIntoString (",").fromLastOccurrenceOf ("t0,", false, false), "0", "12 / 12", false, false },
        { juce::String::repeatedString ("d", 201), thirteen.joinIntoString (","), "-1", "13 / 12", true, true },
        { "two\nlines", " , ,, ", "191", "0 / 12", false, false },
    };
    for (const auto& c : cases)
    {
        p.descriptionEditor.setText (c.description, false);
        p.tagsEditor.setText (c.tags, false);
        p.updateDescriptionCounter();
        p.updateTagsCounter();
        EXPECT_EQ (p.descriptionCounter.getText(), c.descriptionShown);
        EXPECT_EQ (p.tagsCounter.getText(), c.tagsShown);
        EXPECT_EQ (p.descriptionCounter.findColour (juce::Label::textColourId), c.descriptionOver ? palette.accent : palette.textMuted);
        EXPECT_EQ (p.tagsCounter.findColour (juce::Label::textColourId), c.tagsOver ? palette.accent : palette.textMuted);
    }
}

TEST (BrowserSavePanel, HintsFollowTheFieldUnderTheMouseWhileHelpIsOn)
{
    BrowserFixture f;
    auto& b = f.open();
    b.doSave (true);
    const auto at = [&] (const juce::Component& field) { return b.savePanel.getPosition() + field.getBounds().getCentre(); };

    tooltipsOnSetting = true;
    f.mouse = at (b.savePanel.nameEditor);
    b.updateSavePanelHint();
    EXPECT_EQ (b.savePanel.hintText, "The name of the new preset. It is also its file name.");
    f.mouse = at (b.savePanel.tagsEditor);
    b.updateSavePanelHint();
    EXPECT_TRUE (b.savePanel.hintText.startsWith ("Comma separated, up to 12 of them and 24 characters each."));

    tooltipsOnSetting = false;
    b.updateSavePanelHint();
    EXPECT_TRUE (b.savePanel.hintText.isEmpty());
}

TEST (BrowserSavePanel, LoadingAnotherPresetAbandonsTheForm)
{
    SavingFixture f;
    auto& b = *f.browser;
    b.doSave (true);
    ASSERT_TRUE (b.isPanelOpen());
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Other"), false));
    EXPECT_FALSE (b.isPanelOpen());
    EXPECT_FALSE (presetBankRoot().getChildFile (ProductNames::presetExtension).exists());
}

//==============================================================================
namespace
{
enum class DefaultBefore
{
    missing,
    readable,
    blankNote,
    unreadable,
    widthOnly
};

struct DefaultCase
{
    const char* name;
    DefaultBefore before;
    bool written;
    juce::String note;
    juce::StringArray tags;
    int width;
};
} // namespace

TEST (BrowserStartupDefault, KeepsWhatTheExistingDefaultHoldsAndNeverOverwritesAnUnreadableOne)
{
    const juce::String normalNote { "Loaded on every new instance of J294." };
    const DefaultCase cases[] = {
        { "missing", DefaultBefore::missing, true, normalNote, {}, 0 },
        { "readable", DefaultBefore::readable, true, "  My start  ", { "home", "base" }, 1300 },
        { "blank note", DefaultBefore::blankNote, true, normalNote, {}, 0 },
        { "unreadable", DefaultBefore::unreadable, false, {}, {}, 0 },
        { "width only", DefaultBefore::widthOnly, true, normalNote, {}, 1500 },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        const auto file = defaultPresetFile();
        switch (c.before)
        {
            case DefaultBefore::missing: break;
            case DefaultBefore::readable:
                writePreset ("Default", "  My start  ", { "home", "base" });
                storeDefaultWindowWidth (1300);
                break;
            case DefaultBefore::blankNote: writePreset ("Default", "   "); break;
            case DefaultBefore::unreadable: file.replaceWithText ("<J294 broken"); break;
            case DefaultBefore::widthOnly: storeDefaultWindowWidth (1500); break;
        }
        const auto bytes = bankBytes();

        auto& b = f.open();
        b.setBrowserVisible (true);
        b.showFavourites();
        f.processor.apvts.getParameter (ParameterIds::driveId)->setValueNotifyingHost (
            f.processor.apvts.getParameter (ParameterIds::driveId)->convertTo0to1 (5.0f));
        b.saveStartupDefault();

        PresetData stored;
        if (! c.written)
        {
            EXPECT_TRUE (bankBytes() == bytes) << c.name;
            EXPECT_TRUE (b.statusText.startsWith ("Could not read the startup default")) << c.name;
            continue;
        }
        EXPECT_EQ (b.statusText, "Saved as the startup default (in the bank root); every new insert of J294 starts here. "
                                 "Save over it again to change it.") << c.name;
        ASSERT_TRUE (readPresetFile (file, stored)) << c.name;
        EXPECT_EQ (stored.note, c.note) << c.name;
        EXPECT_EQ (stored.tags, c.tags) << c.name;
        EXPECT_FLOAT_EQ (stored.params[ParameterIds::driveId], 5.0f) << c.name;
        EXPECT_EQ (readDefaultWindowWidth(), c.width) << c.name;
        EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Folder) << c.name;
        EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], file.getFullPathName()) << c.name;
    }
}

TEST (BrowserStartupDefault, ALoadedDefaultCanBeSavedRightAfter)
{
    BrowserFixture f;
    writePreset ("Default", "Mine");
    // Loaded with an old time, so that the rewrite's new time would read as a change on disk.
    defaultPresetFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    auto& b = f.open();
    b.setBrowserVisible (true);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Default"), false));
    b.saveStartupDefault();
    b.doSave (false);
    b.savePanel.okButton.onClick();
    EXPECT_EQ (b.statusText, "Saved Default");
}

TEST (BrowserStartupDefault, SavingOverAWidthOnlyDefaultDropsItsNote)
{
    BrowserFixture f;
    ASSERT_TRUE (storeDefaultWindowWidth (1500));
    auto& b = f.open();
    b.setBrowserVisible (true);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Default"), false));
    b.doSave (false);
    EXPECT_EQ (b.savePanel.descriptionEditor.getText(), "Loaded on every new instance of J294.");
    b.savePanel.okButton.onClick();
    PresetData stored;
    ASSERT_TRUE (readPresetFile (defaultPresetFile(), stored));
    EXPECT_EQ (stored.note, "Loaded on every new instance of J294.");
    EXPECT_FALSE (stored.params.empty());
    EXPECT_EQ (readDefaultWindowWidth(), 1500);
}

TEST (BrowserSaving, TwoInstancesOnOneBankNeverOverwriteEachOtherSilently)
{
    // Two instances in one session, both with "Pad" loaded; the second saves, and within the same
    // second the first presses SAVE.
    BrowserFixture first, second;
    writePreset ("Pad", "as loaded");
    for (auto* f : { &first, &second })
    {
        auto& b = f->open();
        b.setBrowserVisible (true);
        b.stopTimer();
        ASSERT_TRUE (b.loadPresetRow (f->rowOf ("Pad"), false));
    }

    const auto pad = presetBankRoot().getChildFile ("Pad" + ProductNames::presetExtension);
    second.browser->doSave (false);
    second.browser->savePanel.descriptionEditor.setText ("saved by the second", false);
    second.browser->savePanel.okButton.onClick();
    ASSERT_EQ (second.browser->statusText, "Saved Pad");
    const auto secondsSave = pad.loadFileAsString();

    first.browser->doSave (false);
    if (first.browser->savePanel.isVisible())
        first.browser->savePanel.okButton.onClick();
    EXPECT_EQ (first.browser->statusText,
               "Changed on disk since you loaded it (another instance, or the file manager). Reload it, or use SAVE AS.");
    EXPECT_EQ (pad.loadFileAsString(), secondsSave) << "the second instance's save was overwritten";

    // The second instance saves again over its own save: that is no change made by someone else.
    second.browser->doSave (false);
    second.browser->savePanel.okButton.onClick();
    EXPECT_EQ (second.browser->statusText, "Saved Pad");
}
