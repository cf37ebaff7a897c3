// The mapping panel's layout at the editor's smallest and largest sizes, its drawing and its teardown.
#include "PanelTestSupport.h"

#include "ui/widgets/Palette.h"

using namespace j294test;
using namespace ParameterIds;

namespace
{
using Rect = juce::Rectangle<int>;

// One panel size and the bounds its parts must take, each rectangle given as x, y, width, height
// in the panel's own coordinates.
struct Layout
{
    int width, height;
    Rect title, search, table;
    int rowHeight;
    // In the order Inspect::buttons returns them: Clear All, Load, Save, Set As Default, Close.
    std::vector<Rect> buttons;
    // Header widths for column IDs 1 to 5, held at index ID minus one; at 860 wide, 0.14 and 0.16
    // of the width give 120 and 138, both above the minimum.
    std::vector<int> columnWidths;
    // The confirmation box and the question's two buttons, as laid out once a question is asked.
    Rect box, deleteButton, cancelButton;
};

// Worked out by hand from the layout rules; the 360 x 260 figures are also the ones the design
// names for the smallest panel (rows 22 / 18 / 22, table rows 16, gaps 5; box 223 x 120 at 69, 70).
const Layout layouts[] {
    { 360, 260,
      { 8, 8, 344, 22 }, { 8, 35, 344, 18 }, { 8, 58, 344, 167 }, 16,
      { { 10, 230, 64, 22 }, { 78, 230, 64, 22 }, { 146, 230, 64, 22 }, { 214, 230, 64, 22 }, { 282, 230, 64, 22 } },
      { 144, 60, 60, 60, 60 }, // 0.14 and 0.16 of 344 fall below the 60 minimum
      { 69, 70, 223, 120 }, { 82, 154, 95, 36 }, { 185, 154, 94, 36 } },
    { 900, 620,
      { 20, 20, 860, 53 }, { 20, 85, 860, 43 }, { 20, 140, 860, 395 }, 37,
      { { 26, 547, 160, 53 }, { 198, 547, 160, 53 }, { 370, 547, 160, 53 }, { 542, 547, 160, 53 }, { 714, 547, 160, 53 } },
      { 361, 120, 120, 138, 120 },
      { 190, 171, 520, 279 }, { 221, 366, 220, 84 }, { 459, 366, 220, 84 } },
};

// Adds nothing to PanelTest; it only names the layout tests.
class PanelLayout : public PanelTest
{
};

// Compares each channel, alpha included, so a colour a few steps off still matches; by default
// each channel may differ by up to 2 of 255.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Pixels of the area clearly brighter than the table's background: text drawn over it. */
int textPixels (const juce::Image& image, Rect area)
{
    // Counts pixels whose green channel exceeds 0x70; the row stripes tested below have green 0x38
    // and 0x3d, so only lighter drawing is counted.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getGreen() > 0x70)
                ++count;
    return count;
}
} // namespace

TEST_F (PanelLayout, ChildrenAndConfirmationBoxFollowThePanelSize)
{
    // Both sizes run on one panel in turn, so the second pass also checks that a resize moves
    // parts that were already laid out.
    for (const auto& expected : layouts)
    {
        SCOPED_TRACE (juce::String (expected.width) + " x " + juce::String (expected.height));
        panel->setBounds (0, 0, expected.width, expected.height);

        EXPECT_EQ (Inspect::title (*panel).getBounds(), expected.title);
        EXPECT_EQ (Inspect::searchBox (*panel).getBounds(), expected.search);
        auto& table = Inspect::table (*panel);
        EXPECT_EQ (table.getBounds(), expected.table);
        EXPECT_EQ (table.getRowHeight(), expected.rowHeight);
        // The header is as tall as a row: 16 at the small size, 37 at the large one.
        EXPECT_EQ (table.getHeaderHeight(), expected.rowHeight);
        for (int column = 1; column <= 5; ++column)
            EXPECT_EQ (table.getHeader().getColumnWidth (column), expected.columnWidths[static_cast<size_t> (column - 1)])
                << "column " << column;

        const auto buttons = Inspect::buttons (*panel);
        // Indexes expected.buttons with the panel's own list, which has five buttons, as each
        // layout does.
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ (buttons[i]->getBounds(), expected.buttons[i]) << buttons[i]->getButtonText();

        auto& overlay = Inspect::overlay (*panel);
        // The overlay spans the whole panel even before any question is open.
        EXPECT_EQ (overlay.getBounds(), panel->getLocalBounds());
        // boxFor is static, so the box is checked from the size alone; at the small size it
        // centres 223 x 120, with (360 - 223) / 2 = 68.5 taken as 69 and (260 - 120) / 2 = 70.
        EXPECT_EQ (j294p::MidiMapManagePanel::ConfirmOverlay::boxFor (expected.width, expected.height), expected.box);
        // The question's buttons are read only after a question is asked, here with an action that
        // does nothing.
        panel->askConfirm ("Remove ALL 3 MIDI mappings?", [] {});
        EXPECT_EQ (Inspect::deleteButton (*panel).getBounds(), expected.deleteButton);
        EXPECT_EQ (Inspect::cancelButton (*panel).getBounds(), expected.cancelButton);
    }
}

TEST_F (PanelLayout, BoxLimitsHoldForPanelsOutsideTheEditorsRange)
{
    using Overlay = j294p::MidiMapManagePanel::ConfirmOverlay;
    // Below the limits the box stays 220 x 120 and still centres, so it overhangs the panel: (100
    // - 220) / 2 = -60 and (80 - 120) / 2 = -20.
    EXPECT_EQ (Overlay::boxFor (100, 80), Rect (-60, -20, 220, 120));
    // Above them it stops at 520 x 320: (2000 - 520) / 2 = 740 and (1000 - 320) / 2 = 340.
    EXPECT_EQ (Overlay::boxFor (2000, 1000), Rect (740, 340, 520, 320));
    // A size between the limits, where neither clamp applies.
    EXPECT_EQ (Overlay::boxFor (501, 303), Rect (95, 83, 311, 136));
}

TEST_F (PanelLayout, ConfirmationDimsThePanelAroundItsBox)
{
    const auto& palette = Palette::get();
    // The translucent dimming colour; the snapshot holds the overlay alone, so this colour appears
    // as it is rather than blended over the panel.
    const auto dimming = juce::Colour (0x8c151b1d);
    const auto boxFill = juce::Colour (0xff1f2628);

    for (const auto& expected : layouts)
    {
        SCOPED_TRACE (juce::String (expected.width) + " x " + juce::String (expected.height));
        panel->setBounds (0, 0, expected.width, expected.height);
        panel->askConfirm ("Remove ALL 3 MIDI mappings?", [] {});
        auto& overlay = Inspect::overlay (*panel);
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());

        const auto box = expected.box;
        const auto midY = box.getCentreY();
        // A point on the box's bottom edge between the two buttons, which reach down to that edge;
        // at the small size it is (177 + 185) / 2 = 181.
        const auto betweenButtons = (expected.deleteButton.getRight() + expected.cancelButton.getX()) / 2;
        // Each probe lies 2 pixels outside an edge; getRight and getBottom are already one past
        // the box, hence the + 1.
        EXPECT_TRUE (near (image.getPixelAt (4, 4), dimming)) << image.getPixelAt (4, 4).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (box.getX() - 2, midY), dimming));
        EXPECT_TRUE (near (image.getPixelAt (box.getRight() + 1, midY), dimming));
        EXPECT_TRUE (near (image.getPixelAt (box.getCentreX(), box.getY() - 2), dimming));
        EXPECT_TRUE (near (image.getPixelAt (betweenButtons, box.getBottom() + 1), dimming));

        // Three or four pixels in from each edge the fill is opaque and must match exactly.
        EXPECT_EQ (image.getPixelAt (box.getX() + 3, midY), boxFill);
        EXPECT_EQ (image.getPixelAt (box.getRight() - 4, midY), boxFill);
        EXPECT_EQ (image.getPixelAt (box.getCentreX(), box.getY() + 3), boxFill);
        EXPECT_EQ (image.getPixelAt (betweenButtons, box.getBottom() - 3), boxFill);
        // Ties the box fill to the palette's surface colour.
        EXPECT_EQ (palette.surface, boxFill);
    }
}

TEST_F (PanelLayout, EmptyMapShowsItsMessageButAnEmptySearchResultDoesNot)
{
    // At 501 wide the message area runs from x 40 to 461, 40 in from each side.
    panel->setBounds (0, 0, 501, 303);
    auto& table = Inspect::table (*panel);
    // The message area: below the header, inset from both sides, down to the panel's bottom.
    const Rect belowHeader (40, table.getY() + table.getHeaderHeight() + 1, 421,
                            table.getBottom() - table.getY() - table.getHeaderHeight() - 1);

    auto image = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_GT (textPixels (image, belowHeader), 100) << "no message under an empty map's header";

    // One binding hidden by a search leaves zero rows, yet no message may appear.
    bind ({ { 3, driveId } });
    search ("no such parameter");
    ASSERT_EQ (panel->getNumRows(), 0);
    image = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_EQ (textPixels (image, belowHeader), 0) << "a search that hides every row shows no message";

    // An empty search shows the row again, and the row's own text is what passes the 20-pixel
    // threshold.
    search ({});
    image = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_GT (textPixels (image, belowHeader), 20) << "the row itself is drawn";
}

TEST_F (PanelLayout, RowsAlternateAndTheSelectedRowIsTinted)
{
    // Three bindings, so rows 0 and 1 both exist.
    bind ({ { 3, driveId }, { 50, mixId }, { 90, driveId } });
    const int width = 200, height = 16;

    // For each row, first the unselected stripe and then the selected colour; the selected colour
    // has alpha 0x38, so on the cleared image a selected row shows the tint with no stripe beneath
    // it.
    const std::pair<bool, juce::Colour> cases[][2] {
        { { false, juce::Colour (0xff2f383a) }, { true, juce::Colour (0x387a5a20) } },
        { { false, juce::Colour (0xff353d3f) }, { true, juce::Colour (0x387a5a20) } },
    };
    for (int row = 0; row < 2; ++row)
        for (const auto& [selected, colour] : cases[row])
        {
            // true clears the image to transparent, so only what paintRowBackground draws shows.
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            panel->paintRowBackground (g, row, width, height, selected);
            EXPECT_TRUE (near (image.getPixelAt (width / 2, height / 2), colour, 1))
                << "row " << row << (selected ? " selected" : "");
        }
}

TEST_F (PanelLayout, DestructionLeavesThePanelsLookInstalledNowhere)
{
    // Sits inside the panel and, when the panel gives its look up, checks that no component still
    // uses it: the look is a member that dies before the buttons do.
    struct Probe : juce::Component
    {
        void lookAndFeelChanged() override
        {
            auto* panel = getParentComponent();
            // Ignores changes made while the panel still has its own look; only the switch to the
            // default look starts the check.
            if (panel == nullptr || &panel->getLookAndFeel() != &juce::LookAndFeel::getDefaultLookAndFeel())
                return;
            panelGaveItUp = true;
            // Cleared so that a later switch reports the tree as it stands at that moment.
            stillStyled.clear();
            collect (*panel);
        }

        void collect (juce::Component& component)
        {
            if (&component.getLookAndFeel() != &juce::LookAndFeel::getDefaultLookAndFeel())
                stillStyled.push_back (component.getName());
            for (auto* child : component.getChildren())
                collect (*child);
        }

        bool panelGaveItUp = false;
        std::vector<juce::String> stillStyled;
    };

    Probe probe;
    // Added hidden; lookAndFeelChanged still reaches it as a child of the panel.
    panel->addChildComponent (probe);
    auto* look = &panel->getLookAndFeel();
    // The panel must start with its own look, or the probe could never see it given up.
    ASSERT_NE (look, &juce::LookAndFeel::getDefaultLookAndFeel());
    for (auto* button : Inspect::buttons (*panel))
        EXPECT_EQ (&button->getLookAndFeel(), look);
    EXPECT_EQ (&Inspect::deleteButton (*panel).getLookAndFeel(), look) << "the question's buttons take the panel's";
    auto& clearAll = *Inspect::buttons (*panel)[0];
    // For a button 50 pixels high, the panel's look gives a 21-pixel font.
    EXPECT_FLOAT_EQ (clearAll.getLookAndFeel().getTextButtonFont (clearAll, 50).getHeight(), 21.0f);

    // Destroying the panel is what fires the probe; the probe is a local and outlives the panel.
    panel.reset();
    EXPECT_TRUE (probe.panelGaveItUp);
    // gtest evaluates the streamed front() only when the check fails, that is, when the list is
    // not empty.
    EXPECT_TRUE (probe.stillStyled.empty()) << probe.stillStyled.front();
    // The dying panel detached the probe, so the probe has no parent left when it is destroyed.
    EXPECT_EQ (probe.getParentComponent(), nullptr);
}
