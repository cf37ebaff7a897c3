// The editor's own mouse and keys: the scope-view cycle, the About window's close click and the help
// line's click; and how the editor hides its children under the About window and the mapping panel.
#include "ui/editor/PluginEditor.h"

#include "presets/GlobalSettingsFile.h"
#include "processor/GlobalSettings.h"

#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
constexpr int xyDotsView = 0;
constexpr int transferView = 1;
constexpr int xyLineView = 2;

/** The next view: forward X-Y DOTS, X-Y LINE, TRANSFER; backward the other way round. */
int nextScopeView (int view, bool back)
{
    switch (view)
    {
        case xyDotsView: return back ? transferView : xyLineView;
        case transferView: return back ? xyLineView : xyDotsView;
        case xyLineView: return back ? xyDotsView : transferView;
        default: return back ? transferView : xyLineView;
    }
}
} // namespace

void PluginEditor::mouseDown (const juce::MouseEvent& e)
{
    if (aboutWindow.openFlag != 0)
    {
        // The timer hides the window at its next tick.
        if (! aboutWindow.hyperlink.isMouseOver (true))
            aboutWindow.openFlag = 0;
        return;
    }
    if ((midiPanel != nullptr && midiPanel->isVisible()) || (bankBrowser != nullptr && bankBrowser->isVisible()))
        return;
    if (inlineMenu.isVisible() || (e.originalComponent != this && e.originalComponent != &knobPanel))
        return;

    const auto right = juce::ModifierKeys::currentModifiers.isRightButtonDown();
    const auto position = e.getEventRelativeTo (this).position;
    if (isInScopeCircle (position))
    {
        switchScopeView (right || e.mods.isRightButtonDown());
        return;
    }
    if (! right)
        clickHelpLine (position);
}

bool PluginEditor::isInScopeCircle (juce::Point<float> position) const
{
    if (monoInput || ! goniometer.isShowing() || goniometer.getWidth() < 1)
        return false;

    return goniometer.isOnScreen (position - goniometer.getPosition().toFloat());
}

void PluginEditor::switchScopeView (bool back)
{
    const auto view = nextScopeView (pluginProcessor.scopeView.load(), back);
    pluginProcessor.scopeView.exchange (view);
    pluginProcessor.viewSettingsDirty.store (true);

    // TRANSFER is a look at the moment; a new instance starts in the last of the two X-Y views.
    if (view != transferView)
    {
        scopeStyleSetting.exchange (view);
        writeGlobalSetting ("scope_style", view);
    }

    if (goniometer.setView (view))
        goniometer.repaint();
    updateHelpStrip();
}

bool PluginEditor::keyPressed (const juce::KeyPress& key)
{
    // The question and the panel answer the keys even when the focus is not inside them (the host
    // hands the window a key before anything in it took the focus).
    if (replaceQuestion != nullptr && replaceQuestion->isVisible())
        return replaceQuestion->keyPressed (key);
    if (midiPanel == nullptr || ! midiPanel->isVisible())
        return false;
    if (midiPanel->keyPressed (key))
        return true;
    if (key != juce::KeyPress::escapeKey)
        return false;
    closeMidiManagePanel();
    return true;
}

//==============================================================================
void PluginEditor::hideChildrenForOverlay()
{
    inlineMenu.close();
    if (! hiddenForOverlay.isEmpty())
        return;

    for (auto* child : getChildren())
    {
        if (! child->isVisible() || child == &aboutWindow || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            continue;
        child->setVisible (false);
        hiddenForOverlay.add (child);
    }
}

void PluginEditor::restoreHiddenChildren()
{
    for (auto* child : hiddenForOverlay)
        child->setVisible (true);
    hiddenForOverlay.clearQuick();
    hiddenForOverlay.minimiseStorageOverheads();
}

void PluginEditor::gaussianBlur (juce::Image& image)
{
    constexpr int taps = 7;
    constexpr int half = taps / 2;
    constexpr double radius = 3.0;

    std::array<double, taps> gauss {};
    for (int k = 0; k < taps; ++k)
        gauss[(size_t) k] = std::exp (-(double) ((k - half) * (k - half)) / (2.0 * radius * radius));
    const auto sum = std::accumulate (gauss.begin(), gauss.end(), 0.0);
    std::array<float, taps> weights {};
    for (size_t k = 0; k < taps; ++k)
        weights[k] = (float) (gauss[k] / sum);

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto width = data.width, height = data.height;
    std::vector<float> rows ((size_t) (width * height * 4));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* out = &rows[(size_t) ((y * width + x) * 4)];
            for (int k = 0; k < taps; ++k)
                if (const auto sx = x + k - half; sx >= 0 && sx < width)
                {
                    const auto* in = data.getPixelPointer (sx, y);
                    for (int c = 0; c < 4; ++c)
                        out[c] += weights[(size_t) k] * (float) in[c];
                }
        }

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::array<float, 4> sums {};
            for (int k = 0; k < taps; ++k)
                if (const auto sy = y + k - half; sy >= 0 && sy < height)
                {
                    const auto* in = &rows[(size_t) ((sy * width + x) * 4)];
                    for (int c = 0; c < 4; ++c)
                        sums[(size_t) c] += weights[(size_t) k] * in[c];
                }
            auto* pixel = data.getPixelPointer (x, y);
            for (int c = 0; c < 4; ++c)
                pixel[c] = (juce::uint8) juce::jmin (255, juce::roundToInt (sums[(size_t) c]));
        }
}
juce::Image PluginEditor::blurredSnapshot()
{
    auto image = createComponentSnapshot (fitContentBox(), true, 1.0f);
    if (! image.isValid())
        return {};
    image = image.convertedToFormat (juce::Image::ARGB);
    gaussianBlur (image);
    return image;
}

void PluginEditor::showAbout()
{
    const auto snapshot = blurredSnapshot();

    // A window closed by a click but not yet hidden by the timer is put away first, so that the
    // children it hid are back before they are hidden again.
    if (aboutWindow.openFlag == 0 && aboutShown != 0)
    {
        aboutWindow.setVisible (false);
        aboutShown = 0;
        restoreHiddenChildren();
    }
    aboutWindow.openFlag = 1;
    aboutBackdrop = snapshot;
}
