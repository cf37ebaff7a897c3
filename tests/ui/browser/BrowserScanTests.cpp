// The browser's background rescans, its 250 ms tick and the status line.
#include "BrowserTestSupport.h"

#include <cstdio>
#include <functional>

using namespace browsertest;

TEST (BrowserRescan, AChangeMadeOnDiskWhileOpenAppearsWithAMessage)
{
    BrowserFixture f;
    writePreset ("Before");
    auto& b = f.open();
    b.setBrowserVisible (true);
    // The first scan sets the browser's listing; the empty status shows that a scan matching what
    // is already listed adds no message.
    f.waitForScan();
    ASSERT_TRUE (b.statusText.isEmpty()) << "the browser's own listing agrees with the scan";

    // Written while the browser is open, so the next scan finds a bank that differs from the
    // listing it last took in.
    writePreset ("After");
    f.waitForScan();
    // Rows come back in name order, so "After" comes before "Before" although it was written
    // later.
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "After, Before");
    EXPECT_EQ (b.statusText, "The bank changed on disk; the list has been re-read.");
}

TEST (BrowserRescan, TheBrowsersOwnWritesAreNeverReportedAsChangesOnDisk)
{
    struct OwnWrite
    {
        const char* name;
        std::function<void (BrowserFixture&)> act;
    };
    // Four kinds of write the browser makes itself. Each lambda goes through the browser's own
    // entry point and confirms with the panel's OK button, as a user would.
    const OwnWrite writes[] = {
        { "a tag", [] (BrowserFixture& f) { f.browser->toggleTag (presetBankRoot().getChildFile ("Pad.J294Preset"), "warm"); } },
        { "a save", [] (BrowserFixture& f)
          {
              f.browser->doSave (false);
              f.browser->savePanel.okButton.onClick();
          } },
        { "a save as", [] (BrowserFixture& f)
          {
              f.browser->doSave (true);
              f.browser->savePanel.nameEditor.setText ("Pad Copy", false);
              f.browser->savePanel.okButton.onClick();
          } },
        { "a delete", [] (BrowserFixture& f)
          {
              f.browser->deletePreset (presetBankRoot().getChildFile ("Other.J294Preset"));
              f.browser->warningPanel.okButton.onClick();
          } },
    };

    for (const auto& write : writes)
    {
        // A fresh fixture for each write, so no file, fingerprint or status carries over from the
        // case before.
        BrowserFixture f;
        // Written long ago, so that every rewrite changes the times the fingerprint sums.
        for (const auto* name : { "Pad", "Other" })
            writePreset (name).setLastModificationTime (juce::Time (2020, 0, 1, 12, 0));
        auto& b = f.open();
        b.setBrowserVisible (true);
        // With the timer stopped, only the direct calls below hand over scans, so nothing races
        // with the stale handover under test.
        b.stopTimer();
        // Loading "Pad" gives the plain save a loaded preset to write over.
        ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Pad"), false)) << write.name;
        f.waitForScan();
        ASSERT_TRUE (b.statusText.isEmpty()) << write.name;

        // A scan that began before the write hands back what the bank held then.
        const auto before = b.lastFingerprint;
        // Taken before the write, this generation lets the handover below pass as the result of a
        // scan that started before the write.
        const auto scanGeneration = b.generation;
        write.act (f);
        // The write's own confirmation. Neither the stale handover nor the next scan may replace
        // it with the changed-on-disk message.
        const auto confirmation = b.statusText;
        ASSERT_TRUE (confirmation.isNotEmpty()) << write.name;
        // This check makes sure the write really moved the fingerprint. Without it, the later
        // checks could pass only because nothing changed.
        EXPECT_NE (b.lastFingerprint, before) << write.name << ": the write changed nothing the fingerprint sees";

        // Passes in the pre-write fingerprint with no index (nullptr), the way a scan begun before
        // the write would report back.
        b.applyNewIndex (before, nullptr, scanGeneration);
        EXPECT_EQ (b.statusText, confirmation) << write.name << ", with a scan begun before it";
        // A real scan now sees the bank as the write left it. That matches the fingerprint the
        // write already stored, so no message appears.
        f.waitForScan();
        EXPECT_EQ (b.statusText, confirmation) << write.name << ", with the next scan";
    }
}

TEST (BrowserRescan, PartOfTheBankThatCannotBeReadIsToldOnce)
{
    BrowserFixture f;
    writePreset ("Open");
    writePreset ("Closed/Inside");
    writePreset ("Listed/Inside");
    // 0700 makes "Closed" readable only by its owner. For root that changes nothing, which the
    // check after the scan relies on.
    ASSERT_EQ (::chmod (presetBankRoot().getChildFile ("Closed").getFullPathName().toRawUTF8(), 0700), 0);
    // A folder whose names can be read but whose entries cannot be looked at.
    ASSERT_EQ (::chmod (presetBankRoot().getChildFile ("Listed").getFullPathName().toRawUTF8(), 0444), 0);
    const HomeOpenToOthers openHome;
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();
    f.waitForScan();
    EXPECT_TRUE (b.statusText.isEmpty()) << "root reads every folder: " << b.statusText;

    // Another owner's folder, seen by the unprivileged user. The scan thread's work is done here and
    // handed over as the thread hands it over, since the child may not run the message loop.
    const juce::String told = "Part of the bank could not be read (a folder there does not let J294 open it, or one is "
                              "nested too deep), so the presets there are left out.";
    // The lambda's bool is the verdict. Both status texts are printed to stderr on a mismatch, so
    // a failure still shows what was said.
    EXPECT_TRUE (j294test::passesAsNobody ([&]
    {
        b.takeFingerprint();
        const auto scanAndHandOver = [&b]
        {
            // Each call builds a new index from the disk and hands it over under the browser's
            // current generation, as a finished scan would.
            auto index = std::make_shared<BankIndex>();
            rebuildIndex (presetBankRoot(), nullptr, *index, nullptr, BankScan::readBudget);
            b.applyNewIndex (index->fingerprint, index, b.generation);
        };
        scanAndHandOver();
        const auto first = b.statusText;
        // Clearing the status between the two handovers means an empty second text shows that the
        // repeat added no message. It does not mean the first message lingered.
        b.setStatus ({});
        scanAndHandOver();
        const auto second = b.statusText;
        if (first != told || second.isNotEmpty())
            std::fprintf (stderr, "first: %s\nsecond: %s\n", first.toRawUTF8(), second.toRawUTF8());
        // Two unreadable folders are counted: "Closed" and "Listed". Neither folder's "Inside"
        // preset is indexed.
        return first == told && second.isEmpty() && b.bankIndex->unreadableFolders == 2
               && ! b.bankIndex->byPath.count (presetBankRoot().getChildFile ("Closed/Inside.J294Preset").getFullPathName())
               && ! b.bankIndex->byPath.count (presetBankRoot().getChildFile ("Listed/Inside.J294Preset").getFullPathName());
    }));
}

TEST (BrowserRescan, AHiddenBrowserOnlyStoresTheIndex)
{
    BrowserFixture f;
    auto& b = f.open();
    // Written after the browser opened but while it was hidden.
    writePreset ("Later");
    juce::StringArray messages;
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };
    // The scan still finishes and stores its index, but a hidden browser fills no rows and sends
    // nothing through onMessage.
    f.waitForScan();
    EXPECT_NE (b.bankIndex, nullptr);
    EXPECT_TRUE (b.rowPaths.isEmpty());
    EXPECT_TRUE (messages.isEmpty());
}

TEST (BrowserRescan, StoppingAScanOfALargeBankWaitsForItWithoutKilling)
{
    BrowserFixture f;
    // 3000 presets make the scan last long enough to be caught while it is still running.
    for (int i = 0; i < 3000; ++i)
        writePreset ("Large/Preset " + juce::String (i));
    auto& b = f.open();
    b.startScan();
    // A thread counts as running from its start; waiting for that could wait forever on a scan that
    // was over before the first look.
    ASSERT_TRUE (b.fingerprintThread.isThreadRunning()) << "the scan ended before it could be stopped";

    // The scan asks to exit between entries, so it ends by itself and posts nothing.
    b.fingerprintThread.stopScan();
    // stopScan returns only once the thread has ended.
    EXPECT_FALSE (b.fingerprintThread.isThreadRunning());
    // Pumping the message loop briefly would apply any handover that had been posted. The index
    // staying null shows that none was.
    dispatchFor (20);
    EXPECT_EQ (b.bankIndex, nullptr);

    // And the browser can go while a scan runs.
    b.startScan();
    // The browser is destroyed mid-scan. The pump afterwards runs with the browser already gone.
    f.browser.reset();
    dispatchFor (20);
}

//==============================================================================
TEST (BrowserTick, AStatusHoldsForFourSecondsThenTheNextTickClearsIt)
{
    BrowserFixture f;
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();

    b.setStatus ("First");
    // Timeline: "First" at 0 ms, "Second" at 2000, a tick at 5999 (3999 ms after "Second"), then
    // at 6001 (4001 ms after it). "First"'s own four seconds would have ended at 4000.
    f.clock.now += 2000;
    b.setStatus ("Second");
    f.clock.now += 3999;
    b.timerCallback();
    EXPECT_EQ (b.statusText, "Second") << "a second status restarts the four seconds";
    f.clock.now += 2;
    b.timerCallback();
    EXPECT_TRUE (b.statusText.isEmpty());
    // Clearing the text also resets the expiry to zero.
    EXPECT_EQ (b.statusExpiry, 0u);
}

TEST (BrowserTick, AStatusWhileHiddenGoesToTheEditorOrNowhere)
{
    BrowserFixture f;
    auto& b = f.open();
    // Hidden, with no onMessage set, the status is neither shown nor kept.
    b.setStatus ("Dropped");
    juce::StringArray messages;
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };
    // With onMessage set, a hidden browser passes the text on instead of showing it.
    b.setStatus ("Passed on");
    EXPECT_EQ (messages, juce::StringArray ("Passed on"));
    EXPECT_TRUE (b.statusText.isEmpty());
}

TEST (BrowserTick, EverySixthTickReReadsTheFavouritesView)
{
    BrowserFixture f;
    const auto star = writePreset ("Star");
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();
    // The favourites view starts empty because nothing is starred yet.
    b.showFavourites();
    ASSERT_TRUE (b.rowPaths.isEmpty());

    // Starred by another instance.
    juce::String error;
    // Starred directly on disk, not through the browser, so only a re-read of the favourites view
    // can show it.
    toggleFavourite (star, error);
    // With the timer stopped, only these direct calls count as ticks. Five are not enough for the
    // re-read.
    for (int tick = 1; tick <= 5; ++tick)
        b.timerCallback();
    EXPECT_TRUE (b.rowPaths.isEmpty());
    b.timerCallback();
    EXPECT_EQ (namesOf (b.rowPaths), juce::StringArray ("Star"));
}
