// The mapping panel's removals through its confirmation layer, and its file and close buttons.
#include "PanelTestSupport.h"

using namespace j294test;
using namespace ParameterIds;

namespace
{
// Every removal test runs at 501 x 303, a size between the editor's smallest and largest.
class PanelRemoval : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        panel->setBounds (0, 0, 501, 303);
    }

    juce::TextButton& clearAllButton() { return *Inspect::buttons (*panel)[0]; }
    // Calls the question's handlers directly, with no mouse event.
    void pressDelete() { Inspect::deleteButton (*panel).onClick(); }
    void pressCancel() { Inspect::cancelButton (*panel).onClick(); }
};
} // namespace

TEST_F (PanelRemoval, ClearOnOneRowRemovesOnlyThatControllerOfTheParameter)
{
    bind ({ { 3, driveId }, { 50, mixId }, { 90, driveId } });

    // Column 5 is the clear column; the row is found by its controller because the shown rows
    // follow the sort.
    clickCell (shownIndexOf (90), 5);
    ASSERT_TRUE (overlayShown());
    EXPECT_EQ (Inspect::overlay (*panel).message, "Remove this MIDI mapping?\n\nDrive   CC 90");
    EXPECT_EQ (map().listMappings().size(), 3u) << "nothing goes before the answer";

    pressDelete();
    EXPECT_FALSE (overlayShown());
    // Only controller 90's binding goes, though controller 3 binds the same parameter.
    EXPECT_EQ (map().listMappings(), (Mappings { { 3, driveId }, { 50, mixId } }));
    EXPECT_EQ (shownControllers(), (std::vector<int> { 3, 50 }));
    // The removal is saved at once: dirty stays false, and a fresh map reads the same two bindings
    // from the Current file.
    EXPECT_FALSE (map().dirty);
    EXPECT_EQ (startupMappings(), (Mappings { { 3, driveId }, { 50, mixId } }));
}

TEST_F (PanelRemoval, CancelAndClicksOutsideTheClearColumnChangeNothing)
{
    bind ({ { 3, driveId }, { 50, mixId } });

    // Columns 1 to 4 never ask; row 2 lies past the two rows, and row -1 is no row at all.
    for (const int column : { 1, 2, 3, 4 })
        clickCell (0, column);
    clickCell (2, 5);
    clickCell (-1, 5);
    EXPECT_FALSE (overlayShown());

    clickCell (0, 5);
    ASSERT_TRUE (overlayShown());
    pressCancel();
    EXPECT_FALSE (overlayShown());
    EXPECT_EQ (map().listMappings(), (Mappings { { 3, driveId }, { 50, mixId } }));
    EXPECT_EQ (shownControllers(), (std::vector<int> { 3, 50 }));
    EXPECT_FALSE (map().dirty);
    // No Current file appears, so cancelling writes nothing.
    EXPECT_FALSE (currentMapFile().exists());
}

TEST_F (PanelRemoval, ASecondQuestionReplacesTheFirstOnesAction)
{
    bind ({ { 3, driveId }, { 50, mixId } });

    clickCell (shownIndexOf (3), 5);
    // Only one question is open at a time; the second click replaces the first one's message and
    // action.
    clickCell (shownIndexOf (50), 5);
    EXPECT_EQ (Inspect::overlay (*panel).message, "Remove this MIDI mapping?\n\nMix   CC 50");

    pressDelete();
    EXPECT_EQ (map().listMappings(), (Mappings { { 3, driveId } }));
}

TEST_F (PanelRemoval, AControllerRelearnedBeforeTheAnswerKeepsItsNewBinding)
{
    bind ({ { 7, driveId } });
    clickCell (0, 5);

    // While the question is open, controller 7 is learned by Sag.
    ASSERT_TRUE (map().armLearn (sagId));
    // With learn armed, a message on controller 7, here at value 0, rebinds that controller to
    // Sag.
    map().handleControllerMessage (7, 0);
    map().dirty = false;

    pressDelete();
    // The delete leaves controller 7 bound to Sag: the question was about its binding to Drive,
    // which the relearn had already replaced.
    EXPECT_EQ (map().listMappings(), (Mappings { { 7, sagId } }));
    EXPECT_EQ (shownControllers(), (std::vector<int> { 7 }));
    EXPECT_EQ (Inspect::shownRows (*panel)[0].parameterName, "Sag");
}

TEST_F (PanelRemoval, ClearAllAsksWithTheCountAndRemovesEveryBinding)
{
    bind ({ { 3, driveId }, { 50, mixId }, { 90, driveId } });

    clearAllButton().onClick();
    ASSERT_TRUE (overlayShown());
    // The message counts the bindings it will remove.
    EXPECT_EQ (Inspect::overlay (*panel).message, "Remove ALL 3 MIDI mappings?");

    pressCancel();
    EXPECT_EQ (map().listMappings().size(), 3u);

    clearAllButton().onClick();
    pressDelete();
    EXPECT_FALSE (overlayShown());
    EXPECT_TRUE (map().listMappings().empty());
    EXPECT_TRUE (Inspect::allRows (*panel).empty());
    EXPECT_EQ (panel->getNumRows(), 0);
    // Clearing still writes the Current file, now with no bindings, and a new map started from it
    // has none.
    ASSERT_TRUE (currentMapFile().existsAsFile());
    EXPECT_TRUE (startupMappings().empty());
}

TEST_F (PanelRemoval, ClearAllWithNothingBoundAsksNothing)
{
    clearAllButton().onClick();
    EXPECT_FALSE (overlayShown());
    EXPECT_FALSE (currentMapFile().exists());
}

TEST_F (PanelRemoval, WhileTheQuestionIsOpenNothingBelowItCanBeClicked)
{
    bind ({ { 3, driveId } });
    panel->setVisible (true); // only a visible component takes part in hit tests
    auto& table = Inspect::table (*panel);
    const auto tablePoint = table.getBounds().getCentre();

    std::vector<juce::Point<int>> targets { tablePoint };
    for (auto* button : Inspect::buttons (*panel))
    {
        // Before the question, each button and the table take their own hits, so the later checks
        // test something.
        ASSERT_EQ (panel->getComponentAt (button->getBounds().getCentre()), button);
        targets.push_back (button->getBounds().getCentre());
    }
    auto* tableHit = panel->getComponentAt (tablePoint);
    ASSERT_TRUE (tableHit == &table || table.isParentOf (tableHit));

    clickCell (0, 5);
    auto& overlay = Inspect::overlay (*panel);
    // Once a question is asked, the overlay spans the panel, and every earlier target hits the
    // overlay or one of its children.
    EXPECT_EQ (overlay.getBounds(), panel->getLocalBounds());
    for (const auto point : targets)
    {
        auto* hit = panel->getComponentAt (point);
        EXPECT_TRUE (hit == &overlay || overlay.isParentOf (hit)) << point.toString();
    }
}

TEST_F (PanelRemoval, FileButtonsRunTheirCallbacksAndDoNothingWithoutThem)
{
    const auto buttons = Inspect::buttons (*panel);
    // Indices 1, 2 and 4 are Load, Save and Close; 3, Set As Default, is tested below.
    const auto loadSaveClose = { buttons[1], buttons[2], buttons[4] };

    for (auto* button : loadSaveClose)
        button->onClick(); // no callbacks yet: nothing happens

    std::vector<juce::String> calls;
    panel->onLoad = [&] { calls.push_back ("load"); };
    panel->onSave = [&] { calls.push_back ("save"); };
    panel->onClose = [&] { calls.push_back ("close"); };
    for (auto* button : loadSaveClose)
        button->onClick();
    // Each button runs only its own callback, once, in the order pressed.
    EXPECT_EQ (calls, (std::vector<juce::String> { "load", "save", "close" }));
}

TEST_F (PanelRemoval, SetAsDefaultWritesTheBindingsIntoTheDefaultFile)
{
    bind ({ { 3, driveId }, { 50, mixId } });

    // Index 3 is Set As Default.
    Inspect::buttons (*panel)[3]->onClick();
    ASSERT_TRUE (defaultMapFile().existsAsFile());
    EXPECT_FALSE (currentMapFile().exists()) << "Default is written, not Current";

    // With no Current file, a new map starts from the Default file.
    EXPECT_EQ (startupMappings(), (Mappings { { 3, driveId }, { 50, mixId } }));
}
