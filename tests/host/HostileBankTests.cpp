// A preset bank gathered from an old archive and a shared drive, browsed the way a user does it: the
// built module in a real X window, real pointer and key input, the host's message loop running.
#include "EditorOnScreen.h"
#include "HangGuard.h"
#include "HostSession.h"
#include "StoredState.h"
#include "X11TestSupport.h"
#include "support/NeedsDisplay.h"
#include "support/PointerLock.h"
#include "tools/support/TolerateXErrors.h"
#include "tools/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File bundle()
{
    return juce::File (J294_BUNDLE_PATH);
}

//==============================================================================
// The bank, made with raw byte names: these names must never pass through juce::String here.

::testing::AssertionResult makeFolder (const std::string& path)
{
    if (::mkdir (path.c_str(), 0755) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mkdir failed (" << std::strerror (errno) << ") for " << ::testing::PrintToString (path);
}

::testing::AssertionResult writePreset (const std::string& path)
{
    const auto bytes = hosttest::presetFileBytes (6.0f);
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return ::testing::AssertionFailure() << "open failed (" << std::strerror (errno) << ") for " << ::testing::PrintToString (path);
    const auto written = ::write (fd, bytes.data(), bytes.size());
    ::close (fd);
    if (written != static_cast<ssize_t> (bytes.size()))
        return ::testing::AssertionFailure() << "short write to " << ::testing::PrintToString (path);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult makeLink (const std::string& target, const std::string& path)
{
    if (::symlink (target.c_str(), path.c_str()) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "symlink failed (" << std::strerror (errno) << ") for " << ::testing::PrintToString (path);
}

/** Fills the bank before the module first looks at it (so it seeds no factory presets there). */
void fillHostileBank (const std::string& bank, const std::string& outside)
{
    const auto ext = std::string (".J294Preset");
    ASSERT_TRUE (juce::File (bank).createDirectory().wasOk());
    ASSERT_TRUE (juce::File (outside).createDirectory().wasOk());

    // Presets anyone could have saved.
    for (const auto* name : { "Warm", "Bright", "Crunch" })
        ASSERT_TRUE (writePreset (bank + "/" + name + ext));
    ASSERT_TRUE (makeFolder (bank + "/Basses"));
    ASSERT_TRUE (writePreset (bank + "/Basses/Sub" + ext));

    // Each as a folder holding a preset and as a preset: names that are not UTF-8 (Latin-1 and CP1252
    // names from old archives, bytes that never occur in UTF-8), and names that a shell, JUCE's path
    // joining ("~" reads as a home folder) or a line-based format takes for something else.
    for (const auto* name : { "Voil\xe0", "Caf\xe9\x80", "\xc0\xc1", "-rf", "~root", "Line\nBreak" })
    {
        ASSERT_TRUE (makeFolder (bank + "/" + name));
        ASSERT_TRUE (writePreset (bank + "/" + name + "/Inside" + ext));
        ASSERT_TRUE (writePreset (bank + "/" + name + ext));
    }
    // One level deeper, so that a path and not only a name carries the bytes.
    ASSERT_TRUE (makeFolder (bank + "/Voil\xe0/Sous-dossier"));
    ASSERT_TRUE (writePreset (bank + "/Voil\xe0/Sous-dossier/Tief" + ext));

    // The longest names a file system allows: a 255-byte folder, and presets whose file names are
    // 246 and 255 bytes long (longer than the browser would ever save).
    const auto longFolder = bank + "/" + std::string (255, 'F');
    ASSERT_TRUE (makeFolder (longFolder));
    ASSERT_TRUE (writePreset (longFolder + "/Short" + ext));
    ASSERT_TRUE (makeFolder (bank + "/Long Names"));
    for (const auto bytes : { size_t { 246 }, size_t { 255 } })
        ASSERT_TRUE (writePreset (bank + "/Long Names/" + std::string (bytes - ext.size(), 'n') + ext));

    // Links: into a large system tree from a folder, to a system folder beside the others, to a
    // preset inside the bank and to one outside it.
    ASSERT_TRUE (makeFolder (bank + "/Links"));
    ASSERT_TRUE (makeLink ("/usr", bank + "/Links/usr"));
    ASSERT_TRUE (makeLink ("/etc", bank + "/etc"));
    ASSERT_TRUE (makeLink (bank + "/Warm" + ext, bank + "/Alias" + ext));
    ASSERT_TRUE (writePreset (outside + "/Elsewhere" + ext));
    ASSERT_TRUE (makeLink (outside + "/Elsewhere" + ext, bank + "/Elsewhere" + ext));
}

/** Runs the host's message loop, which also serves the module's X connection and timers. */
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Renders a short sine; the output's level, or -1 when rendering failed. */
double renderedLevel (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> input, output;
    if (! j294host::makeTestSignal ("sine", 48000.0, 4800, input))
        return -1.0;
    j294host::RenderResult result;
    juce::String error;
    if (! j294host::render (instance, input, output, {}, result, error))
        return -1.0;
    return std::isfinite (result.output.rms) ? result.output.rms : -1.0;
}
} // namespace

TEST (HostileBank, BrowsingItsFoldersInARealWindowLeavesTheHostRunning)
{
    J294_NEEDS_DISPLAY();
    hosttest::FakeInput input;
    ASSERT_TRUE (input.works()) << "needs libXtst.so.6 (Debian: libxtst6) and an X server with XTEST";

    // The module runs in this process and reads the same temporary XDG_DATA_HOME.
    const std::string dataHome = std::getenv ("XDG_DATA_HOME");
    const auto bank = dataHome + "/Velloran/J294 Tenvora/Presets";
    fillHostileBank (bank, dataHome + "/Elsewhere");
    if (HasFatalFailure())
        return;

    hosttest::HangGuard guard (std::chrono::seconds (50));
    guard.step ("waiting for the display's pointer lock");
    // The pointer and the stacking of windows are shared by every test process on the display.
    const j294test::PointerLock displayLock;
    j294tools::tolerateXErrors();

    guard.step ("loading the module");
    juce::String error;
    auto instance = j294host::loadPlugin (bundle(), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_GT (renderedLevel (*instance), 0.0);

    guard.step ("opening the editor in a window");
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    // In the screen's far corner, clear of the windows other tests open at the top left.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto area = display->totalArea;
        editor->setTopLeftPosition (std::max (area.getX(), area.getRight() - editor->getWidth() - 20),
                                    std::max (area.getY(), area.getBottom() - editor->getHeight() - 20));
    }
    pump (500);
    const hosttest::EditorOnScreen screen (*editor);
    EXPECT_GT (renderedLevel (*instance), 0.0);

    const auto click = [&] (juce::Point<int> where, unsigned int button = hosttest::FakeInput::leftButton)
    {
        input.moveTo (where);
        pump (20);
        input.button (button, true);
        pump (20);
        input.button (button, false);
        pump (100);
    };
    const auto wheel = [&] (juce::Point<int> where, unsigned int direction, int notches)
    {
        input.moveTo (where);
        for (int i = 0; i < notches; ++i)
        {
            input.button (direction, true);
            input.button (direction, false);
            pump (20);
        }
        pump (100);
    };

    guard.step ("opening the browser from the preset bar");
    click (screen.presetName());
    pump (500); // the bank scan starts with the browser
    hosttest::screenshot ("hostile-1-browser-open");

    guard.step ("clicking through the folder column");
    for (int row = 0; row < hosttest::EditorOnScreen::visibleRows; ++row)
        click (screen.folderRow (row));
    hosttest::screenshot ("hostile-2-folders-clicked");

    guard.step ("scrolling the folder column and clicking the rows below");
    wheel (screen.folderRow (6), hosttest::FakeInput::wheelDown, 12);
    for (int row = hosttest::EditorOnScreen::visibleRows / 2; row < hosttest::EditorOnScreen::visibleRows; ++row)
        click (screen.folderRow (row));
    hosttest::screenshot ("hostile-3-folders-scrolled");
    wheel (screen.folderRow (6), hosttest::FakeInput::wheelUp, 12);

    guard.step ("right-clicking the folder rows");
    for (int row = 3; row < hosttest::EditorOnScreen::visibleRows; ++row)
    {
        click (screen.folderRow (row), hosttest::FakeInput::rightButton);
        if (row == 3)
            hosttest::screenshot ("hostile-4-folder-menu");
        input.key (hosttest::FakeInput::escapeKeysym, true);
        input.key (hosttest::FakeInput::escapeKeysym, false);
        pump (100);
        if (row == 3)
            hosttest::screenshot ("hostile-5-after-escape");
    }

    guard.step ("searching the bank");
    click (screen.folderRow (1)); // gives the search field the keys
    input.key (hosttest::FakeInput::letterAKeysym, true);
    input.key (hosttest::FakeInput::letterAKeysym, false);
    pump (400);
    hosttest::screenshot ("hostile-6-search");

    guard.step ("loading each preset of the bank root");
    click (screen.folderRow (2)); // also leaves the search
    for (int row = 0; row < hosttest::EditorOnScreen::visibleRows; ++row)
        click (screen.presetRow (row));
    hosttest::screenshot ("hostile-7-root-presets");

    guard.step ("closing the browser");
    click (screen.closeButton());
    pump (300);
    hosttest::screenshot ("hostile-8-browser-closed");

    guard.step ("rendering with the editor open");
    EXPECT_GT (renderedLevel (*instance), 0.0);

    guard.step ("closing the editor window");
    editor->removeFromDesktop();
    editor.reset();
    pump (200);

    // Every preset written above sets Drive to 6 dB (the Default the module wrote itself, first in the
    // column, keeps 0): only clicks that reached the preset column through the module's own window
    // leave it at 6.
    guard.step ("saving and restoring the state");
    juce::MemoryBlock chunk;
    instance->getStateInformation (chunk);
    EXPECT_EQ (hosttest::storedPlainValue (chunk, "vn_j294_drive_s"), 6.0f) << "no click loaded a preset";
    EXPECT_GT (renderedLevel (*instance), 0.0);

    auto restored = j294host::loadPlugin (bundle(), 48000.0, 512, error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (hosttest::storedPlainValue (again, "vn_j294_drive_s"), 6.0f);
    EXPECT_GT (renderedLevel (*restored), 0.0);

    guard.step ("destroying the instances");
    restored.reset();
    instance.reset();
    guard.step ("finished");
}
