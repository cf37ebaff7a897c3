// The browser's yes/no question: what OK and CANCEL run, one question at a time, and its layout.
#include "BrowserTestSupport.h"

using namespace browsertest;

namespace
{
// Opens the browser, shows it and stops its timer, so no tick runs between a test's steps.
VNBankBrowser& shown (BrowserFixture& f)
{
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();
    return b;
}

const juce::KeyPress returnKey { juce::KeyPress::returnKey };
} // namespace

TEST (BrowserConfirmPanel, WithoutAnActionOkOnlyHides)
{
    BrowserFixture f;
    auto& b = shown (f);

    // Each round asks again after the last one closed, once closing through OK and once through
    // Return.
    for (const auto byKey : { false, true })
    {
        // An empty action means OK only hides the panel.
        b.confirm ("Sure?", {});
        ASSERT_TRUE (b.warningPanel.isVisible());
        EXPECT_TRUE (b.isPanelOpen());
        EXPECT_EQ (b.warningPanel.message, "Sure?");
        // Return, passed to handleBrowserKey with no component, counts as handled and acts like
        // OK.
        if (byKey)
            EXPECT_TRUE (b.handleBrowserKey (returnKey, nullptr));
        else
            b.warningPanel.okButton.onClick();
        EXPECT_FALSE (b.warningPanel.isVisible()) << (byKey ? "Return" : "OK");
    }
}

TEST (BrowserConfirmPanel, ButtonsWithoutCallbacks)
{
    // A panel built on its own starts hidden.
    VNBankBrowser::WarningInlinePanel panel;
    EXPECT_FALSE (panel.isVisible());
    panel.setVisible (true);

    // Nothing to confirm: OK does nothing; CANCEL still closes the panel.
    panel.okButton.onClick();
    EXPECT_TRUE (panel.isVisible());
    panel.cancelButton.onClick();
    EXPECT_FALSE (panel.isVisible());
}

TEST (BrowserConfirmPanel, ASecondQuestionReplacesTheFirst)
{
    BrowserFixture f;
    auto& b = shown (f);
    juce::StringArray ran;

    b.confirm ("First?", [&] { ran.add ("first"); });
    // The second question drops the first action, so OK runs only the second.
    b.confirm ("Second?", [&] { ran.add ("second"); });
    EXPECT_EQ (b.warningPanel.message, "Second?");
    b.warningPanel.okButton.onClick();
    EXPECT_EQ (ran, juce::StringArray ("second"));

    // CANCEL runs nothing.
    b.confirm ("Third?", [&] { ran.add ("third"); });
    b.warningPanel.cancelButton.onClick();
    EXPECT_FALSE (b.warningPanel.isVisible());
    EXPECT_EQ (ran, juce::StringArray ("second"));
}

TEST (BrowserConfirmPanel, AnActionThatAsksAgainLeavesTheNewQuestionOpen)
{
    BrowserFixture f;
    auto& b = shown (f);
    juce::StringArray ran;

    b.confirm ("First?", [&]
    {
        // The panel is already hidden when the action runs, so the question asked inside it stays
        // open after the action returns.
        EXPECT_FALSE (b.warningPanel.isVisible());
        ran.add ("first");
        b.confirm ("Really?", [&] { ran.add ("really"); });
        ran.add ("first ended");
    });

    b.warningPanel.okButton.onClick();
    EXPECT_TRUE (b.warningPanel.isVisible());
    EXPECT_EQ (b.warningPanel.message, "Really?");
    // The first action ran to its end, and the new question stayed open.
    EXPECT_EQ (ran, juce::StringArray ({ "first", "first ended" }));

    EXPECT_TRUE (b.handleBrowserKey (returnKey, nullptr));
    EXPECT_FALSE (b.warningPanel.isVisible());
    EXPECT_EQ (ran, juce::StringArray ({ "first", "first ended", "really" }));
}

TEST (BrowserConfirmPanel, AQuestionClosesTheSavePanel)
{
    BrowserFixture f;
    auto& b = shown (f);
    b.doSave (true);
    ASSERT_TRUE (b.savePanel.isVisible());

    // Asking a question hides the save panel, so only one panel shows at a time.
    b.confirm ("Sure?", {});
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_TRUE (b.warningPanel.isVisible());
}

TEST (BrowserConfirmPanel, LayoutScalesAndNeverOverlaps)
{
    BrowserFixture f;
    auto& b = shown (f);

    b.confirm ("Sure?", {});
    const auto& panel = b.warningPanel;
    // At the fixture's default size the panel is 576x176 at (72,132). CANCEL ends 16 px from the
    // right (576 - 16 - 90 = 470), and OK sits a further 8 px to its left (470 - 8 - 90 = 372).
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (72, 132, 576, 176));
    EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (470, 140, 90, 24));
    EXPECT_EQ (panel.okButton.getBounds(), juce::Rectangle<int> (372, 140, 90, 24));

    for (const auto width : { 1440, 360, 100, 40, 8, 1 })
    {
        // Heights keep the 720:440 ratio; a width of 360 gives a height of 220.
        b.setSize (width, width * 440 / 720);
        // s is the panel's scale against its 576 px default, and d() scales a default length by
        // it.
        const auto s = (float) panel.getWidth() / 576.0f;
        const auto d = [s] (float length) { return juce::roundToInt (length * s); };
        const auto ok = panel.okButton.getBounds();
        const auto cancel = panel.cancelButton.getBounds();

        EXPECT_TRUE (panel.getLocalBounds().contains (cancel) || cancel.isEmpty()) << width;
        EXPECT_TRUE (panel.getLocalBounds().contains (ok) || ok.isEmpty()) << width;
        EXPECT_GE (ok.getWidth(), 0) << width;
        EXPECT_LE (ok.getRight(), cancel.getX()) << width;
        EXPECT_EQ (cancel.getRight(), panel.getWidth() - d (16)) << width;
        // A button is 24 px tall scaled, but never taller than what is left after two scaled 12 px
        // margins, and never below zero; the width follows the same rule with two 16 px margins.
        EXPECT_EQ (cancel.getHeight(), std::min (d (24), std::max (0, panel.getHeight() - 2 * d (12)))) << width;
        EXPECT_EQ (cancel.getWidth(), std::min (d (90), std::max (0, panel.getWidth() - 2 * d (16)))) << width;
        if (width == 1440)
        {
            // At 1440 wide, OK is 180 px, twice its 90 px default.
            EXPECT_EQ (ok.getWidth(), 180);
        }
    }
}
