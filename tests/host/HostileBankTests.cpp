// A preset bank gathered from an old archive and a shared drive, browsed the way a user does it: the
// built module in a real X window, real pointer and key input, the host's message loop running.
#include "HangGuard.h"
#include "HostSession.h"
#include "StoredState.h"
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
#include <dlfcn.h>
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

std::string presetBytes()
{
    juce::XmlElement root ("J294");
    root.setAttribute ("fmt", 1);
    auto* drive = root.createNewChildElement ("PARAM");
    drive->setAttribute ("id", "vn_j294_drive_s");
    drive->setAttribute ("value", 6);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

::testing::AssertionResult makeFolder (const std::string& path)
{
    if (::mkdir (path.c_str(), 0755) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mkdir failed (" << std::strerror (errno) << ") for " << ::testing::PrintToString (path);
}

::testing::AssertionResult writePreset (const std::string& path)
{
    const auto bytes = presetBytes();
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

//==============================================================================
// Real input through the XTEST extension. Xlib and libXtst are opened at run time: their headers'
// macros (KeyPress, None, Bool) collide with JUCE's names, and the test links only the host library.

class FakeInput
{
public:
    FakeInput()
    {
        x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
        xtst = ::dlopen ("libXtst.so.6", RTLD_LAZY);
        if (x11 == nullptr || xtst == nullptr)
            return;

        openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
        sync = reinterpret_cast<Sync> (::dlsym (x11, "XSync"));
        keysymToKeycode = reinterpret_cast<KeysymToKeycode> (::dlsym (x11, "XKeysymToKeycode"));
        queryExtension = reinterpret_cast<QueryExtension> (::dlsym (xtst, "XTestQueryExtension"));
        fakeMotion = reinterpret_cast<FakeMotion> (::dlsym (xtst, "XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<FakeButton> (::dlsym (xtst, "XTestFakeButtonEvent"));
        fakeKey = reinterpret_cast<FakeKey> (::dlsym (xtst, "XTestFakeKeyEvent"));
        if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || keysymToKeycode == nullptr
            || queryExtension == nullptr || fakeMotion == nullptr || fakeButton == nullptr || fakeKey == nullptr)
            return;

        // A connection of its own: the host's and the module's are each driven by their own JUCE.
        display = openDisplay (nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display != nullptr && queryExtension (display, &event, &error, &major, &minor) == 0)
        {
            closeDisplay (display);
            display = nullptr;
        }
    }

    ~FakeInput()
    {
        if (display != nullptr)
            closeDisplay (display);
        if (xtst != nullptr)
            ::dlclose (xtst);
        if (x11 != nullptr)
            ::dlclose (x11);
    }

    bool works() const { return display != nullptr; }

    void moveTo (juce::Point<int> screen)
    {
        fakeMotion (display, -1, screen.x, screen.y, 0);
        sync (display, 0);
    }

    void button (unsigned int which, bool down)
    {
        fakeButton (display, which, down ? 1 : 0, 0);
        sync (display, 0);
    }

    void key (unsigned long keysym, bool down)
    {
        fakeKey (display, keysymToKeycode (display, keysym), down ? 1 : 0, 0);
        sync (display, 0);
    }

    static constexpr unsigned int leftButton = 1, rightButton = 3, wheelDown = 5, wheelUp = 4;
    static constexpr unsigned long escapeKeysym = 0xff1b, letterAKeysym = 0x61;

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Sync = int (*) (void*, int);
    using KeysymToKeycode = unsigned char (*) (void*, unsigned long);
    using QueryExtension = int (*) (void*, int*, int*, int*, int*);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);
    using FakeKey = int (*) (void*, unsigned int, int, unsigned long);

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync sync = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    QueryExtension queryExtension = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    FakeKey fakeKey = nullptr;
};

/** Runs the host's message loop, which also serves the module's X connection and timers. */
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** With J294_TEST_SCREENSHOTS naming a folder, saves the whole screen there (ImageMagick's import). */
void screenshot (const char* name)
{
    const auto* folder = std::getenv ("J294_TEST_SCREENSHOTS");
    if (folder == nullptr)
        return;
    juce::ChildProcess import;
    if (import.start (juce::StringArray { "import", "-window", "root", juce::String (folder) + "/" + name + ".png" }))
        import.waitForProcessToFinish (5000);
}

/** Where the module's own window draws a design point of its 910 x 505 canvas, on the screen. */
class EditorOnScreen
{
public:
    explicit EditorOnScreen (const juce::Component& hostWindow)
        : origin (hostWindow.getScreenPosition()), scale ((float) hostWindow.getWidth() / 910.0f)
    {
    }

    juce::Point<int> at (float designX, float designY) const
    {
        return origin + juce::Point<int> (juce::roundToInt (designX * scale), juce::roundToInt (designY * scale));
    }

    // The layout code's numbers, at design size: the preset bar's name box in the skinned header;
    // the browser at (95, 30), its lists 38 below its top edge inside a 10 margin, rows 24 high, the
    // folder column 190 wide, the preset column 8 to its right, CLOSE the sixth of the action row.
    juce::Point<int> presetName() const { return at (142.0f, 12.0f); }
    juce::Point<int> folderRow (int row) const { return at (200.0f, 80.0f + 24.0f * (float) row); }
    juce::Point<int> presetRow (int row) const { return at (554.0f, 80.0f + 24.0f * (float) row); }
    juce::Point<int> closeButton() const { return at (745.0f, 448.0f); }
    static constexpr int visibleRows = 13;

private:
    juce::Point<int> origin;
    float scale;
};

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
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
    FakeInput input;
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
    const EditorOnScreen screen (*editor);
    EXPECT_GT (renderedLevel (*instance), 0.0);

    const auto click = [&] (juce::Point<int> where, unsigned int button = FakeInput::leftButton)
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
    screenshot ("hostile-1-browser-open");

    guard.step ("clicking through the folder column");
    for (int row = 0; row < EditorOnScreen::visibleRows; ++row)
        click (screen.folderRow (row));
    screenshot ("hostile-2-folders-clicked");

    guard.step ("scrolling the folder column and clicking the rows below");
    wheel (screen.folderRow (6), FakeInput::wheelDown, 12);
    for (int row = EditorOnScreen::visibleRows / 2; row < EditorOnScreen::visibleRows; ++row)
        click (screen.folderRow (row));
    screenshot ("hostile-3-folders-scrolled");
    wheel (screen.folderRow (6), FakeInput::wheelUp, 12);

    guard.step ("right-clicking the folder rows");
    for (int row = 3; row < EditorOnScreen::visibleRows; ++row)
    {
        click (screen.folderRow (row), FakeInput::rightButton);
        if (row == 3)
            screenshot ("hostile-4-folder-menu");
        input.key (FakeInput::escapeKeysym, true);
        input.key (FakeInput::escapeKeysym, false);
        pump (100);
        if (row == 3)
            screenshot ("hostile-5-after-escape");
    }

    guard.step ("searching the bank");
    click (screen.folderRow (1)); // gives the search field the keys
    input.key (FakeInput::letterAKeysym, true);
    input.key (FakeInput::letterAKeysym, false);
    pump (400);
    screenshot ("hostile-6-search");

    guard.step ("loading each preset of the bank root");
    click (screen.folderRow (2)); // also leaves the search
    for (int row = 0; row < EditorOnScreen::visibleRows; ++row)
        click (screen.presetRow (row));
    screenshot ("hostile-7-root-presets");

    guard.step ("closing the browser");
    click (screen.closeButton());
    pump (300);
    screenshot ("hostile-8-browser-closed");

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
