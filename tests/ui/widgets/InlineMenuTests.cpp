// The in-window menu: size and placement, the result contract, keys, page links, mouse and drawing.
#include "ui/widgets/InlineMenu.h"
#include "ui/widgets/Palette.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Item = InlineMenu::Item;
using Pages = std::vector<InlineMenu::Page>;

// The host's whole area; placement keeps the menu 4 pixels inside it, as the placement cases show.
const juce::Rectangle<int> canvas { 0, 0, 910, 505 };

// Ids run from 1, so the row reached by n presses of Down from no hover reports id n.
InlineMenu::Page shortPage (int rows)
{
    InlineMenu::Page page;
    for (int i = 0; i < rows; ++i)
        page.push_back (InlineMenu::makeItem (i + 1, "Row " + juce::String (i + 1)));
    return page;
}

// Every test shares one host sized to the canvas and one menu, and each show replaces the pages,
// the anchor and the callback.
struct MenuFixture : ::testing::Test
{
    MenuFixture() { host.setSize (910, 505); }

    void show (Pages pages, juce::Point<int> at = { 100, 100 }, std::function<void (int)> callback = {})
    {
        menu.show (host, at, canvas, std::move (pages), std::move (callback));
    }

    // Returns what keyPressed returns: true only when the menu took the key.
    bool press (int keyCode) { return menu.keyPressed (juce::KeyPress (keyCode)); }

    juce::Component host;
    InlineMenu menu;
};
} // namespace

//==============================================================================
TEST_F (MenuFixture, ShortRowsGiveTheMinimumWidthAndLongTextTheMaximum)
{
    // 3 rows of 22 plus 4 pixels of padding at top and bottom gives 74. Short labels fall back to
    // minimumWidth, and a very long one is cut to maximumWidth.
    show ({ shortPage (3) });
    EXPECT_EQ (menu.getWidth(), InlineMenu::minimumWidth);
    EXPECT_EQ (menu.getHeight(), 8 + 3 * 22);

    show ({ { InlineMenu::makeItem (1, juce::String::repeatedString ("Long preset name ", 10)) } });
    EXPECT_EQ (menu.getWidth(), InlineMenu::maximumWidth);
}

TEST_F (MenuFixture, RowHeightsAddUpWithPadding)
{
    show ({ { InlineMenu::makeHeader ("Presets"), InlineMenu::makeItem (1, "Load"), InlineMenu::makeSeparator(),
              InlineMenu::makeItem (2, "Save", false) } });
    // Headers are 18 high, separators 7 and items 22 whether enabled or not, all inside the same 4
    // + 4 padding.
    EXPECT_EQ (menu.getHeight(), 4 + 18 + 22 + 7 + 22 + 4);
}

TEST_F (MenuFixture, PlacementAroundTheAnchor)
{
    // 8 + 20 x 22 = 448, too tall to fit above or below an anchor at y 250 within the margins of a
    // 505-high canvas.
    const auto tall = shortPage (20); // 448 high
    struct Case
    {
        const char* what;
        juce::Point<int> anchor;
        InlineMenu::Page page;
        juce::Point<int> expectedTopLeft;
    };
    // The menu goes below and right of the anchor when it fits. At x 850, the 150-wide menu would
    // pass 906, so it moves left to 756. At y 480, the 74-high menu would pass 501, so it goes
    // above with its top at 406. When neither side fits, it sits on the bottom margin (505 - 4 -
    // 448 = 53), 4 to the right of the anchor or, lacking room, 150 + 4 to its left. Anchors off
    // the canvas clamp to (4, 4).
    const Case cases[] = {
        { "below and right of the anchor", { 100, 100 }, shortPage (3), { 100, 100 } },
        { "pushed in from the right edge", { 850, 100 }, shortPage (3), { 910 - 4 - 150, 100 } },
        { "above an anchor near the bottom", { 100, 480 }, shortPage (3), { 100, 480 - 74 } },
        { "fits neither way: on the bottom edge, right of the anchor", { 100, 250 }, tall, { 104, 505 - 4 - 448 } },
        { "fits neither way, no room on the right: left of the anchor", { 800, 250 }, tall, { 800 - 150 - 4, 53 } },
        { "kept 4 inside the top left", { -30, -30 }, shortPage (3), { 4, 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        show ({ c.page }, c.anchor);
        EXPECT_EQ (menu.getPosition(), c.expectedTopLeft);
    }
}

//==============================================================================
TEST_F (MenuFixture, ResultIsReportedOnceAfterTheMenuClosed)
{
    // The callback checks the menu as it runs: it must already be hidden, closed, back on page 0
    // and without its backdrop. Two presses of Down from no hover reach row 1, id 2.
    int calls = 0, result = 0;
    bool closedWhenCalled = false;
    show ({ shortPage (3) }, { 100, 100 }, [&] (int id) {
        ++calls;
        result = id;
        closedWhenCalled = ! menu.isVisible() && ! menu.isOpen() && menu.currentPage() == 0
                           && ! menu.getBackdrop().isVisible();
    });

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (result, 2);
    EXPECT_TRUE (closedWhenCalled);

    // Nothing is left to call a second time.
    EXPECT_FALSE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (calls, 1);
}

// Escape, a press on the backdrop, close() and a new show each end a showing without a result. The
// last show passes an empty callback, so the later Return reaches nothing.
TEST_F (MenuFixture, DismissalsNeverCallTheCallback)
{
    int calls = 0;
    const auto counting = [&] (int) { ++calls; };

    show ({ shortPage (2) }, { 100, 100 }, counting);
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (menu.isOpen());
    EXPECT_FALSE (menu.isVisible());

    show ({ shortPage (2) }, { 100, 100 }, counting);
    menu.getBackdrop().mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                    0.0f, 0.0f, 0.0f, 0.0f, &menu.getBackdrop(), &menu.getBackdrop(),
                                                    juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE (menu.isOpen());
    EXPECT_FALSE (menu.getBackdrop().isVisible());

    show ({ shortPage (2) }, { 100, 100 }, counting);
    menu.close();

    show ({ shortPage (2) }, { 100, 100 }, counting);
    show ({ shortPage (2) }, { 100, 100 }, {}); // replaces the callback
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);

    EXPECT_EQ (calls, 0);
}

// Destroying an open menu also takes its backdrop, which it parents to the host, off the host, and
// calls nothing.
TEST_F (MenuFixture, DestroyingAnOpenMenuCallsNothing)
{
    int calls = 0;
    {
        InlineMenu local;
        local.show (host, { 10, 10 }, canvas, { shortPage (2) }, [&] (int) { ++calls; });
        EXPECT_EQ (local.getBackdrop().getParentComponent(), &host);
    }
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

// The first menu is fully closed before its callback runs, so a show from inside the callback
// reopens the same menu at the new anchor, and it stays open with its own callback.
TEST_F (MenuFixture, CallbackMayOpenAFollowUpMenu)
{
    int followUpResult = 0;
    show ({ shortPage (2) }, { 100, 100 }, [&] (int) {
        show ({ { InlineMenu::makeItem (42, "Are you sure?") } }, { 200, 200 },
              [&] (int id) { followUpResult = id; });
    });

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);

    ASSERT_TRUE (menu.isOpen());
    EXPECT_TRUE (menu.isVisible());
    EXPECT_TRUE (menu.getBackdrop().isVisible());
    EXPECT_EQ (menu.getPosition(), juce::Point<int> (200, 200));

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (followUpResult, 42);
}

// An empty page list never opens the menu, and when the menu is already open it changes neither
// the position nor the callback.
TEST_F (MenuFixture, EmptyPageListIsIgnoredEvenWhileOpen)
{
    show ({}, { 100, 100 });
    EXPECT_FALSE (menu.isOpen());
    EXPECT_FALSE (menu.isVisible());

    int result = 0;
    show ({ shortPage (2) }, { 100, 100 }, [&] (int id) { result = id; });
    show ({}, { 300, 300 }, [] (int) {});
    EXPECT_TRUE (menu.isOpen());
    EXPECT_EQ (menu.getPosition(), juce::Point<int> (100, 100));

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (result, 1); // the first showing's callback survived
}

// Both are children of the host. The backdrop covers the whole canvas, and the menu sits later in
// the child order, so it lies on top of the backdrop.
TEST_F (MenuFixture, MenuLiesAboveItsBackdrop)
{
    show ({ shortPage (1) });
    EXPECT_EQ (menu.getParentComponent(), &host);
    EXPECT_EQ (menu.getBackdrop().getBounds(), canvas);
    EXPECT_GT (host.getIndexOfChildComponent (&menu), host.getIndexOfChildComponent (&menu.getBackdrop()));
}

//==============================================================================
TEST_F (MenuFixture, ArrowKeysSkipRowsThatCannotBeChosen)
{
    // The rows are 0 header, 1 A, 2 separator, 3 disabled B, 4 C and 5 header. Down from no hover
    // goes to 1, then past the separator and the disabled row to 4, and stops there. Up stops at
    // 1, and Home and End pick the first and last selectable rows.
    show ({ { InlineMenu::makeHeader ("Head"), InlineMenu::makeItem (1, "A"), InlineMenu::makeSeparator(),
              InlineMenu::makeItem (2, "B", false), InlineMenu::makeItem (3, "C"), InlineMenu::makeHeader ("Tail") } });

    EXPECT_EQ (menu.hoveredRow(), -1);
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (menu.hoveredRow(), 1);
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (menu.hoveredRow(), 4);
    EXPECT_TRUE (press (juce::KeyPress::downKey)); // nothing selectable below: stays
    EXPECT_EQ (menu.hoveredRow(), 4);
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (menu.hoveredRow(), 1);
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (menu.hoveredRow(), 1);
    EXPECT_TRUE (press (juce::KeyPress::endKey));
    EXPECT_EQ (menu.hoveredRow(), 4);
    EXPECT_TRUE (press (juce::KeyPress::homeKey));
    EXPECT_EQ (menu.hoveredRow(), 1);
    EXPECT_FALSE (press (juce::KeyPress::rightKey)); // a result row is no page link
    EXPECT_FALSE (press ('x'));
    EXPECT_TRUE (menu.isOpen());
}

// Home and End are taken but find no row, so the hover stays -1; Return and Left are not taken.
TEST_F (MenuFixture, KeysOnAPageWithoutSelectableRows)
{
    show ({ { InlineMenu::makeHeader ("Nothing here"), InlineMenu::makeSeparator() } });
    EXPECT_TRUE (press (juce::KeyPress::homeKey));
    EXPECT_EQ (menu.hoveredRow(), -1);
    EXPECT_TRUE (press (juce::KeyPress::endKey));
    EXPECT_EQ (menu.hoveredRow(), -1);
    EXPECT_FALSE (press (juce::KeyPress::returnKey));
    EXPECT_FALSE (press (juce::KeyPress::leftKey));
}

// Ids of 0 and -1 to -99 are results handed to the callback like positive ones; from -100 down
// they are page links, as the next test shows.
TEST_F (MenuFixture, NegativeIdsAboveMinusHundredAndZeroAreResults)
{
    for (auto id : { -1, -99, 0 })
    {
        SCOPED_TRACE (id);
        // 12345 is set first so that a missed call cannot pass for id 0.
        int result = 12345;
        show ({ { InlineMenu::makeItem (id, "Row") } }, { 100, 100 }, [&] (int chosen) { result = chosen; });
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (result, id);
    }
}

// -101 links to page 1 and -100 to page 0, while -107 names a page the list lacks. Right on a
// hovered link opens its page with no row hovered and lays the menu out for that page's rows. Left
// goes back to page 0, and Return on a link follows it too. No link ever reaches the callback.
TEST_F (MenuFixture, PageLinksSwitchPagesInPlace)
{
    int calls = 0;
    const auto pageZero = InlineMenu::Page { InlineMenu::makeItem (-101, "More"), InlineMenu::makeItem (-107, "Missing") };
    const auto pageOne = InlineMenu::Page { InlineMenu::makeItem (-100, "Back"),
                                            InlineMenu::makeItem (5, juce::String::repeatedString ("Wide ", 20)) };
    show ({ pageZero, pageOne }, { 100, 100 }, [&] (int) { ++calls; });
    const auto narrow = menu.getWidth();

    press (juce::KeyPress::downKey);
    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_EQ (menu.currentPage(), 1);
    EXPECT_EQ (menu.hoveredRow(), -1);
    EXPECT_GT (menu.getWidth(), narrow); // laid out again for the new page

    EXPECT_TRUE (press (juce::KeyPress::leftKey));
    EXPECT_EQ (menu.currentPage(), 0);

    // A link to a page that does not exist is hoverable, takes Return, and does nothing.
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    EXPECT_EQ (menu.hoveredRow(), 1);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (menu.currentPage(), 0);
    EXPECT_TRUE (menu.isOpen());

    // -100 links back to page 0.
    press (juce::KeyPress::homeKey);
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (menu.currentPage(), 1);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (menu.currentPage(), 0);
    EXPECT_EQ (calls, 0);
}

//==============================================================================
TEST_F (MenuFixture, ReleaseOverARowChoosesItAndOverAHeaderDoesNothing)
{
    J294_NEEDS_DISPLAY();
    widgettest::DesktopDriver driver (host);
    int result = 0;
    show ({ { InlineMenu::makeHeader ("Head"), InlineMenu::makeItem (7, "Seven"), InlineMenu::makeItem (8, "Eight") } },
          { 100, 100 }, [&] (int id) { result = id; });

    // Maps a y offset within the menu shown at (100, 100) to a point at x 150. 4 + 18 + 5 lands 5
    // pixels into the first item, below the 4-pixel padding and the 18-pixel header; 4 + 18 + 22 +
    // 5 does the same for the second item.
    const auto row = [&] (float y) { return juce::Point<float> (150.0f, 100.0f + y); };

    driver.moveTo (row (4 + 18 + 5));
    EXPECT_EQ (menu.hoveredRow(), 1);

    // Releasing over the header chooses nothing and leaves the menu open.
    driver.click (row (10)); // the header
    EXPECT_EQ (result, 0);
    EXPECT_TRUE (menu.isOpen());

    driver.pause();
    driver.click (row (4 + 18 + 22 + 5));
    EXPECT_EQ (result, 8);
    EXPECT_FALSE (menu.isOpen());
}

// The backdrop takes the press over the button at (600, 300, 100, 40), so the menu closes without
// a result and the button never gets the click.
TEST_F (MenuFixture, PressOnTheBackdropClosesTheMenuAndReachesNothingBelow)
{
    juce::TextButton below ("below");
    host.addAndMakeVisible (below);
    below.setBounds (600, 300, 100, 40);
    int clicks = 0, results = 0;
    below.onClick = [&] { ++clicks; };

    J294_NEEDS_DISPLAY();

    widgettest::DesktopDriver driver (host);
    show ({ shortPage (2) }, { 100, 100 }, [&] (int) { ++results; });
    driver.click ({ 650.0f, 320.0f });

    EXPECT_FALSE (menu.isOpen());
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (results, 0);
}

//==============================================================================
namespace
{
/** How far a region of the painted menu strays from the menu's background colour. */
int strayFromBackground (const juce::Image& image, juce::Rectangle<int> area)
{
    // The largest summed absolute red, green and blue difference from menuBackground over the
    // area. 0 means every pixel is background, and 765 is the most possible.
    const auto background = Palette::get().menuBackground;
    int most = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            most = juce::jmax (most, std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                                         + std::abs (c.getBlue() - background.getBlue()));
        }
    return most;
}

juce::Image paintMenu (InlineMenu& menu)
{
    // paintEntireComponent draws the menu, with any children, onto a cleared image of its size.
    juce::Image image (juce::Image::ARGB, menu.getWidth(), menu.getHeight(), true);
    juce::Graphics g (image);
    menu.paintEntireComponent (g, true);
    return image;
}
} // namespace

// Rows start under the 4-pixel top padding and are 22 high, so row 1 begins at y 26. Empty labels
// keep text out of the sampled areas. A ticked row must show a mark at the left, a forward link
// must show a chevron near the right edge, and a row without a tick must show nothing on the left.
// After following the -101 link, the -100 back link on page 1 must show no chevron.
TEST_F (MenuFixture, TickAndForwardChevronAreDrawnAndABackLinkHasNoChevron)
{
    show ({ { InlineMenu::makeItem (1, "", true, true), InlineMenu::makeItem (-101, "") },
            { InlineMenu::makeItem (-100, "") } });
    auto image = paintMenu (menu);
    const auto w = menu.getWidth();

    EXPECT_GT (strayFromBackground (image, { 6, 4 + 6, 11, 10 }), 60);           // tick of row 0
    EXPECT_GT (strayFromBackground (image, { w - 15, 26 + 6, 8, 11 }), 60);     // chevron of row 1
    EXPECT_LT (strayFromBackground (image, { 6, 26 + 6, 11, 10 }), 10);         // row 1 has no tick

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (menu.currentPage(), 1);
    image = paintMenu (menu);
    EXPECT_LT (strayFromBackground (image, { menu.getWidth() - 15, 4 + 6, 8, 11 }), 10);
}
