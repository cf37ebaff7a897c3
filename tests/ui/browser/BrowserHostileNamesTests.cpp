// The browser over a bank as old archives and shared drives leave it: names that are not UTF-8, the
// longest names, names like options or paths, and links in and out of the bank. Every view, search,
// stepping, the folder menu and deleting stay within what can be named; run in the sanitizer build,
// where a string built from bad bytes would overrun its buffer.
#include "BrowserTestSupport.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;

namespace
{
const juce::String ext = ProductNames::presetExtension;
const std::string rawExt = ext.toStdString();

std::string rootPath() { return presetBankRoot().getFullPathName().toStdString(); }

/** A copy of a readable preset at a raw path below the bank root. */
void copyPresetTo (const std::string& relativePath)
{
    const auto source = writePreset ("source-of-copies");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    const int fd = ::open ((rootPath() + "/" + relativePath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << relativePath;
    ASSERT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
    ::close (fd);
}

void makeRawFolder (const std::string& relativePath)
{
    ASSERT_EQ (::mkdir ((rootPath() + "/" + relativePath).c_str(), 0755), 0) << relativePath;
}

const std::string longFolder (255, 'F');
const char* const notUtf8[] = { "Voil\xe0", "Caf\xe9\x80", "\xc0\xc1" };
const char* const oddButUtf8[] = { "-rf", "~root", "two\nlines", "Caf\xc3\xa9" };

/** A bank holding, at its root and in a folder "Mixed": folders and presets of every odd name, a link
    to a large tree, a link to a system folder, and links to a preset inside and outside the bank. */
void writeHostileBank()
{
    clearBank();
    writePreset ("Mixed/Fine");
    for (const auto* name : notUtf8)
    {
        makeRawFolder (name);
        copyPresetTo (std::string (name) + "/Inside" + rawExt);
        copyPresetTo (std::string ("Mixed/") + name + rawExt);
    }
    for (const auto* name : oddButUtf8)
    {
        makeRawFolder (name);
        copyPresetTo (std::string (name) + "/Inside" + rawExt);
        copyPresetTo (std::string ("Mixed/") + name + rawExt);
    }
    makeRawFolder (longFolder);
    copyPresetTo (longFolder + "/Deep" + rawExt);
    ::symlink ("/usr", (rootPath() + "/Mixed/usr").c_str());
    ::symlink ("/etc", (rootPath() + "/System").c_str());
    ::symlink (("Fine" + rawExt).c_str(), (rootPath() + "/Mixed/Linked" + rawExt).c_str());
    const auto outside = juce::File (j294test::temporaryHome()).getChildFile ("Outside" + ext);
    outside.replaceWithText ("x");
    ::symlink (outside.getFullPathName().toRawUTF8(), (rootPath() + "/Mixed/Stranger" + rawExt).c_str());
}

juce::String utf8 (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); }

juce::StringArray folderNames (const VNBankBrowser& b)
{
    juce::StringArray names;
    for (int i = 1; i < b.folderPaths.size(); ++i)
        names.add (juce::File (b.folderPaths[i]).getRelativePathFrom (presetBankRoot()));
    names.sort (false);
    return names;
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}
} // namespace

TEST (BrowserHostileNames, EveryViewListsOnlyWhatCanBeNamedAndSaysWhatWasLeftOut)
{
    BrowserFixture f;  // empties the bank first
    writeHostileBank();
    juce::StringArray messages;
    auto& b = f.open();
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };
    b.setBrowserVisible (true);
    b.stopTimer();

    juce::StringArray expectedFolders { "Mixed", juce::String (longFolder) };
    for (const auto* name : oddButUtf8)
        expectedFolders.add (utf8 (name));
    EXPECT_EQ (folderNames (b), sorted (expectedFolders));

    // Every folder row shows, and the folder with every odd name lists only the nameable ones and
    // the link that stays inside the bank.
    for (int i = 0; i < b.folderPaths.size(); ++i)
        b.showFolder (i);
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Mixed")));
    juce::StringArray expectedRows { "Fine", "Linked" };
    for (const auto* name : oddButUtf8)
        expectedRows.add (utf8 (name));
    EXPECT_EQ (sorted (namesOf (b.rowPaths)), sorted (expectedRows));

    // Stepping goes round those rows and loads each.
    juce::StringArray stepped;
    for (int i = 0; i < expectedRows.size(); ++i)
    {
        b.stepPreset (1);
        stepped.add (f.loadedFileName());
    }
    EXPECT_EQ (sorted (stepped), sorted (expectedRows));

    // The scan finds the same, says once that names were left out, and search answers from it.
    f.waitForScan();
    const auto leftOut = juce::String ((int) std::size (notUtf8) * 2);
    ASSERT_TRUE (b.statusText.startsWith (leftOut + " files or folders in the bank have names that cannot be shown")) << b.statusText;
    EXPECT_TRUE (b.statusText.contains ("Rename them in a file manager")) << b.statusText;
    b.setStatus ({});
    f.waitForScan();
    EXPECT_TRUE (b.statusText.isEmpty()) << "told again on the next rescan: " << b.statusText;

    b.searchBox.setText ("inside", false);
    b.runSearch();
    juce::StringArray found, nameable;
    for (const auto& path : b.rowPaths)
        found.add (juce::File (path).getParentDirectory().getFileName());
    for (const auto* name : oddButUtf8)
        nameable.add (utf8 (name));
    EXPECT_EQ (sorted (found), sorted (nameable));
}

TEST (BrowserHostileNames, TheFolderMenuAndTheQuestionCountEverythingThatGoesAndNothingBehindLinks)
{
    BrowserFixture f;
    writeHostileBank();
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();

    const auto mixed = presetBankRoot().getChildFile ("Mixed");
    const auto row = b.findFolderIndex (mixed) + 2;
    // The presets the folder lists (Fine, the link inside the bank, one per nameable name); files
    // that cannot be named still go with the folder, as other files, and so do the link to /usr and
    // the one out of the bank, once each.
    const auto presets = 2 + (int) std::size (oddButUtf8);
    const auto others = (int) std::size (notUtf8) + 2;
    bool offered = false;
    for (const auto& item : b.buildCatMenuItems (row))
        offered |= item.text == "Delete folder (" + juce::String (presets) + " presets)...";
    EXPECT_TRUE (offered);

    b.deleteFolder (mixed);
    ASSERT_TRUE (b.warningPanel.isVisible());
    EXPECT_EQ (b.warningPanel.message, "Move the folder \"Mixed\" to the Trash?\n\nIt contains " + juce::String (presets)
                                           + " presets and " + juce::String (others) + " other files, which go with it. You can put them back from the Trash.");
    b.warningPanel.okButton.onClick();
    EXPECT_FALSE (mixed.exists());
    EXPECT_TRUE (juce::File ("/usr/bin").isDirectory()) << "only the link went";
    EXPECT_EQ (b.statusText, "Folder \"Mixed\" moved to the Trash.");
}

TEST (BrowserHostileNames, AFolderOfTheLongestNameAndItsPresetGoToTheTrash)
{
    BrowserFixture f;
    clearBank();
    makeRawFolder (longFolder);
    const std::string longPreset = std::string (255 - rawExt.size(), 'P') + rawExt;
    copyPresetTo (longFolder + "/" + longPreset);
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();

    const auto folder = presetBankRoot().getChildFile (juce::String (longFolder));
    b.showFolder (b.findFolderIndex (folder));
    ASSERT_EQ (b.rowPaths.size(), 1);
    b.deletePreset (juce::File (b.rowPaths[0]));
    b.warningPanel.okButton.onClick();
    EXPECT_EQ (b.statusText, "Deleted (moved to the Trash).");
    EXPECT_FALSE (folder.getChildFile (juce::String (longPreset)).exists());

    b.deleteFolder (folder);
    b.warningPanel.okButton.onClick();
    EXPECT_FALSE (folder.exists());
}

TEST (BrowserHostileNames, APasteOfBytesThatAreNotUtf8KeepsOnlyTheWellFormedText)
{
    J294_NEEDS_DISPLAY();

    BrowserFixture f;
    writePreset ("Loaded");
    auto& b = f.open();
    widgettest::DesktopDriver window (b);
    b.setBrowserVisible (true);
    b.stopTimer();
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Loaded"), false));
    b.doSave (true);
    ASSERT_TRUE (b.savePanel.isVisible());

    // What JUCE hands over from the clipboard: the bytes as they came, unchecked (Latin-1 names
    // copied from a terminal). JUCE's text editor steps over a character by the length its first
    // byte announces: in the multi-line description a cut-off sequence at the end sends it past the
    // buffer, and the one-line fields lose everything after the first bad byte.
    const char bytes[] = "Caf\xe9 Voil\xe0";
    const juce::String copied (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + sizeof (bytes) - 1));
    for (auto* field : { &b.savePanel.descriptionEditor, &b.savePanel.nameEditor, &b.savePanel.tagsEditor })
    {
        SCOPED_TRACE (field == &b.savePanel.descriptionEditor ? "description" : field == &b.savePanel.nameEditor ? "name" : "tags");
        field->clear();
        juce::SystemClipboard::copyTextToClipboard (copied);
        field->grabKeyboardFocus();
        ASSERT_TRUE (field->hasKeyboardFocus (true));
        ASSERT_TRUE (b.getPeer()->handleKeyPress (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_EQ (field->getText(), "Caf Voil");
    }
}
