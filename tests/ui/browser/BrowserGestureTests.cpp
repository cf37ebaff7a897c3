// Mouse gestures on the browser's rows and outside it, sent through the windowing layer as a user
// makes them.
#include "BrowserTestSupport.h"

#include "ui/browser/VNBankBar.h"
#include "ui/widgets/InlineMenu.h"

using namespace browsertest;
using widgettest::DesktopDriver;

namespace
{
// The gestures a RowCase makes on the "First" row; the two star kinds aim at the row's star (the
// last argument of rowPoint is true) and the others at the row's body.
enum class Gesture
{
    click,
    doubleClick,
    dragStart,
    hold,
    starClick,
    starDoubleClick
};

// One case of the table: the gesture, whether the Favorites view is shown first, and the outcomes
// checked once the gesture's events have been dispatched.
struct RowCase
{
    const char* name;
    Gesture gesture;
    bool favouritesView;
    // How many times onPresetLoaded fires; when it is above zero, the loaded file must also be
    // "First".
    int loads;
    bool starredAfter; // the pressed preset
    bool otherStarredAfter; // the preset in the next row, starred in Favorites view
    bool openAfter;
};

} // namespace

// Each case builds its own fixture and bank, so a star toggled or a preset loaded in one case
// cannot carry over into the next.
TEST (BrowserGestures, RowGesturesLoadStarAndCloseAsTheyShould)
{
    J294_NEEDS_DISPLAY();
    // Reading the table: outside Favorites, a click loads once and keeps the browser open, and a
    // double-click loads once and closes it. A drag start or a hold loads nothing. In Favorites
    // both presets start starred, so a star click on "First" unstars it (starredAfter false) while
    // "Second" stays starred.
    const RowCase cases[] = {
        { "click", Gesture::click, false, 1, false, false, true },
        { "double-click", Gesture::doubleClick, false, 1, false, false, false },
        { "drag start", Gesture::dragStart, false, 0, false, false, true },
        { "hold", Gesture::hold, false, 0, false, false, true },
        { "star click", Gesture::starClick, false, 0, true, false, true },
        { "star double-click", Gesture::starDoubleClick, false, 0, true, false, true },
        { "favourites click", Gesture::click, true, 1, true, true, true },
        { "favourites double-click", Gesture::doubleClick, true, 1, true, true, false },
        { "favourites hold", Gesture::hold, true, 0, true, true, true },
        { "favourites star click", Gesture::starClick, true, 0, false, true, true },
        { "favourites star double-click", Gesture::starDoubleClick, true, 0, false, true, true },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        // The presets are written before f.open(), so they are on disk before the browser is
        // opened.
        const auto first = writePreset ("First");
        const auto second = writePreset ("Second");
        writePreset ("Third");
        if (c.favouritesView)
        {
            juce::String error;
            // Starring both puts "First" in the first row of the Favorites view and "Second" in
            // the next, which is what otherStarredAfter checks.
            toggleFavourite (first, error);
            toggleFavourite (second, error);
        }

        auto& b = f.open();
        int loads = 0;
        b.onPresetLoaded = [&loads] (const juce::String&) { ++loads; };
        DesktopDriver driver (b);
        b.setBrowserVisible (true);
        if (c.favouritesView)
            b.showFavourites();
        const auto row = f.rowOf ("First");
        // The gestures are aimed at row 0. Because this is an ASSERT inside the loop, a failure
        // here ends the whole test, not just this case.
        ASSERT_EQ (row, 0) << c.name;

        switch (c.gesture)
        {
            case Gesture::click: driver.click (rowPoint (b, row, false)); break;
            case Gesture::doubleClick: driver.doubleClick (rowPoint (b, row, false)); break;
            case Gesture::starClick: driver.click (rowPoint (b, row, true)); break;
            case Gesture::starDoubleClick: driver.doubleClick (rowPoint (b, row, true)); break;
            case Gesture::dragStart:
                driver.press (rowPoint (b, row, false));
                // The press moves 30 pixels down and is released there; the table expects no load
                // and the browser still open.
                driver.dragTo (rowPoint (b, row, false) + juce::Point<float> (0.0f, 30.0f));
                driver.release (rowPoint (b, row, false) + juce::Point<float> (0.0f, 30.0f));
                break;
            case Gesture::hold:
                driver.press (rowPoint (b, row, false));
                // The press must leave a pending hold. Calling timerCallback directly fires the
                // hold at once instead of waiting for the timer, and the row must be selected
                // before the release.
                ASSERT_TRUE (b.presetHold.pendingPress.has_value()) << c.name;
                b.presetHold.timerCallback();
                EXPECT_EQ (b.presetList.getSelectedRow(), row) << c.name << ": the hold selects the row for its menu";
                driver.release (rowPoint (b, row, false));
                break;
        }
        // Lets the events queued by the gesture be handled before the outcomes are read.
        dispatchFor (30);

        EXPECT_EQ (loads, c.loads) << c.name;
        EXPECT_EQ (isFavourite (first), c.starredAfter) << c.name;
        EXPECT_EQ (isFavourite (second), c.otherStarredAfter) << c.name;
        EXPECT_EQ (b.isVisible(), c.openAfter) << c.name;
        // The loaded file name is checked only in the cases that expect a load.
        if (c.loads > 0)
        {
            EXPECT_EQ (f.loadedFileName(), "First") << c.name;
        }
    }
}

TEST (BrowserGestures, ADoubleClickOnTheLoadedRowWhoseFileBrokeKeepsTheBrowserAndSaysWhy)
{
    J294_NEEDS_DISPLAY();
    BrowserFixture f;
    writePreset ("First");
    writePreset ("Second");
    auto& b = f.open();
    DesktopDriver driver (b);
    b.setBrowserVisible (true);
    b.stopTimer();
    // Loading "First" directly makes it the loaded preset before its file is damaged.
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("First"), false));

    // Damaged outside while it is the loaded preset (and seen by a scan, whose message is shown).
    writeJunk ("First");
    f.waitForScan();
    // Separates this double-click from the earlier clicks so they do not run together.
    driver.pause();
    driver.doubleClick (rowPoint (b, f.rowOf ("First"), false));
    dispatchFor (30);
    EXPECT_TRUE (b.isVisible()) << "the failure must stay on show";
    EXPECT_EQ (b.statusText, "Could not read that file.");

    // A row that loads still closes the browser on a double-click.
    driver.pause();
    driver.doubleClick (rowPoint (b, f.rowOf ("Second"), false));
    dispatchFor (30);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (f.loadedFileName(), "Second");
}

//==============================================================================
namespace
{
/** Counts the presses that reach it. */
struct Knob : juce::Component
{
    // Counts in mouseDown, so any press that gets past the components in front of the knob shows
    // up in presses.
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

/** A stand-in for the editor: a knob, the preset bar and the browser where the skinned look puts them. */
struct EditorStandIn : juce::Component
{
    // Lays out the knob, the bar and the browser. The knob sits at 10..70 across and 200..260
    // down, left of the browser's 95..815, so its centre (40, 230) is outside the browser. The
    // browser and the menu are added hidden. The menu is added last and spans the whole editor, so
    // when shown it lies in front of every other child.
    explicit EditorStandIn (BrowserFixture& f) : bar (f.processor)
    {
        setSize (910, 505);
        knob.setBounds (10, 200, 60, 60);
        addAndMakeVisible (knob);
        bar.setBounds (59, 3, 166, 19);
        addAndMakeVisible (bar);
        auto& b = f.open();
        addChildComponent (b);
        b.setBounds (95, 30, 720, 440);
        bar.onOpenBrowser = [&b] { b.setBrowserVisible (! b.isVisible()); };
        addChildComponent (menu);
        menu.setBounds (getLocalBounds());
    }

    Knob knob;
    VNBankBar bar;
    InlineMenu menu;
};

enum class Outside
{
    click,
    doubleClick,
    clickWithMenuOpen,
    doubleClickOnBarName
};

struct OutsideCase
{
    const char* name;
    Outside what;
    bool openAfter;
    int knobPresses;
};
} // namespace

// Every case expects the knob to receive no press. A click outside the browser closes it and is
// swallowed; with the menu open, the browser stays open instead.
TEST (BrowserGestures, ClicksOutsideCloseTheBrowserAndReachNothingBelow)
{
    J294_NEEDS_DISPLAY();
    const OutsideCase cases[] = {
        { "click", Outside::click, false, 0 },
        { "double-click", Outside::doubleClick, false, 0 },
        { "click with a menu open", Outside::clickWithMenuOpen, true, 0 },
        { "double-click on the bar's name", Outside::doubleClickOnBarName, true, 0 },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        EditorStandIn editor (f);
        DesktopDriver driver (editor);
        auto& b = *f.browser;
        const auto knobPoint = editor.knob.getBounds().getCentre().toFloat();

        switch (c.what)
        {
            case Outside::click:
                b.setBrowserVisible (true);
                driver.click (knobPoint);
                break;
            case Outside::doubleClick:
                b.setBrowserVisible (true);
                driver.doubleClick (knobPoint);
                break;
            case Outside::clickWithMenuOpen:
                b.setBrowserVisible (true);
                editor.menu.setVisible (true);
                driver.click (knobPoint);
                break;
            // This case never shows the browser first. The table expects a double-click on the
            // bar's name (inside 59..225 by 3..22, above the browser) to leave it open, so the
            // second click must not toggle it shut through onOpenBrowser.
            case Outside::doubleClickOnBarName:
                driver.doubleClick (editor.bar.getBounds().getCentre().toFloat());
                break;
        }

        EXPECT_EQ (b.isVisible(), c.openAfter) << c.name;
        EXPECT_EQ (editor.knob.presses, c.knobPresses) << c.name;
    }
}

TEST (BrowserGestures, AfterTheSwallowTimeTheEditorTakesClicksAgain)
{
    J294_NEEDS_DISPLAY();
    BrowserFixture f;
    EditorStandIn editor (f);
    DesktopDriver driver (editor);
    auto& b = *f.browser;
    const auto knobPoint = editor.knob.getBounds().getCentre().toFloat();

    b.setBrowserVisible (true);
    driver.click (knobPoint);
    // The first click outside closes the browser; the clicks that follow are checked against the
    // swallow time.
    ASSERT_FALSE (b.isVisible());
    driver.pause();
    driver.click (knobPoint);
    EXPECT_EQ (editor.knob.presses, 0) << "within the double-click time the catcher still swallows";

    // Moving the fixture's clock past the swallow time lets the next click reach the knob.
    f.clock.now += 1000;
    driver.pause();
    driver.click (knobPoint);
    EXPECT_EQ (editor.knob.presses, 1);

    // CLOSE leaves no swallow time: the next click reaches the editor at once.
    b.setBrowserVisible (true);
    b.closeButton.triggerClick();
    dispatchFor (20);
    driver.pause();
    driver.click (knobPoint);
    EXPECT_EQ (editor.knob.presses, 2);
}

TEST (BrowserGestures, ClicksInsideTheBrowserReachItAfterTheEditorWasResized)
{
    J294_NEEDS_DISPLAY();
    BrowserFixture f;
    EditorStandIn editor (f);
    DesktopDriver driver (editor);
    auto& b = *f.browser;
    b.setBrowserVisible (true);
    editor.setSize (1000, 560);
    // Adding the browser's position turns the centre of the CLOSE button from browser coordinates
    // into editor coordinates, the space the driver clicks in. This checks that the catcher
    // followed the resize.
    driver.click ((b.getPosition() + b.closeButton.getBounds().getCentre()).toFloat());
    dispatchFor (20);
    EXPECT_FALSE (b.isVisible()) << "CLOSE was reached through the catcher";
}
