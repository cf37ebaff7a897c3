// Descriptions and tags: toggling a tag, the tag menu with the bank's tags, the description-and-tags
// form, and the TAGS button with the editor's menu.
#include "BrowserTestSupport.h"

#include "presets/PresetRules.h"
#include "../editor/EditorTestSupport.h"

#include <optional>

using namespace browsertest;

namespace
{
// An accented spelling of "cafe". It shows that toggling treats an accent as a different tag,
// while the bank menu folds it together with the plain spelling.
const juce::String cafeAcute { juce::CharPointer_UTF8 ("caf\xc3\xa9") };

/** Lists compared as one text, so that a failure shows them. */
juce::String joined (const juce::StringArray& list)
{
    // Joined with "|" so that a failure prints the whole list as one text.
    return list.joinIntoString ("|");
}

juce::String fileBytes (const juce::File& file)
{
    return file.loadFileAsString();
}

PresetData readBack (const juce::File& file)
{
    PresetData record;
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. On failure, the record is returned empty.
    EXPECT_TRUE (readPresetFile (file, record)) << file.getFullPathName();
    return record;
}

/** The file's document without its description and tags entries: what an edit of them must keep. */
juce::String everythingButDescriptionAndTags (const juce::File& file)
{
    auto root = parsePresetXml (file);
    // A file that does not parse yields a fixed marker, so the comparison still fails with
    // readable text.
    if (root == nullptr)
        return "(unreadable)";
    // Walks backwards, so removing a child does not shift the indexes still to be visited.
    for (int i = root->getNumChildElements(); --i >= 0;)
    {
        const auto id = root->getChildElement (i)->getStringAttribute ("id");
        if (id == PresetExtraIds::note || id == PresetExtraIds::tags)
            root->removeChildElement (root->getChildElement (i), true);
    }
    // Both sides are serialised the same way, so equal text means every remaining entry, including
    // foreign ones, is unchanged.
    return root->toString (juce::XmlElement::TextFormat().singleLine());
}

/** A preset that also holds an entry the browser knows nothing of. */
juce::File writePresetWithForeignEntry (const juce::String& name, const juce::String& note, const juce::StringArray& tags)
{
    const auto file = writePreset (name, note, tags, 7.0f);
    // The written preset is parsed again, given one extra entry and written back, so edits can be
    // checked for keeping entries the browser does not handle.
    auto root = parsePresetXml (file);
    setExtraValue (*root, "someone_elses_value", "kept");
    EXPECT_TRUE (writeXmlSafely (file, *root));
    return file;
}

/** A menu page in a comparable form: "# header", "---", and "id text" with " [x]" for a tick and
    " (off)" for a disabled row. */
juce::StringArray describe (const InlineMenu::Page& page)
{
    juce::StringArray rows;
    for (const auto& item : page)
    {
        if (item.header)
            rows.add ("# " + item.text);
        else if (item.separator)
            rows.add ("---");
        else
            rows.add (juce::String (item.id) + " " + item.text + (item.ticked ? " [x]" : "") + (item.enabled ? "" : " (off)"));
    }
    return rows;
}

juce::StringArray numbered (const juce::String& stem, int count)
{
    juce::StringArray tags;
    // numbered ("t", 3) gives t1, t2, t3. With 12 or 13, it reaches the tag limit or goes one past
    // it.
    for (int i = 1; i <= count; ++i)
        tags.add (stem + juce::String (i));
    return tags;
}

/** Moves the file's modification time into the past, so that a rewrite within the same second
    still shows as a change of time. */
void agePreset (const juce::File& file, int seconds)
{
    // Pushed back by the given number of seconds from now. A rewrite moments later then gets a
    // clearly different modification time.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (seconds)));
}

/** A visible browser over the bank root with "Pad" (tags warm, dark) and "Other". */
struct TagsFixture : BrowserFixture
{
    TagsFixture()
    {
        pad = writePresetWithForeignEntry ("Pad", "Soft pad", { "warm", "dark" });
        other = writePreset ("Other", "", { "lead" });
        open();
        browser->setBrowserVisible (true);
        // The timer is stopped so no tick clears statuses or rescans while the tags tests run.
        browser->stopTimer();
    }

    juce::File pad, other;
};
} // namespace

//==============================================================================
namespace
{
struct ToggleCase
{
    const char* name;
    juce::StringArray tagsBefore;
    juce::String tag;
    std::optional<juce::StringArray> tagsAfter; // none: the file must stay byte for byte as it was
    juce::String status;
};
} // namespace

TEST (BrowserTags, ToggleAddsRemovesIgnoringCaseAndRefusesWhatTheRulesRefuse)
{
    // The expected refusal text comes from the tag rule itself, with its first letter capitalised,
    // so these cases follow the rule's wording.
    const auto tagRule = [] (const char* tag) { return capitaliseFirstLetter (validateTag (tag)); };
    const ToggleCase cases[] = {
        { "add", { "warm", "dark" }, "Bright", juce::StringArray { "warm", "dark", "Bright" }, "\"Bright\" added to \"Pad\"." },
        { "remove in another case", { "warm", "dark" }, "WARM", juce::StringArray { "dark" }, "\"WARM\" removed from \"Pad\"." },
        { "only the first of two spellings goes", { "Warm", "dark", "warm" }, "warm", juce::StringArray { "dark", "warm" },
          "\"warm\" removed from \"Pad\"." },
        { "an accent makes another tag", { "cafe" }, cafeAcute, juce::StringArray { "cafe", cafeAcute },
          "\"" + cafeAcute + "\" added to \"Pad\"." },
        { "13th tag", numbered ("t", 12), "one more", std::nullopt, "That is 13 tags; the limit is 12." },
        { "leading #", { "warm" }, "#hot", std::nullopt, tagRule ("#hot") },
        { "comma", { "warm" }, "a,b", std::nullopt, tagRule ("a,b") },
        { "too long", { "warm" }, juce::String::repeatedString ("x", 25), std::nullopt, "That tag is 1 character too long (the limit is 24)." },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        // A fresh fixture and file for each case, with the foreign entry, so each edit can be
        // checked for keeping it.
        const auto file = writePresetWithForeignEntry ("Pad", "Soft pad", c.tagsBefore);
        auto& b = f.open();
        b.setBrowserVisible (true);
        // The bytes before the toggle, compared whole when the toggle must be refused.
        const auto before = fileBytes (file);
        // What an accepted toggle must leave untouched: everything except the description and
        // tags.
        const auto kept = everythingButDescriptionAndTags (file);

        b.toggleTag (file, c.tag);

        EXPECT_EQ (b.statusText, c.status) << c.name;
        // An accepted toggle must change only the tags. A refused one must leave the file byte for
        // byte as it was.
        if (c.tagsAfter.has_value())
        {
            const auto stored = readBack (file);
            EXPECT_EQ (joined (stored.tags), joined (*c.tagsAfter)) << c.name;
            EXPECT_EQ (stored.note, "Soft pad") << c.name;
            EXPECT_EQ (everythingButDescriptionAndTags (file), kept) << c.name;
        }
        else
        {
            // Cases: 25 characters is one over the limit of 24; a 13th tag is refused, with the
            // count named.
            EXPECT_EQ (fileBytes (file), before) << c.name << ": the file changed";
        }
    }
}

TEST (BrowserTags, ToggleOnAnUnreadableOrVanishedPresetWritesNothing)
{
    TagsFixture f;
    auto& b = *f.browser;
    const auto junk = writeJunk ("Junk");
    // A junk file gets the read error, and its text is left as "not a preset".
    b.toggleTag (junk, "warm");
    EXPECT_EQ (b.statusText, "Could not read that preset.");
    EXPECT_EQ (junk.loadFileAsString(), "not a preset");

    ASSERT_TRUE (f.pad.deleteFile());
    b.toggleTag (f.pad, "warm");
    EXPECT_EQ (b.statusText, "Could not read that preset.");
    // A toggle on a deleted preset does not bring the file back.
    EXPECT_FALSE (f.pad.exists());
}

TEST (BrowserTags, EditingTheLoadedPresetKeepsSaveWorking)
{
    // One edit by tag toggle, one through the description-and-tags form. Both rewrite the loaded
    // preset.
    const std::function<void (TagsFixture&)> edits[] = {
        [] (TagsFixture& f) { f.browser->toggleTag (f.pad, "bright"); },
        [] (TagsFixture& f)
        {
            f.browser->editMetadataOf (f.pad);
            f.browser->savePanel.tagsEditor.setText ("warm, new", false);
            f.browser->savePanel.okButton.onClick();
        },
    };

    for (const auto& edit : edits)
    {
        TagsFixture f;
        auto& b = *f.browser;
        // Aged by 60 seconds so the edit's rewrite shows as a new modification time.
        agePreset (f.pad, 60);
        ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Pad"), false));

        edit (f);
        // After its own edit, the browser moves the loaded preset's recorded time to the file's
        // new time, so the plain save below is not refused as an outside change.
        EXPECT_EQ (f.processor.currentPresetMtime, f.pad.getLastModificationTime().toMilliseconds());
        EXPECT_EQ (f.processor.currentPresetName, "Pad");

        b.doSave (false);
        ASSERT_TRUE (b.savePanel.isVisible());
        b.savePanel.okButton.onClick();
        EXPECT_EQ (b.statusText, "Saved Pad");
    }
}

TEST (BrowserTags, AnEditDoesNotHideAChangeMadeElsewhereFromSave)
{
    TagsFixture f;
    auto& b = *f.browser;
    // Loaded at "60 seconds ago", then moved to "30 seconds ago" before the toggle. The file's
    // time no longer matches the one recorded at load.
    agePreset (f.pad, 60);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Pad"), false));
    const auto loadedTime = f.processor.currentPresetMtime;

    // Another instance saved over it meanwhile; adding a tag here must not make that change look
    // like one of ours.
    agePreset (f.pad, 30);
    b.toggleTag (f.pad, "bright");
    EXPECT_EQ (b.statusText, "\"bright\" added to \"Pad\".");
    // The recorded time stays at the load time. Adding a tag does not adopt the other instance's
    // change as the browser's own.
    EXPECT_EQ (f.processor.currentPresetMtime, loadedTime);

    const auto before = fileBytes (f.pad);
    b.doSave (false);
    b.savePanel.okButton.onClick();
    EXPECT_EQ (b.statusText, "Changed on disk since you loaded it (another instance, or the file manager). Reload it, or use SAVE AS.");
    // The refused save leaves the file exactly as the toggle wrote it.
    EXPECT_EQ (fileBytes (f.pad), before);
}

//==============================================================================
namespace
{
struct MenuCase
{
    const char* name;
    juce::String subject;
    bool scanned;
    juce::StringArray rows;
    juce::StringArray tagList;
};
} // namespace

TEST (BrowserTagMenu, OwnTagsTickedThenBankTagsByUseMergedByFoldedSpelling)
{
    // A tag beginning with an umlaut, sorted by its folded spelling.
    const juce::String apfel { juce::CharPointer_UTF8 ("\xc3\x84pfel") };

    // Counts over the bank: cafe 3 (cafe, the accented form, Cafe), Pad 2, Warm 2, the rest 1
    // each. Ties sort by folded spelling. The preset's own tags come first and are ticked. Bank
    // tags get ids from 100, and "New tag..." gets id 1.
    const MenuCase cases[] = {
        { "a preset with own tags", "Mine", true,
          { "# Mine - tags", "100 Cafe  (3) [x]", "101 Mine1  (1) [x]",
            // Equal counts in folded order: "apfel" before "bass" although the spelling starts with an umlaut.
            "102 Pad  (2)", "103 Warm  (2)", "104 " + apfel + "  (1)", "105 Bass  (1)", "106 Lead  (1)", "107 Zeta  (1)",
            "---", "1 New tag..." },
          { "Cafe", "Mine1", "Pad", "Warm", apfel, "Bass", "Lead", "Zeta" } },
        { "an untagged preset: the first spelling met in path order", "B/Plain", true,
          { "# Plain - tags", "100 cafe  (3)", "101 Pad  (2)", "102 Warm  (2)", "103 " + apfel + "  (1)", "104 Bass  (1)",
            "105 Lead  (1)", "106 Mine1  (1)", "107 Zeta  (1)", "---", "1 New tag..." },
          { "cafe", "Pad", "Warm", apfel, "Bass", "Lead", "Mine1", "Zeta" } },
        { "no finished scan yet", "Mine", false,
          { "# Mine - tags", "100 Cafe  (0) [x]", "101 Mine1  (0) [x]", "---", "1 New tag..." },
          { "Cafe", "Mine1" } },
        { "an unreadable file", "Junk", true,
          { "# Junk - tags", "0 (could not read that preset) (off)" },
          {} },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        writePreset ("A/One", {}, { "Warm", "Pad" });
        writePreset ("A/Two", {}, { "warm", "Bass" });
        writePreset ("B/Four", {}, { "cafe", "Zeta", apfel });
        writePreset ("B/Three", {}, { cafeAcute, "pad", "Lead" });
        writePreset ("B/Plain");
        writePreset ("Mine", {}, { "Cafe", "Mine1" });
        writeJunk ("Junk");
        auto& b = f.open();
        if (c.scanned)
            f.waitForScan();

        // Both are pre-filled with "left over". The expected results show that building the menu
        // replaces their contents instead of appending.
        InlineMenu::Page items { InlineMenu::makeItem (42, "left over") };
        juce::StringArray tagList { "left over" };
        b.buildTagMenu (presetBankRoot().getChildFile (c.subject + ProductNames::presetExtension), items, tagList);

        EXPECT_EQ (describe (items).joinIntoString ("\n"), c.rows.joinIntoString ("\n")) << c.name;
        EXPECT_EQ (joined (tagList), joined (c.tagList)) << c.name;
    }
}

TEST (BrowserTagMenu, TwelveOwnTagsFillTheMenuAndTheRestOfTheBankIsCounted)
{
    BrowserFixture f;
    const auto full = writePreset ("Full", {}, numbered ("own", 12));
    writePreset ("Else", {}, { "OWN1", "extra1", "extra2" });
    auto& b = f.open();
    f.waitForScan();

    InlineMenu::Page items;
    juce::StringArray tagList;
    b.buildTagMenu (full, items, tagList);

    EXPECT_EQ (joined (tagList), joined (numbered ("own", 12)));
    // Header, twelve own tags, separator, "New tag..." and "More tags...". No other bank tag gets
    // a row of its own.
    ASSERT_EQ (items.size(), 16u);
    // "OWN1" in "Else" folds to "own1", so that tag counts 2.
    EXPECT_EQ (items[1].text, "own1  (2)");
    for (size_t i = 1; i <= 12; ++i)
        EXPECT_TRUE (items[i].ticked && items[i].id == 99 + (int) i) << i;
    EXPECT_TRUE (items[13].separator);
    EXPECT_EQ (items[14].text, "New tag...");
    // 14 tags in the bank: own1 to own12, plus extra1 and extra2.
    EXPECT_EQ (items[15].text, "More tags... (14 in the bank)");
    EXPECT_EQ (items[15].id, 1);
    EXPECT_TRUE (items[15].enabled);
}

TEST (BrowserTagMenu, ResultsToggleTheMenusFileAndOpenTheFormForIt)
{
    TagsFixture f;
    auto& b = *f.browser;
    const juce::StringArray tagList { "warm", "fresh" };

    // The selection moved to another preset while the menu was open: the menu's own file is meant.
    b.presetList.selectRow (f.rowOf ("Other"));
    // Id 101 picks tagList[1], "fresh", and adds it to the menu's file "Pad", even though "Other"
    // is selected.
    b.handleTagMenuResult (f.pad, tagList, 101);
    EXPECT_EQ (joined (readBack (f.pad).tags), joined (juce::StringArray ({ "warm", "dark", "fresh" })));
    EXPECT_EQ (joined (readBack (f.other).tags), joined (juce::StringArray ("lead")));

    // 0, -1 and the unused 2 and 99 pick nothing. 102 is past the end of a two-entry tag list. All
    // are ignored.
    for (const auto dismissed : { 0, 2, 99, 102, -1 })
    {
        b.handleTagMenuResult (f.pad, tagList, dismissed);
        EXPECT_EQ (joined (readBack (f.pad).tags), joined (juce::StringArray ({ "warm", "dark", "fresh" }))) << dismissed;
        EXPECT_FALSE (b.savePanel.isVisible()) << dismissed;
    }

    // Id 1, "New tag...", opens the form for the menu's preset and selects its row.
    b.handleTagMenuResult (f.pad, tagList, 1);
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_EQ (b.savePanel.nameEditor.getText(), "Pad");
    EXPECT_EQ (b.presetList.getSelectedRow(), f.rowOf ("Pad"));

    // The view no longer lists it: still the menu's preset, not the selected one.
    b.closeSavePanel();
    b.rebuildView();
    b.presetList.selectRow (f.rowOf ("Other"));
    juce::String error;
    ASSERT_TRUE (toggleFavourite (f.other, error));
    b.showFavourites();
    ASSERT_EQ (namesOf (b.rowPaths), juce::StringArray ("Other"));
    // Row 0 of the favourites view is "Other", yet the form still opens for "Pad".
    b.presetList.selectRow (0);
    b.handleTagMenuResult (f.pad, tagList, 1);
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_EQ (b.savePanel.nameEditor.getText(), "Pad");

    // Gone before "New tag..." was chosen: said so, and no form for another preset.
    b.closeSavePanel();
    ASSERT_TRUE (f.pad.deleteFile());
    // Checked before opening the form: the preset was deleted, so the form stays closed.
    b.handleTagMenuResult (f.pad, tagList, 1);
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_EQ (b.statusText, "That preset moved or vanished; nothing was changed.");
}

//==============================================================================
TEST (BrowserMetadataForm, OpensFilledAndOkWritesOnlyTheDescriptionAndTags)
{
    TagsFixture f;
    auto& b = *f.browser;
    // Before the real note, this description holds two sentences of the same "Saved in ... mode."
    // pattern. The form shows only the text after them.
    writePreset ("Moded", "Saved in MID mode. Saved in L mode.  The real note", { "a", "b" });
    b.rebuildView();
    b.presetList.selectRow (f.rowOf ("Moded"));
    b.doEditMetadata();

    auto& p = b.savePanel;
    ASSERT_TRUE (p.isVisible());
    EXPECT_TRUE (b.metadataMode);
    EXPECT_TRUE (p.nameEditor.isReadOnly());
    EXPECT_EQ (p.nameEditor.getText(), "Moded");
    EXPECT_EQ (p.nameLabel.getText(), "NAME (fixed - this edits the description and tags only)");
    EXPECT_EQ (p.descriptionEditor.getText(), "The real note");
    EXPECT_EQ (p.tagsEditor.getText(), "a, b");
    EXPECT_EQ (p.tagsCounter.getText(), "2 / 12");
    // 187 is the 200-character limit minus the 13 characters of "The real note".
    EXPECT_EQ (p.descriptionCounter.getText(), "187");
    EXPECT_TRUE (p.noteText.isEmpty());

    // Now the preset with a parameter and an entry of someone else's.
    b.presetList.selectRow (f.rowOf ("Pad"));
    b.doEditMetadata();
    EXPECT_EQ (p.nameEditor.getText(), "Pad");
    EXPECT_EQ (p.descriptionEditor.getText(), "Soft pad");
    const auto kept = everythingButDescriptionAndTags (f.pad);
    const auto exactly200 = juce::String::repeatedString ("d", 200);
    // The surrounding spaces and newline are trimmed before the 200-character limit is checked.
    // That leaves exactly 200, which passes, while 201 is refused in the next test.
    p.descriptionEditor.setText ("  " + exactly200 + " \n ", false);
    // Tags are trimmed, the empty entry between the commas is dropped, and the typed order is
    // kept. "dark" goes, because the form replaces the whole tag list.
    p.tagsEditor.setText (" bright ,, warm ", false);
    p.okButton.onClick();

    EXPECT_EQ (b.statusText, "Description and tags updated for \"Pad\".");
    EXPECT_FALSE (p.isVisible());
    EXPECT_FALSE (b.metadataMode);
    const auto stored = readBack (f.pad);
    EXPECT_EQ (stored.note, exactly200);
    EXPECT_EQ (joined (stored.tags), "bright|warm");
    EXPECT_EQ (everythingButDescriptionAndTags (f.pad), kept);
    // The info text shows the new tags straight after the write.
    EXPECT_TRUE (b.infoText.contains ("bright, warm")) << b.infoText;
}

TEST (BrowserMetadataForm, RefusalsKeepTheFormOpenAndTheFileAsItWas)
{
    struct Case
    {
        const char* name;
        juce::String description, tags;
        std::function<void (TagsFixture&)> before;
        juce::String status;
    };
    const Case cases[] = {
        { "description one over", juce::String::repeatedString ("d", 201), "warm", {}, "Description is 1 character over; the strip shows 200." },
        { "thirteen tags", "ok", numbered ("t", 13).joinIntoString (","), {}, "That is 13 tags; the limit is 12." },
        { "same tag twice", "ok", "Warm, warm", {}, capitaliseFirstLetter (validateTagList ("Warm, warm")) },
        { "file gone", "ok", "warm", [] (TagsFixture& f) { f.pad.deleteFile(); },
          "\"Pad\" is gone (moved or deleted outside J294). Nothing was written." },
        { "a folder in its place", "ok", "warm",
          [] (TagsFixture& f)
          {
              f.pad.deleteFile();
              f.pad.createDirectory();
          },
          "\"Pad\" is gone (moved or deleted outside J294). Nothing was written." },
        { "no longer a preset", "ok", "warm", [] (TagsFixture& f) { f.pad.replaceWithText ("garbage"); },
          "Could not update that preset's description and tags." },
    };

    for (const auto& c : cases)
    {
        TagsFixture f;
        auto& b = *f.browser;
        b.presetList.selectRow (f.rowOf ("Pad"));
        b.doEditMetadata();
        ASSERT_TRUE (b.savePanel.isVisible()) << c.name;
        // Runs after the form opened, so the file changes between opening and OK, as it would
        // outside the browser.
        if (c.before)
            c.before (f);
        // A vanished file, or a folder in its place, counts as empty text on both sides of the
        // comparison.
        const auto before = f.pad.existsAsFile() ? fileBytes (f.pad) : juce::String();

        b.savePanel.descriptionEditor.setText (c.description, false);
        b.savePanel.tagsEditor.setText (c.tags, false);
        b.savePanel.okButton.onClick();

        EXPECT_EQ (b.statusText, c.status) << c.name;
        // After every refusal the form stays open in metadata mode, so the user can correct the
        // input.
        EXPECT_TRUE (b.savePanel.isVisible()) << c.name;
        EXPECT_TRUE (b.metadataMode) << c.name;
        EXPECT_EQ (f.pad.existsAsFile() ? fileBytes (f.pad) : juce::String(), before) << c.name;
    }
}

TEST (BrowserMetadataForm, NothingOpensWithoutAReadablePreset)
{
    TagsFixture f;
    auto& b = *f.browser;
    const auto junk = writeJunk ("Junk");
    b.rebuildView();

    // No selection: refused before any file is read.
    b.presetList.deselectAllRows();
    b.doEditMetadata();
    EXPECT_EQ (b.statusText, "Select a preset first, then EDIT DESCRIPTION AND TAGS.");
    EXPECT_FALSE (b.savePanel.isVisible());

    b.presetList.selectRow (f.rowOf ("Junk"));
    b.doEditMetadata();
    EXPECT_EQ (b.statusText, "Could not read that file.");
    EXPECT_FALSE (b.savePanel.isVisible());

    b.presetList.selectRow (f.rowOf ("Pad"));
    // Deleted after selection, so the row still points at the gone file.
    ASSERT_TRUE (f.pad.deleteFile());
    b.doEditMetadata();
    EXPECT_EQ (b.statusText, "That preset moved or vanished; nothing was changed.");
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_FALSE (b.metadataMode);
}

//==============================================================================
namespace
{
/** Moves the menu's hover to the row with that text and chooses it with Return. */
void chooseRow (InlineMenu& menu, const juce::String& text)
{
    ASSERT_TRUE (menu.isOpen());
    const auto& page = menu.getPages()[0];
    // A bound of 40 steps ends the loop when no row starts with the text. The assertion after the
    // loop then names the missing text.
    for (int guard = 0; guard < 40; ++guard)
    {
        const auto row = menu.hoveredRow();
        if (row >= 0 && page[(size_t) row].text.startsWith (text))
            break;
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    }
    ASSERT_TRUE (menu.hoveredRow() >= 0 && page[(size_t) menu.hoveredRow()].text.startsWith (text)) << text;
    menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace

TEST (BrowserTagsButton, OpensTheSelectedPresetsTagMenuUnderTheButton)
{
    J294_NEEDS_DISPLAY();
    // The editor fixture does not start from a cleared bank, so the bank is emptied here by hand.
    clearBank();
    const auto pad = writePreset ("Pad", "", { "warm" });
    writePreset ("Other", "", { "lead" });
    editortest::EditorFixture f (editortest::Look::vector);
    auto& editor = f.open();
    auto& b = *editor.bankBrowser;
    b.setBrowserVisible (true);
    b.stopTimer();
    ASSERT_TRUE (j294tools::runScanToHandBack (b));
    const auto rowOf = [&b] (const juce::String& name) { return namesOf (b.rowPaths).indexOf (name); };

    b.presetList.deselectAllRows();
    // JUCE's triggerClick is asynchronous, so the message loop must run before the refusal shows.
    // Later steps call tagsButtonClicked directly.
    b.tagsButton.triggerClick();
    dispatchFor (20);
    EXPECT_EQ (b.statusText, "Select a preset first; TAGS edits the tags of one preset.");
    EXPECT_FALSE (editor.inlineMenu.isOpen());

    b.presetList.selectRow (rowOf ("Pad"));
    b.tagsButtonClicked();
    ASSERT_TRUE (editor.inlineMenu.isOpen());
    ASSERT_EQ (editor.inlineMenu.getPages().size(), 1u);
    EXPECT_EQ (describe (editor.inlineMenu.getPages()[0]).joinIntoString ("\n"),
               juce::StringArray ({ "# Pad - tags", "100 warm  (1) [x]", "101 lead  (1)", "---", "1 New tag..." }).joinIntoString ("\n"));

    // Choosing the ticked "warm" row removes the preset's only tag.
    chooseRow (editor.inlineMenu, "warm");
    EXPECT_FALSE (editor.inlineMenu.isOpen());
    EXPECT_EQ (b.statusText, "\"warm\" removed from \"Pad\".");
    EXPECT_TRUE (readBack (pad).tags.isEmpty());

    // "New tag..." opens the form of the preset the menu was built for, whatever is selected now.
    b.tagsButtonClicked();
    b.presetList.selectRow (rowOf ("Other"));
    chooseRow (editor.inlineMenu, "New tag...");
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_EQ (b.savePanel.nameEditor.getText(), "Pad");
    EXPECT_EQ (b.presetList.getSelectedRow(), rowOf ("Pad"));
}
