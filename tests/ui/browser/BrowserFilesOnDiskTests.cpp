// What the browser's writes leave on disk where users keep files their own way: presets and settings
// that are links, and folders the file system cannot sync. Driven through the window's peer.
#include "BrowserTestSupport.h"

#include "platform/DurableFiles.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetTexts.h"
#include "support/FailingSyncs.h"
#include "support/ReadableText.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;
using widgettest::DesktopDriver;

namespace
{
bool isLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

float storedDrive (const juce::File& file)
{
    PresetData record;
    EXPECT_TRUE (readPresetFile (file, record)) << file.getFullPathName();
    return record.params[ParameterIds::driveId];
}

/** The browser on the desktop with the preset of the given folder loaded by a click on its row, as a
    person does it. */
struct OnScreen
{
    OnScreen (BrowserFixture& fixture, const juce::String& folderName, const juce::String& presetName)
        : f (fixture), b (fixture.open()), window (b)
    {
        b.setBrowserVisible (true);
        b.stopTimer();
        if (folderName.isNotEmpty())
            clickFolder (folderName);
        clickPreset (presetName);
    }

    void clickFolder (const juce::String& name)
    {
        const auto index = b.folderPaths.indexOf (presetBankRoot().getChildFile (name).getFullPathName());
        ASSERT_GE (index, 0) << name;
        const auto area = b.folderList.getRowPosition (VNBankBrowser::rowOfFolder (index), true) + b.folderList.getPosition();
        window.pause();
        window.click (area.getCentre().toFloat());
        dispatchFor (20);
    }

    void clickPreset (const juce::String& name)
    {
        const auto row = f.rowOf (name);
        ASSERT_GE (row, 0) << name;
        window.pause();
        window.click (rowPoint (b, row, false));
        dispatchFor (20);
    }

    /** Ctrl+S and a click on OK: SAVE over the loaded preset. */
    void save()
    {
        ASSERT_TRUE (b.getPeer()->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
        ASSERT_TRUE (b.savePanel.isVisible());
        window.pause();
        window.click (b.getLocalPoint (&b.savePanel.okButton, b.savePanel.okButton.getLocalBounds().getCentre()).toFloat());
        dispatchFor (20);
    }

    /** Ctrl+Shift+S, the name typed over the one offered, and a click on OK: SAVE AS. */
    void saveAs (const juce::String& name)
    {
        auto* peer = b.getPeer();
        ASSERT_TRUE (peer->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
        ASSERT_TRUE (b.savePanel.isVisible());
        peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
        for (const auto c : name)
            peer->handleKeyPress (juce::KeyPress (c, {}, c));
        ASSERT_EQ (b.savePanel.nameEditor.getText(), name);
        window.pause();
        window.click (b.getLocalPoint (&b.savePanel.okButton, b.savePanel.okButton.getLocalBounds().getCentre()).toFloat());
        dispatchFor (20);
    }

    void setDrive (float value)
    {
        auto* drive = f.processor.apvts.getParameter (ParameterIds::driveId);
        drive->setValueNotifyingHost (drive->convertTo0to1 (value));
    }

    BrowserFixture& f;
    VNBankBrowser& b;
    DesktopDriver window;
};
} // namespace

TEST (BrowserFilesOnDisk, SavingOverALinkedPresetWritesThePresetItSharesAndKeepsTheLink)
{
    J294_NEEDS_DISPLAY();
    BrowserFixture f;
    const auto shared = writePreset ("Shared/Lead", {}, {}, 3.0f);
    ::chmod (shared.getFullPathName().toRawUTF8(), 0600);
    const auto link = presetBankRoot().getChildFile ("Mine/Lead" + ProductNames::presetExtension);
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink ("../Shared/Lead.J294Preset", link.getFullPathName().toRawUTF8()), 0);

    OnScreen screen (f, "Mine", "Lead");
    ASSERT_EQ (f.processor.getCurrentPresetFile(), link);
    EXPECT_FLOAT_EQ (f.drive(), 3.0f);
    screen.setDrive (8.0f);
    screen.save();

    EXPECT_EQ (f.browser->statusText, "Saved Lead");
    EXPECT_TRUE (isLink (link)) << "the link stays a link";
    EXPECT_FLOAT_EQ (storedDrive (shared), 8.0f) << "the one preset in two folders got the new sound";
    struct stat info {};
    ASSERT_EQ (::stat (shared.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "a private preset stays private";

    // The loaded record follows the write: the next SAVE goes through too.
    screen.setDrive (9.0f);
    screen.save();
    EXPECT_EQ (f.browser->statusText, "Saved Lead");
    EXPECT_FLOAT_EQ (storedDrive (shared), 9.0f);
}

TEST (BrowserFilesOnDisk, SavesWhereFoldersCannotBeSyncedAreSavesAndTheNextOneIsNotRefused)
{
    J294_NEEDS_DISPLAY();
    // What a virtual machine's shared folder answers (EINVAL), what others answer (ENOTSUP): no
    // sync to be had, which is no failure. EIO: the disk did not confirm, which every save tells.
    const std::pair<int, bool> cases[] = { { EINVAL, true }, { ENOTSUP, true }, { EIO, false } };
    const auto told = [] (const juce::String& status, bool confirmed, const juce::String& separator)
    {
        return confirmed ? status : status + separator + unconfirmedWriteNote;
    };
    for (const auto& [error, confirmed] : cases)
    {
        SCOPED_TRACE (std::strerror (error));
        BrowserFixture f;
        const auto keep = writePreset ("Keep", {}, {}, 3.0f);
        OnScreen screen (f, {}, "Keep");
        const j294test::FailingSyncs folders (1, error, true);
        for (const float drive : { 7.0f, 8.0f })
        {
            screen.setDrive (drive);
            screen.save();
            EXPECT_EQ (f.browser->statusText, told ("Saved Keep", confirmed, ". ")) << drive;
            EXPECT_FLOAT_EQ (storedDrive (keep), drive);
        }

        // A new file in its folder: SAVE AS, and the startup Default where there was none.
        screen.setDrive (9.0f);
        screen.saveAs ("Fresh");
        EXPECT_EQ (f.browser->statusText, told ("Saved Fresh", confirmed, ". "));
        EXPECT_FLOAT_EQ (storedDrive (presetBankRoot().getChildFile ("Fresh" + ProductNames::presetExtension)), 9.0f);

        ASSERT_TRUE (defaultPresetFile().deleteFile());
        f.browser->saveStartupDefault();
        EXPECT_EQ (f.browser->statusText, told ("Saved as the startup default (in the bank root); every new insert of J294 "
                                                "starts here. Save over it again to change it.", confirmed, " "));
        EXPECT_FLOAT_EQ (storedDrive (defaultPresetFile()), 9.0f);

        // SAVE of a preset whose name loses its mode suffix, where something took the plain name
        // meanwhile: the sound is saved under the old name, and that write's confirmation is told
        // as every other's.
        const auto suffixed = writePreset ("Warm" + modeSeparator + "MID");
        ASSERT_TRUE (presetBankRoot().getChildFile ("Warm" + ProductNames::presetExtension).createDirectory());
        f.browser->rebuildView();
        screen.clickPreset ("Warm" + modeSeparator + "MID");
        screen.setDrive (10.0f);
        screen.save();
        const auto status = f.browser->statusText;
        EXPECT_TRUE (status.startsWith ("Saved, but could not rename the file to ")) << status;
        EXPECT_EQ (status.endsWith (unconfirmedWriteNote), ! confirmed) << status;
        EXPECT_FLOAT_EQ (storedDrive (suffixed), 10.0f);
    }
}

TEST (BrowserFilesOnDisk, AStarIsWrittenThroughALinkedSettingsFile)
{
    J294_NEEDS_DISPLAY();
    BrowserFixture f;
    writePreset ("Lead");
    // A dotfile manager keeps the real settings file elsewhere and links it into place.
    const auto settings = globalSettingsOptions().getDefaultFile();
    const auto dotfile = juce::File (j294test::temporaryHome()).getChildFile ("dotfiles/j294-settings.xml");
    ASSERT_TRUE (dotfile.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeGlobalSetting ("scope_style", 1));
    ASSERT_TRUE (settings.moveFileTo (dotfile));
    ASSERT_EQ (::symlink (dotfile.getFullPathName().toRawUTF8(), settings.getFullPathName().toRawUTF8()), 0);

    auto& b = f.open();
    DesktopDriver window (b);
    b.setBrowserVisible (true);
    b.stopTimer();
    window.click (rowPoint (b, f.rowOf ("Lead"), true));
    dispatchFor (20);

    EXPECT_TRUE (isFavourite (presetBankRoot().getChildFile ("Lead" + ProductNames::presetExtension)));
    EXPECT_TRUE (isLink (settings)) << "the user's link stays";
    EXPECT_TRUE (dotfile.loadFileAsString().contains ("Lead" + ProductNames::presetExtension)) << "the dotfile has the star";
    EXPECT_TRUE (dotfile.loadFileAsString().contains ("scope_style")) << "and keeps the other settings";
}

TEST (BrowserFilesOnDisk, NothingTheBankDoesLeavesItThroughAFolderSwappedForALink)
{
    // The browser lists folder Sub and loads its preset Inner; then another program moves Sub away and
    // puts a link in its place, to a folder outside the bank (where a file of the same name may wait)
    // or to another folder of the bank. Whatever the user does next through Sub is refused and told,
    // nothing outside changes, and nothing of the bank is lost.
    J294_NEEDS_DISPLAY();
    enum class LinkTo
    {
        outside,
        otherBankFolder
    };
    struct Case
    {
        const char* what;
        LinkTo linkTo;
        bool fileWaiting;  // "Inner" waits in the folder the link leads to
        std::function<void (OnScreen&)> before;  // before the swap: opens a panel where one is used
        std::function<void (OnScreen&)> after;   // after it: what the user presses
    };
    const auto typeAndOk = [] (OnScreen& s, const juce::String& name)
    {
        auto* peer = s.b.getPeer();
        peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
        for (const auto c : name)
            peer->handleKeyPress (juce::KeyPress (c, {}, c));
        s.window.pause();
        s.window.click (s.b.getLocalPoint (&s.b.savePanel.okButton, s.b.savePanel.okButton.getLocalBounds().getCentre()).toFloat());
        dispatchFor (20);
    };
    const auto openSaveAs = [] (OnScreen& s)
    {
        ASSERT_TRUE (s.b.getPeer()->handleKeyPress (
            juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
        ASSERT_TRUE (s.b.savePanel.isVisible());
    };
    const Case cases[] = {
        { "SAVE AS", LinkTo::outside, false, openSaveAs, [&] (OnScreen& s) { typeAndOk (s, "Escaped"); } },
        { "SAVE AS into a link to another bank folder", LinkTo::otherBankFolder, false, openSaveAs,
          [&] (OnScreen& s) { typeAndOk (s, "Escaped"); } },
        { "SAVE over the loaded preset", LinkTo::outside, true, {}, [] (OnScreen& s) { s.save(); } },
        { "SAVE over it, the link into the bank", LinkTo::otherBankFolder, true, {}, [] (OnScreen& s) { s.save(); } },
        { "a move to the bank root", LinkTo::outside, true, {},
          [] (OnScreen& s) { s.b.movePresetTo (presetBankRoot().getChildFile ("Sub/Inner.J294Preset").getFullPathName(), 0); } },
        { "NEW FOLDER", LinkTo::outside, false, [] (OnScreen& s) { s.b.doNewFolder(); }, [&] (OnScreen& s) { typeAndOk (s, "Made"); } },
        { "DELETE", LinkTo::outside, true, {}, [] (OnScreen& s) { s.b.doDelete(); } },
        { "DELETE, the link into the bank", LinkTo::otherBankFolder, true, {}, [] (OnScreen& s) { s.b.doDelete(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrowserFixture f;
        const auto home = juce::File (j294test::temporaryHome());
        const auto sub = presetBankRoot().getChildFile ("Sub");
        const auto movedAway = home.getChildFile ("Sub, moved away");
        const auto outside = home.getChildFile ("Outside");
        const auto other = presetBankRoot().getChildFile ("Other");
        j294tools::removeTree (movedAway);
        j294tools::removeTree (outside);
        writePreset ("Sub/Inner", "inside", {}, 4.0f);
        writePreset ("Other/Kept", "other", {}, 5.0f);
        ASSERT_TRUE (outside.createDirectory().wasOk());
        const auto target = c.linkTo == LinkTo::outside ? outside : other;
        if (c.fileWaiting)
        {
            ASSERT_TRUE (target.getChildFile ("Inner.J294Preset").replaceWithText ("waiting"));
        }

        OnScreen screen (f, "Sub", "Inner");
        screen.setDrive (11.0f);
        if (c.before)
            c.before (screen);
        const auto subBefore = treeBytes (sub);
        const auto outsideBefore = treeBytes (outside);
        const auto otherBefore = treeBytes (other);

        ASSERT_EQ (std::rename (sub.getFullPathName().toRawUTF8(), movedAway.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), sub.getFullPathName().toRawUTF8()), 0);
        const auto rootBefore = treeBytes (presetBankRoot());

        c.after (screen);

        EXPECT_EQ (f.browser->statusText, folderLinkMessage);
        EXPECT_EQ (treeBytes (outside), outsideBefore) << "something outside the bank changed";
        EXPECT_EQ (treeBytes (other), otherBefore) << "another folder of the bank changed";
        EXPECT_EQ (treeBytes (movedAway), subBefore) << "the folder moved away lost something";
        EXPECT_EQ (treeBytes (presetBankRoot()), rootBefore) << "the bank changed";
        EXPECT_EQ (f.loadedFileName(), "Inner");
        if (f.browser->savePanel.isVisible())
        {
            EXPECT_EQ (j294test::whyUnreadable (*f.browser, folderLinkMessage), "") << "the refusal is read in the panel";
        }
        f.browser->closeSavePanel();
    }
}
