// Layout at any window size, the opening width and where it is kept, resize limits per display and
// host, and whether the host's window is mapped.
#include "ui/editor/PluginEditor.h"

#include "platform/ProductConstants.h"
#include "presets/PresetFile.h"
#include "ui/editor/X11Window.h"
#include "ui/widgets/Showing.h"

#include <cmath>

namespace
{
/** Ties go to the even neighbour, as a double's default rounding does. */
int nearest (double x)
{
    return (int) std::nearbyint (x);
}

int heightForWidth (int width)
{
    return nearest (width * static_cast<double> (PluginEditor::designHeight) / PluginEditor::designWidth);
}

struct Placement
{
    juce::Rectangle<float> skinned;
    juce::Rectangle<float> vector; // empty: not shown in the vector look
};

// Design rectangles on the 910 x 505 canvas.
const Placement depthPlace { { 54.5f, 71.5f, 83.0f, 86.0f }, { 14.0f, 44.0f, 96.0f, 68.0f } };
const Placement modulationPlace { { 212.5f, 71.5f, 83.0f, 86.0f }, { 116.0f, 44.0f, 198.0f, 118.0f } };
const Placement platePlace { { 615.0f, 71.5f, 83.0f, 86.0f }, { 560.0f, 44.0f, 146.0f, 118.0f } };
const Placement mismatchPlace { { 773.0f, 71.5f, 83.0f, 86.0f }, { 737.0f, 44.0f, 96.0f, 68.0f } };
const Placement vuPlace { { 350.0f, 70.0f, 220.0f, 145.0f }, { 356.0f, 46.0f, 196.0f, 114.0f } };
const Placement lampsPlace { { 190.0f, 177.5f, 128.0f, 37.5f }, { 314.0f, 44.0f, 34.0f, 200.0f } };
const Placement scopePlace { { 350.0f, 245.0f, 212.5f, 232.5f }, { 354.0f, 166.0f, 200.0f, 200.0f } };
const Placement helpPlace { { 47.5f, 481.0f, 816.0f, 19.5f }, { 14.0f, 372.0f, 844.0f, 18.0f } };
const Placement presetBarPlace { { 59.5f, 3.0f, 166.5f, 19.0f }, { 122.0f, 15.0f, 226.0f, 21.0f } };
const Placement browserPlace { { 95.0f, 30.0f, 720.0f, 440.0f }, { 16.0f, 58.0f, 720.0f, 336.0f } };
const Placement menuPlace { { 875.5f, 3.0f, 31.0f, 19.0f }, { 834.0f, 14.0f, 24.0f, 24.0f } };
const juce::Rectangle<float> bypassPlace { 4.5f, 3.0f, 30.0f, 19.0f };
const juce::Rectangle<float> prevPlace { 37.5f, 3.0f, 19.5f, 19.0f };
const juce::Rectangle<float> nextPlace { 228.5f, 3.0f, 19.5f, 19.0f };
const juce::Rectangle<float> tipsPlace { 763.5f, 3.0f, 20.0f, 19.0f };
const juce::Rectangle<float> learnPlace { 739.5f, 3.0f, 20.0f, 19.0f };
const juce::Rectangle<float> abSwitchPlace { 787.5f, 3.0f, 48.0f, 19.0f };
const juce::Rectangle<float> abCopyPlace { 839.5f, 3.0f, 32.0f, 19.0f };

float approximateScale (const juce::Component& c)
{
    return juce::jmax (0.1f, juce::Component::getApproximateScaleFactorForComponent (&c));
}

juce::String hostFileName()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName();
}
} // namespace

//==============================================================================
juce::Rectangle<int> PluginEditor::fitContentBox (juce::Rectangle<int> bounds)
{
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    if (w <= 0 || h <= 0)
        return bounds;

    const auto widthForHeight = nearest (h * aspectRatio);
    const auto heightForWidth = nearest (w / aspectRatio);
    if (std::abs (widthForHeight - w) <= 1 || std::abs (heightForWidth - h) <= 1)
        return bounds;

    const auto boxWidth = juce::jmin (widthForHeight, w);
    const auto boxHeight = heightForWidth < h && widthForHeight >= w ? heightForWidth : h;
    return { bounds.getX() + w / 2 - boxWidth / 2, bounds.getY() + h / 2 - boxHeight / 2, boxWidth, boxHeight };
}

juce::Rectangle<int> PluginEditor::designToPixels (juce::Rectangle<float> design, juce::Rectangle<int> box)
{
    // Multiplied before divided: v x (bw / 910) rounds the ratio first and lands a pixel short at
    // some widths (1131 among them).
    const auto bw = (float) box.getWidth(), bh = (float) box.getHeight();
    const auto x = [bw] (float v) { return (int) (v * bw / (float) designWidth); };
    const auto y = [bh] (float v) { return (int) (v * bh / (float) designHeight); };
    return { box.getX() + x (design.getX()), box.getY() + y (design.getY()), x (design.getWidth()), y (design.getHeight()) };
}

void PluginEditor::resized()
{
    if (! shrinkingToDisplay && approximateScale (*this) > 1.01f)
    {
        const auto limit = maxWidthForDisplay (displayUnderEditor());
        if (limit < getWidth())
        {
            // The nested resized lays the window out at its new size.
            const juce::ScopedValueSetter<bool> shrinking (shrinkingToDisplay, true);
            setSize (limit, heightForWidth (limit));
            return;
        }
    }

    storeEditorWidth();

    const auto box = fitContentBox();
    knobPanel.setBounds (box);
    layoutChildren (box);
    aboutWindow.setBounds (box.getX() + box.getWidth() / 4, box.getY() + box.getHeight() / 4, box.getWidth() / 2,
                           box.getHeight() / 2);
    layoutScale = (float) box.getWidth() / (float) designWidth;

    // The panels over the window follow its size, so their buttons never leave it.
    if (midiPanel != nullptr)
        midiPanel->setBounds (midiPanelBounds());
    if (replaceQuestion != nullptr)
        replaceQuestion->setBounds (getLocalBounds());

    // The host's resize corner stays above the skin.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            child->toFront (false);
}

void PluginEditor::layoutChildren (juce::Rectangle<int> box)
{
    const auto place = [&] (juce::Component& c, const Placement& p)
    {
        c.setBounds (designToPixels (backgroundOk ? p.skinned : p.vector, box));
    };

    for (auto [meter, p] : { std::pair<juce::Component*, const Placement*> { &depthFace, &depthPlace },
                             { &modMeter, &modulationPlace }, { &sagMeter, &platePlace },
                             { &mismatchFace, &mismatchPlace }, { &vuMeter, &vuPlace },
                             { &limitLamps, &lampsPlace }, { &goniometer, &scopePlace } })
        place (*meter, *p);

    place (helpLabel, helpPlace);
    helpLabel.setFont (helpLabel.getFont().withHeight (15.0f * (float) box.getWidth() / (float) designWidth));
    place (menuButton, menuPlace);
    if (bankBar != nullptr && bankBrowser != nullptr)
    {
        place (*bankBar, presetBarPlace);
        place (*bankBrowser, browserPlace);
    }

    const std::pair<juce::Component*, juce::Rectangle<float>> icons[] = {
        { bypassIcon.get(), bypassPlace }, { prevIcon.get(), prevPlace },           { nextIcon.get(), nextPlace },
        { tipsIcon.get(), tipsPlace },     { midiLearnButton.get(), learnPlace },   { abSwitchIcon.get(), abSwitchPlace },
        { abCopyIcon.get(), abCopyPlace },
    };
    for (const auto& [icon, design] : icons)
        if (icon != nullptr)
            icon->setBounds (designToPixels (design, box));
}

juce::Rectangle<float> PluginEditor::helpLineArea() const
{
    // Unrounded, unlike the label's pixel bounds: the whole drawn line takes the click.
    const auto box = fitContentBox().toFloat();
    const auto& design = backgroundOk ? helpPlace.skinned : helpPlace.vector;
    const auto x = [&box] (float v) { return v * box.getWidth() / (float) designWidth; };
    const auto y = [&box] (float v) { return v * box.getHeight() / (float) designHeight; };
    return { box.getX() + x (design.getX()), box.getY() + y (design.getY()), x (design.getWidth()), y (design.getHeight()) };
}

//==============================================================================
const juce::Displays::Display* PluginEditor::displayUnderEditor() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // JUCE learns where an embedded window is on screen only when that window moves inside its parent:
    // the host's own window dragged to another display never reaches it. The X server knows.
    if (auto* peer = getPeer())
        if (const auto area = j294x11::windowAreaOnScreen (peer->getNativeHandle()))
            return displays.getDisplayForRect ({ area->x, area->y, area->width, area->height }, true);
    return displays.getDisplayForRect (getScreenBounds());
}

int PluginEditor::widthLimitFor (juce::Rectangle<int> userArea, float scale)
{
    // No display at all (JUCE reports none without an X server): the window keeps its full range
    // rather than a limit of 0 that it could never be opened or resized at.
    if (userArea.isEmpty())
        return maximumWidth;

    const auto s = juce::jmax (0.1f, scale);
    const auto byHeight = nearest (0.9f * (float) userArea.getHeight() * (float) designWidth / (float) designHeight / s);
    const auto byWidth = nearest (0.9f * (float) userArea.getWidth() / s);
    return juce::jmin (byHeight, byWidth, maximumWidth);
}

int PluginEditor::maxWidthForDisplay (const juce::Displays::Display* display) const
{
    juce::Rectangle<int> area;
    if (display != nullptr)
        area = display->userArea;
    else
        for (const auto& each : juce::Desktop::getInstance().getDisplays().displays)
            area = area.isEmpty() ? each.userArea : area.getUnion (each.userArea);
    return widthLimitFor (area, approximateScale (*this));
}

int PluginEditor::fitInitialWidth()
{
    const auto saved = pluginProcessor.hasStoredEditorWidth();
    const auto max = maxWidthForDisplay (displayUnderEditor());
    auto width = saved ? pluginProcessor.editorWidth.load() : 0;
    if (width <= 0)
        width = readDefaultWindowWidth();
    if (width <= 0)
        return juce::jmin (max, designWidth);
    return juce::jlimit (juce::jmin (max, minimumWidth), max, width);
}

void PluginEditor::setupHostWindow()
{
    setResizable (true, true);
    if (auto* hostConstrainer = getConstrainer())
        hostConstrainer->setFixedAspectRatio (aspectRatio);

    const auto width = fitInitialWidth();
    const auto height = heightForWidth (width);
    setSize (width, height);
    updateResizeLimits();
    // Some hosts only take a new size hint when the size changes: step off it and back.
    setSize (getWidth() + 1, getHeight() + 1);
    setSize (width, height);
}

void PluginEditor::storeEditorWidth()
{
    pluginProcessor.storeEditorWidth (fitContentBox().getWidth());
}

PluginEditor::SizeLimits PluginEditor::sizeLimitsFor (int maxWidth, const juce::String& hostFileName, float scale)
{
    auto minW = minimumWidth, minH = 252;
    if (hostFileName.toLowerCase().contains ("reaper"))
    {
        const auto s = juce::jmax (0.1f, scale);
        const auto l = s > 1.0f ? (double) s : 1.0;
        minW = nearest (455.0 / l);
        minH = nearest (252.5 / l);
    }

    // A display too small for the minimum lowers it to what the display allows.
    const auto maxH = heightForWidth (maxWidth);
    return { juce::jmin (minW, maxWidth), juce::jmin (minH, maxH), maxWidth, maxH };
}

void PluginEditor::updateResizeLimits()
{
    lastDisplay = displayUnderEditor();
    const auto limits = sizeLimitsFor (maxWidthForDisplay (lastDisplay), hostFileName(), approximateScale (*this));

    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    minWidth = limits.minWidth;
    minHeight = limits.minHeight;
    sizeConstrainer.setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);

    // These hosts fight a host-driven resize of a VST3 window: only the editor's own corner resizes it.
    if (pluginProcessor.wrapperType == juce::AudioProcessor::wrapperType_VST3 && isArdourOrMixbusHost())
        setResizable (false, true);
}

void PluginEditor::clampToDisplay (bool nudge)
{
    const auto max = maxWidthForDisplay (displayUnderEditor());
    if (max < getWidth())
    {
        setSize (max, heightForWidth (max));
    }
    else if (nudge && getWidth() > 1)
    {
        const auto width = getWidth(), height = getHeight();
        setSize (width - 1, height);
        setSize (width, height);
    }
}

void PluginEditor::moved()
{
    followDisplay();
}

void PluginEditor::followDisplay()
{
    // JUCE rebuilds its list of displays when they change, so a pointer alone may miss a new display
    // that took an old one's place: a limit that no longer matches the display counts as a change too.
    const auto* display = displayUnderEditor();
    if (display != nullptr
        && (display != lastDisplay || maxWidthForDisplay (display) != sizeConstrainer.getMaximumWidth()))
        updateResizeLimits();
}

void PluginEditor::setScaleFactor (float newScale)
{
    // A host hands the view its scale as it attaches it, mostly the one the editor has already: the
    // window's size then stays as it is, and a nudge would only ask the host for two sizes in vain.
    const auto ownScale = std::sqrt (std::abs (getTransform().getDeterminant()));
    const auto scaleChanges = ! juce::approximatelyEqual (newScale, ownScale);

    juce::AudioProcessorEditor::setScaleFactor (newScale);
    updateResizeLimits();
    clampToDisplay (false);

    if (! scaleChanges)
        return;
    displayNudgePending = true;
    nudgeOnceInWindow();
}

void PluginEditor::parentHierarchyChanged()
{
    // The wrapper's window that holds the editor comes to the front on every click, which takes the
    // keyboard (the host's shortcuts with it) for a click on a knob or a switch. The components that
    // take keys ask for them themselves.
    for (auto* holder = getParentComponent(); holder != nullptr; holder = holder->getParentComponent())
        holder->setBroughtToFrontOnMouseClick (false);

    nudgeOnceInWindow();
}

void PluginEditor::nudgeOnceInWindow()
{
    // The nudge that makes some hosts take the new size is posted only once the editor is in the
    // host's window. A host may set the scale before it attaches the window, and until it does, the
    // plug-in's messages can run on a thread of JUCE's own: a message posted then would resize the
    // host's window from that thread.
    if (! displayNudgePending || getPeer() == nullptr)
        return;
    displayNudgePending = false;

    juce::Component::SafePointer<PluginEditor> editor (this);
    juce::MessageManager::callAsync ([editor]
    {
        if (editor != nullptr)
            editor->clampToDisplay (true);
    });
}

bool PluginEditor::isArdourOrMixbusHost()
{
    return isArdourOrMixbusHost (hostFileName());
}

bool PluginEditor::isArdourOrMixbusHost (const juce::String& hostFileName)
{
    const auto name = hostFileName.toLowerCase();
    return name.contains ("ardour") || name.contains ("mixbus");
}

bool PluginEditor::isHostWindowViewable() const
{
    // A window the window manager iconified is unmapped, which X's map state reports.
    if (! j294::isVisibleInWindow (*this))
        return false;
    auto* peer = getPeer();
    return peer != nullptr && j294x11::isWindowViewable (peer->getNativeHandle());
}
