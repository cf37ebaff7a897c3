// Typing into the plug-in's text fields through its own window, with real pointer and key input on
// an X display of the test's own: where the host's window takes the X focus around every click (as a
// GTK 2 host's does under a window manager), and under a window manager in a host that leaves it.
#include "EditorOnScreen.h"
#include "HangGuard.h"
#include "HostSession.h"
#include "StoredState.h"
#include "X11TestSupport.h"
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File bank()
{
    return juce::File (juce::String (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Velloran/J294 Tenvora/Presets");
}

/** The description stored in a preset file the browser saved; nothing when it cannot be read. */
std::optional<juce::String> storedDescription (const juce::File& preset)
{
    juce::MemoryBlock bytes;
    if (! preset.loadFileAsData (bytes))
        return std::nullopt;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), static_cast<int> (bytes.getSize()));
    if (xml == nullptr)
        return std::nullopt;
    return xml->toString();
}

enum class HostWindow
{
    takesFocusAroundClicks, // a GTK 2 host's window under a window manager: Ardour
    leavesFocusAlone        // a JUCE host's window
};

void typeIntoTheFieldsThroughTheWindow (hosttest::PrivateDisplay::WindowManager windowManager, HostWindow hostWindow)
{
    const hosttest::PrivateDisplay display (windowManager);
    ASSERT_EQ (display.problem(), "");
    hosttest::HangGuard guard (std::chrono::seconds (200));
    hosttest::XErrorWatch errors;
    hosttest::FakeInput input;
    ASSERT_TRUE (input.works()) << "needs libXtst.so.6 (Debian: libxtst6) and an X server with XTEST";
    const auto accented = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")); // é, beyond ASCII
    input.makeTypeable (accented);

    // Two presets the module finds in its bank before it first looks there.
    ASSERT_TRUE (bank().createDirectory().wasOk());
    for (const auto& [name, drive] : { std::pair { "Alpha", 3.0f }, std::pair { "Bravo", 6.0f } })
    {
        const auto bytes = hosttest::presetFileBytes (drive);
        ASSERT_TRUE (bank().getChildFile (juce::String (name) + ".J294Preset").replaceWithData (bytes.data(), bytes.size()));
    }

    guard.step ("loading the module and opening the editor");
    juce::String error;
    auto instance = j294host::loadPlugin (juce::File (J294_BUNDLE_PATH), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto focusBefore = hosttest::focusedWindow();
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (80, 60);
    pump (600);
    // Opening the editor, its refresh and its meters leave the keyboard where it was.
    if (windowManager == hosttest::PrivateDisplay::WindowManager::none)
    {
        EXPECT_EQ (hosttest::focusedWindow(), focusBefore) << "the editor took the X focus on its own";
    }
    EXPECT_FALSE (hosttest::focusIsInside (hosttest::windowOf (*editor))) << "the editor took the X focus on its own";

    std::unique_ptr<hosttest::HostFocusDance> dance;
    if (hostWindow == HostWindow::takesFocusAroundClicks)
    {
        dance = std::make_unique<hosttest::HostFocusDance> (hosttest::windowOf (*editor));
        ASSERT_TRUE (dance->works());
    }

    const hosttest::EditorOnScreen screen (*editor);
    const auto click = [&] (juce::Point<int> where)
    {
        input.moveTo (where);
        pump (30);
        input.button (hosttest::FakeInput::leftButton, true);
        pump (60);
        input.button (hosttest::FakeInput::leftButton, false);
        pump (200);
    };
    const auto press = [&] (unsigned long keysym, int modifiers = 0)
    {
        input.press (keysym, modifiers);
        pump (40);
    };
    const auto type = [&] (const juce::String& text)
    {
        input.type (text);
        pump (100);
    };
    const auto drive = [&] { return hosttest::storedPlainValue (*instance, "vn_j294_drive_s"); };

    guard.step ("searching the bank");
    click (screen.presetName()); // opens the browser
    pump (300);
    click (screen.folderRow (2)); // the bank's root: the search field no longer holds the keyboard
    click (screen.searchField());
    type ("bra");
    hosttest::screenshot ("typing-1-search");
    press (hosttest::FakeInput::returnKeysym); // from the search field to its results
    press (hosttest::FakeInput::returnKeysym); // loads the first result
    pump (300);
    EXPECT_EQ (drive(), 6.0f) << "the search for \"bra\" did not find and load Bravo";

    guard.step ("naming a preset in the save panel");
    click (screen.presetName()); // loading from the search closed the browser
    pump (300);
    click (screen.folderRow (2));
    click (screen.saveAsButton());
    click (screen.savePanelDescription()); // away from NAME first: the click below must move the keyboard
    click (screen.savePanelName());
    press (hosttest::FakeInput::letterAKeysym, hosttest::FakeInput::controlMask); // whatever NAME held
    type ("Warm " + accented + "2");
    press (hosttest::FakeInput::backspaceKeysym);                               // "Warm é"
    press (hosttest::FakeInput::letterAKeysym, hosttest::FakeInput::controlMask); // select all ...
    press ('c', hosttest::FakeInput::controlMask);                              // ... copy ...
    press (hosttest::FakeInput::endKeysym);
    press ('v', hosttest::FakeInput::controlMask);                              // ... paste: "Warm éWarm é"
    press (hosttest::FakeInput::homeKeysym);
    press (hosttest::FakeInput::deleteKeysym);                                  // "arm éWarm é"
    press (hosttest::FakeInput::tabKeysym);                                     // on to DESCRIPTION
    type ("dx");
    hosttest::screenshot ("typing-2-save-panel");
    click (screen.savePanelOk()); // Return in DESCRIPTION is the field's own: a new line
    pump (500);
    const auto typedName = "arm " + accented + "Warm " + accented;
    const auto saved = bank().getChildFile (typedName + ".J294Preset");
    EXPECT_TRUE (saved.existsAsFile()) << "no preset named \"" << typedName << "\"; the bank holds: "
                                       << bank().findChildFiles (juce::File::findFiles, false).size() << " files";
    const auto stored = storedDescription (saved);
    EXPECT_TRUE (stored.has_value() && stored->contains ("dx")) << "the text typed after Tab did not reach DESCRIPTION";

    guard.step ("saving as through the keyboard");
    click (screen.presetRow (0));                                    // the preset list holds the keyboard
    press ('s', hosttest::FakeInput::controlMask | hosttest::FakeInput::shiftMask); // SAVE AS
    pump (200);
    press (hosttest::FakeInput::escapeKeysym); // closes the panel, saving nothing
    press ('s', hosttest::FakeInput::controlMask | hosttest::FakeInput::shiftMask);
    pump (200);
    press (hosttest::FakeInput::letterAKeysym, hosttest::FakeInput::controlMask);
    type ("Keys");
    hosttest::screenshot ("typing-3-keys");
    press (hosttest::FakeInput::returnKeysym);
    pump (500);
    EXPECT_TRUE (bank().getChildFile ("Keys.J294Preset").existsAsFile()) << "Ctrl+Shift+S and the typed name";

    guard.step ("searching again after the save panel closed");
    click (screen.searchField());
    press (hosttest::FakeInput::letterAKeysym, hosttest::FakeInput::controlMask);
    type ("alp");
    press (hosttest::FakeInput::returnKeysym);
    press (hosttest::FakeInput::returnKeysym);
    pump (300);
    EXPECT_EQ (drive(), 3.0f) << "the search for \"alp\" did not find and load Alpha";

    if (dance != nullptr)
    {
        EXPECT_GT (dance->pressesAnswered(), 8) << "the host's window did not take the focus around the clicks";
    }
    EXPECT_EQ (errors.pluginErrors(), 0) << errors.describePluginErrors();

    guard.step ("closing the editor");
    dance.reset();
    editor->removeFromDesktop();
    juce::MessageManager::callAsync ([closing = editor.release()] { delete closing; });
    pump (200);
    const j294test::ToleratedAssertions hostRunLoopTeardown ({ "juce_linux_Messaging.cpp:165" });
    instance.reset();
}
} // namespace

TEST (EditorTyping, TextArrivesWhereTheHostsWindowTakesTheFocusAroundEveryClick)
{
    typeIntoTheFieldsThroughTheWindow (hosttest::PrivateDisplay::WindowManager::none, HostWindow::takesFocusAroundClicks);
}

TEST (EditorTyping, TextArrivesUnderAWindowManager)
{
    typeIntoTheFieldsThroughTheWindow (hosttest::PrivateDisplay::WindowManager::openbox, HostWindow::leavesFocusAlone);
}
