// The editor's own clicks: the scope-view cycle and what it remembers, the help line beside it, and
// the About window with its link, its close click and the children it hides and restores.
#include "EditorTestSupport.h"

#include "presets/GlobalSettingsFile.h"
#include "processor/GlobalSettings.h"

using editortest::centreInEditor;
using editortest::EditorFixture;
using editortest::Look;
using widgettest::DesktopDriver;

namespace
{
juce::Array<juce::Component*> visibleChildren (PluginEditor& editor)
{
    juce::Array<juce::Component*> shown;
    for (auto* child : editor.getChildren())
        if (child->isVisible())
            shown.add (child);
    return shown;
}
} // namespace

TEST (ViewSwitches, ClicksInTheScopeCircleCycleTheViewsAndRememberTheXYOne)
{
    J294_NEEDS_DISPLAY();
    for (const auto look : { Look::skinned, Look::vector })
    {
        EditorFixture f (look);
        auto& editor = f.open();
        f.processor.scopeView = 0;
        DesktopDriver driver (editor);
        const auto scope = centreInEditor (editor, editor.goniometer);

        // (button, view after the click, "scope_style" after it)
        const struct
        {
            bool right;
            int view, style;
        } steps[] = { { false, 2, 2 }, { false, 1, 2 }, { false, 0, 0 }, { true, 1, 0 }, { true, 2, 2 }, { true, 0, 0 } };
        for (const auto& step : steps)
        {
            f.processor.viewSettingsDirty = false;
            driver.pause();
            if (step.right)
                driver.rightClick (scope);
            else
                driver.click (scope);
            EXPECT_EQ (f.processor.scopeView.load(), step.view);
            EXPECT_TRUE (f.processor.viewSettingsDirty.load());
            EXPECT_EQ (scopeStyleSetting.load(), step.style);
            EXPECT_EQ (openGlobalSettings()->getIntValue ("scope_style", -1), step.style);
            EXPECT_EQ (editor.goniometer.isTransfer, step.view == 1);
            EXPECT_EQ (editor.goniometer.isLine, step.view == 2);
        }
        EXPECT_FALSE (tooltipsOnSetting.load());
    }
}

TEST (ViewSwitches, OutsideTheCircleAndWithAMonoInputAClickIsTheHelpLinesOnly)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    f.processor.scopeView = 0;
    DesktopDriver driver (editor);

    // The goniometer's corner lies outside its circle.
    const auto corner = editor.getLocalPoint (&editor.goniometer, juce::Point<int> (2, 2)).toFloat();
    driver.click (corner);
    EXPECT_EQ (f.processor.scopeView.load(), 0);

    editor.monoInput = true;
    driver.pause();
    driver.click (centreInEditor (editor, editor.goniometer));
    EXPECT_EQ (f.processor.scopeView.load(), 0);

    driver.pause();
    driver.click (editor.helpLineArea().getCentre());
    EXPECT_TRUE (tooltipsOnSetting.load());
}

TEST (ViewSwitches, TheAboutWindowHidesEverythingElseAndAClickOffItsLinkClosesIt)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    juce::StringArray opened;
    editor.openExternally = [&opened] (const juce::String& target)
    {
        opened.add (target);
        return true;
    };
    editor.showMenu();
    const auto before = [&]
    {
        auto shown = visibleChildren (editor);
        shown.removeFirstMatchingValue (&editor.inlineMenu);
        shown.removeFirstMatchingValue (&editor.inlineMenu.getBackdrop());
        return shown;
    }();

    editor.showAbout();
    EXPECT_TRUE (editor.isOverlayOpen());
    EXPECT_TRUE (editor.aboutBackdrop.isValid());
    f.tick();
    EXPECT_TRUE (editor.aboutWindow.isVisible());
    for (auto* child : visibleChildren (editor))
        EXPECT_TRUE (child == &editor.aboutWindow || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr);
    EXPECT_EQ (editor.aboutWindow.getBounds(), juce::Rectangle<int> (227, 126, 455, 252));

    DesktopDriver driver (editor);
    // The link opens the maker's site through the editor's launcher and keeps the window.
    driver.click (centreInEditor (editor, editor.aboutWindow.hyperlink));
    EXPECT_EQ (opened, juce::StringArray (VersionWindowGui::makerSiteAddress));
    f.tick();
    EXPECT_TRUE (editor.aboutWindow.isVisible());

    // A click on the window, or beside it, closes it at the next tick.
    for (const auto at : { centreInEditor (editor, editor.aboutWindow), juce::Point<float> (20.0f, 20.0f) })
    {
        if (editor.aboutWindow.openFlag == 0)
        {
            editor.showAbout();
            f.tick();
        }
        driver.pause();
        driver.click (at);
        EXPECT_EQ (editor.aboutWindow.openFlag, 0);
        EXPECT_TRUE (editor.aboutWindow.isVisible());
        f.tick();
        EXPECT_FALSE (editor.aboutWindow.isVisible());
        EXPECT_EQ (visibleChildren (editor), before);
    }
    // The closing click reaches nothing else.
    EXPECT_FALSE (tooltipsOnSetting.load());
}

TEST (ViewSwitches, TheAboutTextNamesTheProductVersionBuildAndMakerAndScalesWithTheWindow)
{
    PluginProcessor processor;
    VersionWindowGui about (processor);
    EXPECT_TRUE (about.aboutText().startsWith ("J294 Tenvora v1.0.0\n\nBuild date: " + about.buildDate + "\n\n"));
    EXPECT_TRUE (about.aboutText().contains (about.buildYear + " Velloran"));
    EXPECT_EQ (about.buildYear, about.buildDate.getLastCharacters (4));
    EXPECT_TRUE (about.buildDate.matchesWildcard ("??? * ????", false)) << about.buildDate;

    about.setSize (960, 500);
    EXPECT_EQ (about.hyperlink.getBounds(), juce::Rectangle<int> (48, 460, 864, 30));
}

TEST (ViewSwitches, TheBackdropIsTheContentBoxBlurred)
{
    EditorFixture f (Look::vector);
    auto& editor = f.open();
    editor.setSize (1000, 505); // letterboxed: the content box is narrower than the window
    const auto picture = editor.blurredSnapshot();
    EXPECT_EQ (picture.getBounds(), editor.fitContentBox().withZeroOrigin());

    // A white square on black: the blur spreads it by three pixels, keeps its middle white, and
    // darkens the picture's own edges, beyond which lies transparent black.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    image.clear (image.getBounds(), juce::Colours::black);
    image.clear ({ 10, 10, 20, 20 }, juce::Colours::white);
    PluginEditor::gaussianBlur (image);
    const auto brightness = [&image] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };
    EXPECT_NEAR (brightness (20, 20), 1.0f, 0.01f);
    EXPECT_GT (brightness (8, 20), 0.05f);
    EXPECT_LT (brightness (8, 20), brightness (10, 20));
    EXPECT_LT (brightness (10, 20), 0.75f);
    EXPECT_NEAR (brightness (5, 20), 0.0f, 0.01f);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 255);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200);
    // Symmetric: the kernel has no direction.
    EXPECT_EQ (image.getPixelAt (8, 20), image.getPixelAt (31, 20));
    EXPECT_EQ (image.getPixelAt (20, 8), image.getPixelAt (8, 20));
}
