// The MENU button's pages and every action: what each changes in the settings file, the Default
// preset and the mapping files, what it hands to the desktop, and the guide lookup.
#include "EditorTestSupport.h"

#include "midi/MidiCcMap.h"
#include "platform/DesktopLauncher.h"
#include "platform/UserFolders.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "processor/GlobalSettings.h"

#include <cstdlib>
#include <string>

using editortest::EditorFixture;
using editortest::Look;

namespace
{
/** Records what the editor hands to the desktop instead of starting anything. */
struct Opened
{
    // The recorder reports every open as successful, so the editor takes the target as handed to
    // the desktop; attaching again after a test swaps in the real opener puts recording back.
    void attach (PluginEditor& editor)
    {
        editor.openExternally = [this] (const juce::String& target)
        {
            targets.add (target);
            return true;
        };
    }
    // Targets are kept in call order, so the tests can compare whole sequences such as guide path
    // then web address.
    juce::StringArray targets;
};

// Walks the pages in order and returns the first row with the id, skipping separators and headers
// because they carry id 0; callers dereference the result directly, so the id must be on some
// page.
const InlineMenu::Item* findItem (const std::vector<InlineMenu::Page>& pages, int id)
{
    for (const auto& page : pages)
        for (const auto& item : page)
            if (item.id == id && ! item.separator && ! item.header)
                return &item;
    return nullptr;
}

/** Writes an empty guide file where the user's data folder keeps it. */
juce::File installGuide (const juce::String& suffix)
{
    // Asks the editor itself for the path, so the test and the editor agree on where a guide
    // lives; an empty file is enough because existence is what the rows and actions check.
    const auto file = PluginEditor::findUserGuide (suffix);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ({});
    return file;
}

/** Sets an environment variable for one scope. */
struct ScopedEnvironment
{
    // Remembers the old value only if the variable was set, so the destructor either puts it back
    // or unsets it; name is kept as a pointer, so it must outlive the object, as a string literal
    // does.
    ScopedEnvironment (const char* nameToUse, const juce::String& value) : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }
    const char* name;
    std::optional<juce::String> previous;
};
} // namespace

// Page 0 links to the other pages with ids -101 and -102, and each sub-page starts with a -100
// Back row followed by a header.
TEST (EditorMenu, PagesHoldTheirRowsInOrderWithLinksHeadersAndSeparators)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto pages = editor.buildMenuPages();
    ASSERT_EQ (pages.size(), 3u);

    // (id, text) per row; a separator is (0, "-"), a header (0, its text).
    const auto describe = [] (const InlineMenu::Page& page)
    {
        juce::StringArray rows;
        for (const auto& item : page)
            rows.add (item.separator ? "0 -" : juce::String (item.id) + " " + item.text + (item.header ? " [h]" : ""));
        return rows.joinIntoString (" | ");
    };
    // The Back row's text is built from explicit UTF-8 bytes, then two spaces and Back, so the
    // comparison is exact.
    const auto back = juce::String::fromUTF8 ("\xe2\x80\xb9") + "  Back";
    EXPECT_EQ (describe (pages[0]), "1 About | -101 Manuals | -102 MIDI | 0 - | 13 Tooltip is OFF | 10 Open Preset Folder | 12 Set Default Size");
    EXPECT_EQ (describe (pages[1]), "-100 " + back + " | 0 Manuals [h] | 9 Quick Guides | 0 - | 6 EN - Dark | 3 EN - Print"
                                    " | 7 DE - Dark | 4 DE - Print | 8 JA - Dark | 5 JA - Print");
    EXPECT_EQ (describe (pages[2]), "-100 " + back + " | 0 MIDI [h] | 14 Load MIDI Mappings... | 15 Save MIDI Mappings..."
                                    " | 16 Manage MIDI Mappings... | 0 - | 17 Set Current MIDI Mappings As Default"
                                    " | 18 Clear Default MIDI Mappings");
}

TEST (EditorMenu, EnabledAndTickedRowsFollowTheDiskAndTheHelpSwitch)
{
    EditorFixture f;
    auto& editor = f.open();

    // Nothing installed: every guide row is off, Quick Guides is on, and there is no default mapping.
    auto pages = editor.buildMenuPages();
    // Ids 3 to 8 are the EN, DE and JA guide rows; they are enabled only when their file exists.
    for (const int guide : { 3, 4, 5, 6, 7, 8 })
        EXPECT_FALSE (findItem (pages, guide)->enabled) << guide;
    EXPECT_TRUE (findItem (pages, 9)->enabled);
    EXPECT_FALSE (findItem (pages, 18)->enabled);
    EXPECT_FALSE (findItem (pages, 13)->ticked);

    // The suffix picks the row: DE_D enables 7 (DE - Dark) and JA enables 5 (JA - Print), as the
    // table below checks.
    installGuide ("DE_D");
    installGuide ("JA");
    // Writing the current mappings as the default is what makes row 18 enabled on the rebuilt
    // pages.
    editor.handleMenuResult (17); // the current mappings become the default
    editor.handleMenuResult (13); // help line on
    pages = editor.buildMenuPages();

    // Pairs follow the order the rows have on page 1.
    const std::pair<int, bool> guides[] = { { 6, false }, { 3, false }, { 7, true }, { 4, false }, { 8, false }, { 5, true } };
    for (const auto& [id, enabled] : guides)
        EXPECT_EQ (findItem (pages, id)->enabled, enabled) << id;
    EXPECT_TRUE (findItem (pages, 18)->enabled);
    EXPECT_EQ (findItem (pages, 13)->text, "Tooltip is ON");
    EXPECT_TRUE (findItem (pages, 13)->ticked);

    // Clearing deletes the default mapping file, and a rebuild then disables row 18 again.
    editor.handleMenuResult (18);
    EXPECT_FALSE (defaultMapFile().exists());
    EXPECT_FALSE (findItem (editor.buildMenuPages(), 18)->enabled);
}

TEST (EditorMenu, GuidesAreLookedUpInTheUsersDataFolderOnlyWhenItIsAbsolute)
{
    const auto relative = "Velloran/J294 Tenvora/User Guides/J294 Tenvora User Guide-EN_D.pdf";
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto elsewhere = home.getChildFile ("elsewhere");

    {
        // Each block restores the variable on leaving, so the second case does not see the first
        // one's value.
        const ScopedEnvironment data ("XDG_DATA_HOME", elsewhere.getFullPathName());
        EXPECT_EQ (PluginEditor::findUserGuide ("EN_D"), elsewhere.getChildFile (relative));
    }
    {
        // A relative value breaks the rule; the default folder is used instead.
        const ScopedEnvironment data ("XDG_DATA_HOME", "relative/data");
        // With a relative XDG_DATA_HOME the lookup falls back to ~/.local/share, under the same
        // relative guide path.
        EXPECT_EQ (PluginEditor::findUserGuide ("EN_D"), home.getChildFile (".local/share").getChildFile (relative));
    }
}

TEST (EditorMenu, GuidesAndPagesGoToTheDesktopAndMissingOnesAreReported)
{
    EditorFixture f;
    auto& editor = f.open();
    Opened opened;
    opened.attach (editor);

    const auto guide = installGuide ("EN");
    // Row 3 hands the installed guide's full path to the desktop, and row 9 hands the quick guide
    // address.
    editor.handleMenuResult (3);
    editor.handleMenuResult (9);
    EXPECT_EQ (opened.targets, juce::StringArray (guide.getFullPathName(), PluginEditor::quickGuideAddress));

    // A guide removed after the menu was built.
    editor.handleMenuResult (8);
    // Only the EN guide exists, so row 8 is checked against the disk when it runs, hands nothing
    // over, and leaves the count at 2.
    EXPECT_EQ (opened.targets.size(), 2);
    EXPECT_EQ (editor.helpLabel.getText(), "MANUALS - that guide is not installed yet.");
    // Missing-guide reports stay for notificationHoldMs from the fixture clock's current time.
    EXPECT_EQ (editor.messageDeadline, f.clock.now + PluginEditor::notificationHoldMs);
}

TEST (EditorMenu, OpenPresetFolderOpensTheBankOrSaysItIsNotThere)
{
    EditorFixture f;
    auto& editor = f.open();
    Opened opened;
    opened.attach (editor);

    editor.handleMenuResult (10);
    EXPECT_EQ (opened.targets, juce::StringArray (presetBankRoot().getFullPathName()));

    // No desktop handler could be started (no xdg-open on an empty PATH): the line says where it is.
    {
        // PATH is saved before it is emptied and restored right after the action, so later tests
        // still find their programs.
        const std::string path = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        editor.openExternally = [] (const juce::String& target) { return j294::openWithDesktop (target); };
        ::setenv ("PATH", "", 1);
        editor.handleMenuResult (10);
        ::setenv ("PATH", path.c_str(), 1);
        // Recording is reattached so the count check further down sees only recorded opens.
        opened.attach (editor);
        // The path is shown from the home folder: a home of /home/u and a bank at /home/u/P gives
        // "~/P".
        const auto where = "~" + presetBankRoot().getFullPathName().substring (j294::userHomeFolder().getFullPathName().length());
        const auto message = "PRESETS - no file manager could be started. The folder is at " + where + ".";
        EXPECT_EQ (editor.helpLabel.getText(), message);
    }

    ASSERT_TRUE (presetBankRoot().deleteRecursively());
    editor.handleMenuResult (10);
    // With the bank deleted nothing is handed over, and the message uses the shorter
    // messageHoldMs, not notificationHoldMs.
    EXPECT_EQ (opened.targets.size(), 1);
    EXPECT_EQ (editor.helpLabel.getText(), "The preset folder is not there yet.");
    EXPECT_EQ (editor.messageDeadline, f.clock.now + PluginEditor::messageHoldMs);
}

TEST (EditorMenu, AboutOpensTheAboutWindow)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.handleMenuResult (1);
    EXPECT_EQ (editor.aboutWindow.openFlag, 1);
}

TEST (EditorMenu, SetDefaultSizeStoresAWidthTheReaderTakesAndReportsIt)
{
    // (window width, width stored and reported)
    const std::pair<int, int> cases[] = { { 1200, 1200 }, { 300, 455 }, { 910, 910 } };
    for (const auto& [width, stored] : cases)
    {
        EditorFixture f;
        auto& editor = f.open();
        // The height keeps the 910 by 505 proportion, so only the width differs between cases.
        editor.setSize (width, juce::roundToInt (width * 505.0 / 910.0));
        // Clearing the flag first proves that the action itself marks the view settings as
        // changed.
        f.processor.viewSettingsDirty.store (false);

        editor.handleMenuResult (12);
        // A 300 px window stores and reports 455, not 300, while 910 and 1200 are kept as they
        // are.
        EXPECT_EQ (readDefaultWindowWidth(), stored) << width;
        EXPECT_EQ (editor.helpLabel.getText(), "SIZE - a new instance will open at " + juce::String (stored) + " px wide.");
        EXPECT_TRUE (f.processor.viewSettingsDirty.load());
    }
}

TEST (EditorMenu, SetDefaultSizeKeepsTheLoadedDefaultCurrentAndANewWindowOpensAtThatWidth)
{
    EditorFixture f;
    auto& editor = f.open();
    // The Default is the loaded preset, recorded with a time long past: rewriting it must not make
    // it look changed by someone else.
    ASSERT_TRUE (defaultPresetFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    // Recording the Default as the loaded preset with an old time is what lets the check below see
    // whether the rewrite updated that record.
    f.processor.setCurrentPresetRecord (defaultPresetFile(), "Default");
    editor.setSize (1200, 666);
    editor.handleMenuResult (12);
    {
        const juce::ScopedLock lock (f.processor.stateLock);
        // The recorded time is the file's new time cut to whole seconds, for example 1234567 ms
        // becomes 1234000; the lock is held because these fields are shared under stateLock.
        EXPECT_EQ (f.processor.currentPresetMtime, defaultPresetFile().getLastModificationTime().toMilliseconds() / 1000 * 1000);
    }
    f.close();

    // A fresh processor and editor read the stored width, capped by what the display under the
    // editor allows.
    PluginProcessor fresh;
    PluginEditor another (fresh);
    EXPECT_EQ (another.fitContentBox().getWidth(), juce::jmin (1200, another.maxWidthForDisplay (another.displayUnderEditor())));
}

TEST (EditorMenu, SetDefaultSizeThatCannotWriteSaysSoAndStillTellsTheHost)
{
    EditorFixture f;
    auto& editor = f.open();
    // A folder where the Default preset belongs cannot be written over.
    defaultPresetFile().deleteFile();
    // A folder in the Default preset's place makes the write fail, which drives the error message
    // below.
    ASSERT_TRUE (defaultPresetFile().createDirectory());

    editor.handleMenuResult (12);
    EXPECT_EQ (editor.helpLabel.getText(), "SIZE - could not write the Default preset. The default size was NOT changed.");
    EXPECT_EQ (editor.messageDeadline, f.clock.now + PluginEditor::notificationHoldMs);
}

TEST (EditorMenu, TheTooltipRowSwitchesTheHelpLineAndRemembersIt)
{
    EditorFixture f;
    auto& editor = f.open();
    // The row flips the process-wide switch and also writes tooltip_on into the global settings
    // file, so the choice outlasts this editor.
    editor.handleMenuResult (13);
    EXPECT_TRUE (tooltipsOnSetting.load());
    EXPECT_EQ (openGlobalSettings()->getIntValue ("tooltip_on"), 1);
}

TEST (EditorMenu, MenuOpensUnderTheButtonAtTheWindowsScaleAndPageLinksStayInside)
{
    EditorFixture f;
    auto& editor = f.open();
    // 1820 is twice 910, which is why the menu's transform is a scale of 2.
    editor.setSize (1820, 1010);

    editor.showMenu();
    ASSERT_TRUE (editor.inlineMenu.isVisible());
    EXPECT_FLOAT_EQ (editor.inlineMenu.getTransform().mat00, 2.0f);
    // The backdrop covers the whole window.
    EXPECT_EQ (editor.getLocalArea (&editor.inlineMenu.getBackdrop(), editor.inlineMenu.getBackdrop().getLocalBounds()),
               editor.getLocalBounds());

    // "MIDI", then "Back": the menu changes pages itself and reports nothing.
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (editor.inlineMenu.currentPage(), 2);
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (editor.inlineMenu.currentPage(), 0);
    EXPECT_TRUE (editor.inlineMenu.isVisible());

    // "About" chosen: the menu closes and the action runs.
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    editor.inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (editor.inlineMenu.isVisible());
    EXPECT_EQ (editor.aboutWindow.openFlag, 1);
}
