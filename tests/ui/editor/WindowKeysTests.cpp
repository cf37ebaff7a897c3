// Escape, Return and typing as the window receives them (through its peer, to whatever holds the
// keyboard focus) with each of the editor's overlays open.
#include "EditorTestSupport.h"

#include "midi/MidiCcMap.h"

using editortest::EditorFixture;
using widgettest::DesktopDriver;
using Question = j294p::MidiMapManagePanel::ConfirmOverlay;

namespace
{
// Returns the first direct child of parent that casts to Child, or nullptr when none does;
// grandchildren are not searched.
template <typename Child>
Child* childOf (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* found = dynamic_cast<Child*> (c))
            return found;
    return nullptr;
}

// Both helpers dereference childOf's result directly, so they belong only to rows where the
// mapping panel has been opened and holds such a child.
juce::TextEditor& searchBoxOf (PluginEditor& editor) { return *childOf<juce::TextEditor> (*editor.midiPanel); }
Question& panelQuestionOf (PluginEditor& editor) { return *childOf<Question> (*editor.midiPanel); }
// A null replaceQuestion counts as not shown, so rows where Escape destroyed or hid the question
// both read false.
bool replaceQuestionShown (PluginEditor& editor) { return editor.replaceQuestion != nullptr && editor.replaceQuestion->isVisible(); }

/** What a row's setup left behind for its check. */
struct Scene
{
    // Set only by a question's yes-callback, so false after a key means that key did not answer
    // yes.
    bool confirmed = false;
    // The existing file the replace question is about; reading back "old" shows no answer
    // overwrote it.
    juce::File file;
};

// One case of the table: a label for SCOPED_TRACE, a setup that opens an overlay, the keys sent to
// the peer in order, and the check run afterwards.
struct Row
{
    const char* what;
    std::function<void (PluginEditor&, Scene&)> open;
    std::vector<juce::KeyPress> keys;
    std::function<void (PluginEditor&, Scene&)> check;
};

const juce::KeyPress escape { juce::KeyPress::escapeKey };
const juce::KeyPress enter { juce::KeyPress::returnKey };
// Built with key code 'x', no modifiers and text character 'x', so it both types a letter and acts
// as a key.
const juce::KeyPress letterX { 'x', 0, 'x' };

void openPanel (PluginEditor& editor, Scene&) { editor.showMidiManagePanel(); }

void openPanelQuestion (PluginEditor& editor, Scene& scene)
{
    editor.showMidiManagePanel();
    // The callback captures the row's Scene by reference; the Scene outlives the row because it is
    // declared in the loop body before setup and checked after the keys.
    editor.midiPanel->askConfirm ("Remove ALL 1 MIDI mappings?", [&scene] { scene.confirmed = true; });
}

/** The question before an existing file is replaced, over the panel whose Save... led to it, or alone
    (the menu's Save MIDI Mappings... leads to it without the panel). */
void openReplaceQuestion (PluginEditor& editor, Scene& scene, bool overPanel)
{
    if (overPanel)
        editor.showMidiManagePanel();
    // The file is written with "old" before saving, so the save meets an existing file and raises
    // the replace question instead of writing at once.
    scene.file = midiMapFolder().getChildFile ("Old.j294midi");
    // The folder may not exist yet; each row deletes it again at its end, so every row starts
    // without Old.j294midi.
    midiMapFolder().createDirectory();
    scene.file.replaceWithText ("old");
    // The path given here has its extension stripped, yet the rows expect the replace question,
    // which ties this save to the existing Old.j294midi.
    editor.saveMidiMappingsTo (scene.file.withFileExtension ({}));
}

// Used after Return or a letter, to show that the key neither closed the panel nor landed in its
// search box.
void expectPanelOpenWithEmptySearch (PluginEditor& editor)
{
    EXPECT_TRUE (editor.midiPanel->isVisible());
    EXPECT_EQ (searchBoxOf (editor).getText(), "");
}
} // namespace

TEST (WindowKeys, EscapeAndReturnWithEachOverlayOpen)
{
    J294_NEEDS_DISPLAY();
    // The two replace-question setups differ only in whether the mapping panel lies underneath.
    const auto questionOverPanel = [] (PluginEditor& e, Scene& s) { openReplaceQuestion (e, s, true); };
    const auto questionAlone = [] (PluginEditor& e, Scene& s) { openReplaceQuestion (e, s, false); };
    // Shared by every replace-question row: neither Escape nor Return may overwrite the file.
    const auto fileKept = [] (PluginEditor&, Scene& s) { EXPECT_EQ (s.file.loadFileAsString(), "old"); };

    const Row rows[] = {
        { "mapping panel, Escape: closes it", openPanel, { escape },
          [] (PluginEditor& e, Scene&)
          {
              EXPECT_FALSE (e.midiPanel->isVisible());
              // An empty hiddenForOverlay after Escape means nothing is still recorded as hidden
              // for the panel.
              EXPECT_TRUE (e.hiddenForOverlay.isEmpty());
          } },
        { "mapping panel, Return: nothing to confirm, stays open", openPanel, { enter },
          [] (PluginEditor& e, Scene&) { expectPanelOpenWithEmptySearch (e); } },
        { "mapping panel, a letter: searches", openPanel, { letterX },
          [] (PluginEditor& e, Scene&) { EXPECT_EQ (searchBoxOf (e).getText(), "x"); } },
        { "mapping panel closed by Escape, then a letter: no hidden search box takes it", openPanel, { escape, letterX },
          [] (PluginEditor& e, Scene&)
          {
              // Reopening shows an empty search box, so the 'x' sent after Escape did not reach
              // the hidden box.
              e.showMidiManagePanel();
              expectPanelOpenWithEmptySearch (e);
          } },
        { "panel's question, Escape: cancels it, the panel stays", openPanelQuestion, { escape },
          [] (PluginEditor& e, Scene& s)
          {
              EXPECT_FALSE (s.confirmed);
              EXPECT_FALSE (panelQuestionOf (e).isVisible());
              EXPECT_TRUE (e.midiPanel->isVisible());
          } },
        { "panel's question, Return and a letter: answer nothing, reach no search box", openPanelQuestion, { enter, letterX },
          [] (PluginEditor& e, Scene& s)
          {
              EXPECT_FALSE (s.confirmed);
              // The question is still visible, so Return did not answer it, and the following
              // letter reached no search box either.
              EXPECT_TRUE (panelQuestionOf (e).isVisible());
              expectPanelOpenWithEmptySearch (e);
          } },
        { "Replace? over the panel, Escape: answers no, the panel stays", questionOverPanel, { escape },
          [fileKept] (PluginEditor& e, Scene& s)
          {
              EXPECT_FALSE (replaceQuestionShown (e));
              fileKept (e, s);
              EXPECT_TRUE (e.midiPanel->isVisible());
          } },
        { "Replace? over the panel, Return and a letter: answer nothing, reach no search box", questionOverPanel, { enter, letterX },
          [fileKept] (PluginEditor& e, Scene& s)
          {
              // Unlike the browser's question, this one stays open on Return.
              EXPECT_TRUE (replaceQuestionShown (e));
              fileKept (e, s);
              expectPanelOpenWithEmptySearch (e);
          } },
        { "Replace? alone, Escape: answers no", questionAlone, { escape },
          [fileKept] (PluginEditor& e, Scene& s)
          {
              EXPECT_FALSE (replaceQuestionShown (e));
              fileKept (e, s);
          } },
        { "Replace? alone, Return: answers nothing", questionAlone, { enter },
          [fileKept] (PluginEditor& e, Scene& s)
          {
              EXPECT_TRUE (replaceQuestionShown (e));
              fileKept (e, s);
          } },
        { "in-window menu, Escape: closes it", [] (PluginEditor& e, Scene&) { e.showMenu(); }, { escape },
          [] (PluginEditor& e, Scene&) { EXPECT_FALSE (e.inlineMenu.isVisible()); } },
        { "browser, Escape: closes it", [] (PluginEditor& e, Scene&) { e.bankBrowser->setBrowserVisible (true); }, { escape },
          [] (PluginEditor& e, Scene&) { EXPECT_FALSE (e.bankBrowser->isVisible()); } },
        { "browser's question, Escape: cancels it, the browser stays",
          [] (PluginEditor& e, Scene& s)
          {
              e.bankBrowser->setBrowserVisible (true);
              e.bankBrowser->confirm ("Move to the Trash?", [&s] { s.confirmed = true; });
          },
          { escape },
          [] (PluginEditor& e, Scene& s)
          {
              EXPECT_FALSE (s.confirmed);
              EXPECT_FALSE (e.bankBrowser->warningPanel.isVisible());
              EXPECT_TRUE (e.bankBrowser->isVisible());
          } },
        { "browser's question, Return: confirms it",
          [] (PluginEditor& e, Scene& s)
          {
              e.bankBrowser->setBrowserVisible (true);
              e.bankBrowser->confirm ("Move to the Trash?", [&s] { s.confirmed = true; });
          },
          { enter }, [] (PluginEditor&, Scene& s) { EXPECT_TRUE (s.confirmed); } },
        { "About window, Escape: only a click closes it",
          [] (PluginEditor& e, Scene&)
          {
              // The window is opened and the meters refreshed before Escape arrives; the check
              // then requires it still visible.
              e.showAbout();
              e.refreshMeters();
          },
          { escape }, [] (PluginEditor& e, Scene&) { EXPECT_TRUE (e.aboutWindow.isVisible()); } },
    };

    // Each row gets a fresh fixture and Scene, so no overlay, focus or confirmation state carries
    // from one row into the next.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EditorFixture f;
        auto& editor = f.open();
        DesktopDriver driver (editor);
        Scene scene;
        row.open (editor, scene);
        for (const auto& key : row.keys)
            editor.getPeer()->handleKeyPress (key);
        row.check (editor, scene);
        midiMapFolder().deleteRecursively();
    }
}

// A click on a control that takes no keys must leave the keyboard (and with it the X focus) with the
// host: at rest, with no overlay open, nothing on show may want the keyboard, or a click on a knob
// hands it to the first control that does.
TEST (WindowKeys, AtRestNoControlOnShowWantsTheKeyboard)
{
    J294_NEEDS_DISPLAY();
    for (const auto look : { editortest::Look::skinned, editortest::Look::vector })
    {
        EditorFixture f (look);
        auto& editor = f.open();
        DesktopDriver driver (editor);
        juce::StringArray wanting;
        // Walks the whole component tree recursively; each offender is recorded with its type,
        // name and bounds so the failure message says which control it is.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            // isShowing is false when any parent is hidden, so controls inside closed overlays do
            // not count.
            if (c.isShowing() && c.getWantsKeyboardFocus())
                wanting.add (juce::String (typeid (c).name()) + " \"" + c.getName() + "\" " + c.getBounds().toString());
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (editor);
        EXPECT_TRUE (wanting.isEmpty()) << (look == editortest::Look::skinned ? "skinned: " : "vector: ")
                                        << wanting.joinIntoString ("; ");
    }
}
