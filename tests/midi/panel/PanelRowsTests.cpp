// The mapping panel's rows: filtering by the search text, sorting, and the refresh while shown.
#include "PanelTestSupport.h"

using namespace j294test;
using namespace ParameterIds;

namespace
{
// Fourteen bindings, several parameters bound to more than one controller, for the search cases.
class PanelRows : public PanelTest
{
protected:
    // Controller 7 and 70..79 are what "CC7" must find; 17, 107 and 127 hold a 7 but not after "cc".
    const Mappings bindings { { 7, driveId },  { 17, sagId },  { 70, mixId },   { 71, biasId },    { 72, depthId },
                              { 73, inputId }, { 74, trimId }, { 75, driveId }, { 76, mismatchId }, { 77, bypassId },
                              { 78, sagId },   { 79, mixId },  { 107, biasId }, { 127, depthId } };

    // Controllers in the listed order, which is ascending and so matches the panel's starting
    // sort.
    std::vector<int> allControllers() const
    {
        std::vector<int> ccs;
        for (const auto& [cc, id] : bindings)
            ccs.push_back (cc);
        return ccs;
    }
};

// Gives the rows controllers 0, 1, 2 and so on in the given order, all with the same ID, so only
// the names differ and equal names can show whether input order is kept.
std::vector<Row> rowsNamed (std::initializer_list<const char*> names)
{
    std::vector<Row> rows;
    int cc = 0;
    for (const auto* name : names)
        rows.push_back ({ cc++, "id", name });
    return rows;
}

std::vector<juce::String> namesOf (const std::vector<Row>& rows)
{
    std::vector<juce::String> names;
    for (const auto& row : rows)
        names.push_back (row.parameterName);
    return names;
}
} // namespace

TEST_F (PanelRows, EveryBindingIsARowWithTheParametersNameInControllerOrder)
{
    // Bound out of order; the rows come out by ascending controller.
    bind ({ { 90, driveId }, { 3, driveId }, { 50, mixId } });

    const auto& rows = Inspect::allRows (*panel);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].cc, 3);
    EXPECT_EQ (rows[0].parameterId, driveId);
    EXPECT_EQ (rows[0].parameterName, "Drive");
    EXPECT_EQ (rows[1].parameterName, "Mix");
    EXPECT_EQ (rows[2].cc, 90);
    EXPECT_EQ (panel->getNumRows(), 3);
}

TEST_F (PanelRows, SearchMatchesNameIdAndControllerIgnoringCaseAndOuterSpaces)
{
    bind (bindings);

    struct Case
    {
        const char* query;
        std::vector<int> expected;
    };
    // The results fit a case-blind substring test, after trimming, against the name, the ID and
    // "cc" joined to the number: "cc70" contains "cc7" while "cc17" and "cc107" do not, "cc 7" is
    // in none, and "1" finds every number that holds a 1.
    const Case cases[] {
        { "CC7", { 7, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79 } },
        { "  cc7 ", { 7, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79 } },
        { "cc 7", {} },
        { "drive", { 7, 75 } },
        { "VN_J294_SAG", { 17, 78 } },
        { "tube mis", { 76 } },
        { "1", { 17, 71, 107, 127 } },
        { "J294", allControllers() }, // every ID holds it
        { "trim cc74", {} },       // the name and the ID come first, not the controller
        { "nothing like it", {} },
        { "", allControllers() },
        { "   ", allControllers() },
    };

    for (const auto& c : cases)
    {
        search (c.query);
        EXPECT_EQ (shownControllers(), c.expected) << "query \"" << c.query << "\"";
        EXPECT_EQ (panel->getNumRows(), static_cast<int> (c.expected.size()));
    }
}

TEST_F (PanelRows, ControllerHeaderSortsBothWaysAndNameHeaderSortsByName)
{
    bind ({ { 3, driveId }, { 50, mixId }, { 90, driveId }, { 10, biasId }, { 64, bypassId } });

    // The starting sort is column 2, the controller, forwards.
    EXPECT_EQ (Inspect::table (*panel).getHeader().getSortColumnId(), 2);
    EXPECT_TRUE (Inspect::table (*panel).getHeader().isSortedForwards());
    EXPECT_EQ (shownControllers(), (std::vector<int> { 3, 10, 50, 64, 90 }));

    panel->sortOrderChanged (2, false);
    EXPECT_EQ (shownControllers(), (std::vector<int> { 90, 64, 50, 10, 3 }));

    // Equal names keep their current order: the two Drive rows stay in descending controller order.
    panel->sortOrderChanged (1, true);
    EXPECT_EQ (shownControllers(), (std::vector<int> { 10, 64, 90, 3, 50 })); // Bias Bypass Drive Drive Mix

    panel->sortOrderChanged (1, false);
    // Reversing the name sort still keeps the Drive pair as 90 then 3, so ties are not reversed.
    EXPECT_EQ (shownControllers(), (std::vector<int> { 50, 90, 3, 64, 10 }));

    // A refresh starts again from controller order, so equal names come out ascending.
    panel->refreshFromMap();
    // The name column and its direction survive the refresh; only the ties re-form from ascending
    // controllers.
    EXPECT_EQ (shownControllers(), (std::vector<int> { 50, 3, 90, 64, 10 }));
}

TEST_F (PanelRows, ChannelModeAndClearColumnsLeaveTheOrderAlone)
{
    bind ({ { 3, driveId }, { 50, mixId }, { 10, biasId } });
    panel->sortOrderChanged (2, false);
    const auto before = shownControllers();

    // Columns 3, 4 and 5 in either direction must leave the rows, the sort column and the
    // direction as they were.
    for (const int column : { 3, 4, 5 })
        for (const bool forwards : { true, false })
        {
            panel->sortOrderChanged (column, forwards);
            EXPECT_EQ (shownControllers(), before) << "column " << column;
            EXPECT_EQ (Inspect::sortColumn (*panel), 2);
            EXPECT_FALSE (Inspect::sortForwards (*panel));
        }
}

TEST_F (PanelRows, NamesSortInNaturalOrderWithoutRegardToCase)
{
    // setRows bypasses the map, so the names can be chosen freely.
    Inspect::setRows (*panel, rowsNamed ({ "Band 10", "band 2", "Alpha", "Band 1", "alpha" }));

    panel->sortOrderChanged (1, true);
    // Natural order puts "Band 2" before "Band 10"; "Alpha" and "alpha" compare equal and keep
    // their input order.
    EXPECT_EQ (namesOf (Inspect::shownRows (*panel)),
               (std::vector<juce::String> { "Alpha", "alpha", "Band 1", "band 2", "Band 10" }));

    panel->sortOrderChanged (1, false);
    // Descending, the equal pair still reads "Alpha" then "alpha", so ties keep input order in
    // both directions.
    EXPECT_EQ (namesOf (Inspect::shownRows (*panel)),
               (std::vector<juce::String> { "Band 10", "band 2", "Band 1", "Alpha", "alpha" }));
}

TEST_F (PanelRows, ShowingStartsTheHalfSecondRefreshAndHidingStopsIt)
{
    EXPECT_FALSE (panel->isTimerRunning()) << "the constructor starts no timer";

    panel->setVisible (true);
    EXPECT_TRUE (panel->isTimerRunning());
    EXPECT_EQ (panel->getTimerInterval(), 500);

    panel->setVisible (false);
    EXPECT_FALSE (panel->isTimerRunning());
}

TEST_F (PanelRows, ABindingLearnedWhileShownAppearsAtTheNextTickInItsSortedPlace)
{
    bind ({ { 7, driveId }, { 70, mixId }, { 79, biasId }, { 20, sagId } });
    panel->setVisible (true);
    // Search and descending sort are set before the learn, to check that both apply to the new
    // row.
    search ("CC7");
    panel->sortOrderChanged (2, false);
    ASSERT_EQ (shownControllers(), (std::vector<int> { 79, 70, 7 }));

    // The audio thread learns controller 75 for Depth while the panel is open.
    ASSERT_TRUE (map().armLearn (depthId));
    map().handleControllerMessage (75, 64);
    EXPECT_EQ (shownControllers(), (std::vector<int> { 79, 70, 7 })) << "nothing changes between ticks";

    // The tick rebuilds the rows from the map and applies the search and sort again: 75 matches
    // "CC7" and falls between 79 and 70.
    panel->timerCallback();
    EXPECT_EQ (shownControllers(), (std::vector<int> { 79, 75, 70, 7 }));
    // The refresh leaves the search text as it was typed.
    EXPECT_EQ (Inspect::searchBox (*panel).getText(), "CC7");

    // Hiding and showing again keeps the search and the order too.
    panel->setVisible (false);
    panel->setVisible (true);
    EXPECT_EQ (shownControllers(), (std::vector<int> { 79, 75, 70, 7 }));
}
