// Where the module's own window draws its controls on the screen, for tests that click them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hosttest
{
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
    // the browser at (95, 30), its search row 22 high inside a 10 margin, its lists 38 below its top
    // edge, rows 24 high, the folder column 190 wide, the preset column 8 to its right, SAVE AS the
    // third and CLOSE the sixth of the action row; the save panel a sixth and an eighth of the
    // browser in from its sides, its NAME row 24 below the panel's top, DESCRIPTION 42 below that, OK
    // the second button from the right of its bottom row.
    juce::Point<int> presetName() const { return at (142.0f, 12.0f); }
    juce::Point<int> searchField() const { return at (250.0f, 51.0f); }
    juce::Point<int> folderRow (int row) const { return at (200.0f, 80.0f + 24.0f * (float) row); }
    juce::Point<int> presetRow (int row) const { return at (554.0f, 80.0f + 24.0f * (float) row); }
    juce::Point<int> saveAsButton() const { return at (394.0f, 448.0f); }
    juce::Point<int> closeButton() const { return at (745.0f, 448.0f); }
    juce::Point<int> savePanelName() const { return at (439.0f, 120.0f); }
    juce::Point<int> savePanelDescription() const { return at (454.0f, 176.0f); }
    juce::Point<int> savePanelOk() const { return at (540.0f, 392.0f); }
    static constexpr int visibleRows = 13;

private:
    juce::Point<int> origin;
    float scale;
};
} // namespace hosttest
