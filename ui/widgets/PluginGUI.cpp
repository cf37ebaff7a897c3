// Knob panel: construction and attachments, both layouts, hover and neutralise marks, value-label
// steps, the MATCH lamp and its click, and the Mix legend hotspots of the image layout.
#include "ui/widgets/PluginGUI.h"

#include "platform/ParameterGesture.h"
#include "platform/ProductConstants.h"
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<float>;

// One row per knob. lookId goes to KnobGroup. The bounds are in design units. neutraliseBit is
// this knob's bit in the masks used by hoveredKnobBit and setNeutralisedKnobs. parameterId is a
// reference, so the ids it names must outlive this table.
struct KnobSpec
{
    const juce::String& parameterId;
    int lookId;
    const char* caption;
    Rect imageBounds;
    Rect vectorBounds;
    Rect captionBounds;
    int neutraliseBit;
    /** Vertical hit-circle centre (factor of half the height) in the image layout. */
    float hitCentreY;
    /** Full-range drag as a multiple of the knob's width in the image layout. */
    float dragScale;
};

// Small knobs: the picture's circle sits at the top of a 92-unit box; big knobs: of a 118.5-unit box.
constexpr float smallKnobCentre = 70.0f / 92.0f;
// The hit centre factor is taken from half the height: 70 / 92 ≈ 0.76 puts the centre 0.38 × 92 =
// 35 units down, the middle of a 70-unit circle at the top of the box. Sag's box is 92.5 units, so
// it has its own factor.
constexpr float sagKnobCentre = 70.5f / 92.5f;
constexpr float bigKnobCentre = 96.5f / 118.5f;
// A small knob needs a drag of twice its width for its full range; a big knob needs one width.
constexpr float smallKnobDragScale = 2.0f;
constexpr float bigKnobDragScale = 1.0f;

// In the panel's knob order (PluginGUI::Knob); positions in design units of the 910 x 505 canvas.
const KnobSpec& knobSpec (int index)
{
    // Rows must follow the PluginGUI::Knob order, because index is a Knob value. The eight
    // neutralise bits cover 0x01 to 0x80, each exactly once.
    static const KnobSpec specs[PluginGUI::numKnobs] = {
        { ParameterIds::depthId, 7, "Depth", { 77.5f, 264.5f, 70.5f, 92.0f }, { 30, 130, 64, 62 },
          { 14, 114, 96, 14 }, 0x80, smallKnobCentre, smallKnobDragScale },
        { ParameterIds::mismatchId, 8, "Tube Mismatch", { 766.0f, 264.5f, 70.5f, 92.0f }, { 753, 130, 64, 62 },
          { 712, 114, 146, 14 }, 0x08, smallKnobCentre, smallKnobDragScale },
        { ParameterIds::driveId, 1, "Drive", { 225.5f, 264.5f, 70.5f, 92.0f }, { 183, 180, 64, 62 },
          { 167, 167, 96, 12 }, 0x01, smallKnobCentre, smallKnobDragScale },
        { ParameterIds::sagId, 2, "Sag", { 617.5f, 264.5f, 70.0f, 92.5f }, { 601, 180, 64, 62 },
          { 560, 166, 146, 12 }, 0x02, sagKnobCentre, smallKnobDragScale },
        { ParameterIds::biasId, 3, "Bias", { 211.0f, 370.0f, 101.0f, 118.5f }, { 163, 266, 124, 100 },
          { 155, 250, 140, 14 }, 0x04, bigKnobCentre, bigKnobDragScale },
        { ParameterIds::mixId, 4, "Mix", { 603.0f, 370.0f, 101.5f, 118.5f }, { 585, 266, 124, 100 },
          { 577, 250, 140, 14 }, 0x40, bigKnobCentre, bigKnobDragScale },
        { ParameterIds::inputId, 5, "Input Trim", { 63.0f, 370.0f, 101.0f, 118.5f }, { 22, 266, 125, 100 },
          { 14, 250, 141, 14 }, 0x10, bigKnobCentre, bigKnobDragScale },
        { ParameterIds::trimId, 6, "Output Trim", { 750.5f, 370.0f, 101.5f, 118.5f }, { 725, 266, 125, 100 },
          { 717, 250, 93, 14 }, 0x20, bigKnobCentre, bigKnobDragScale },
    };
    // No bounds check: index must lie in 0 .. numKnobs - 1.
    return specs[index];
}

// When several knobs report hover or a press, the first in this order wins.
constexpr PluginGUI::Knob hoverOrder[] = { PluginGUI::driveKnob,     PluginGUI::sagKnob,       PluginGUI::biasKnob,
                                           PluginGUI::mismatchKnob,  PluginGUI::inputTrimKnob, PluginGUI::outputTrimKnob,
                                           PluginGUI::mixKnob,       PluginGUI::depthKnob };

// Depth and Tube Mismatch are left out: their neutralised state is not drawn.
constexpr PluginGUI::Knob overlayOrder[] = { PluginGUI::driveKnob, PluginGUI::sagKnob,       PluginGUI::biasKnob,
                                             PluginGUI::mixKnob,   PluginGUI::inputTrimKnob, PluginGUI::outputTrimKnob };

// Captions are added in this order.
constexpr PluginGUI::Knob captionOrder[] = { PluginGUI::depthKnob,     PluginGUI::driveKnob,      PluginGUI::sagKnob,
                                             PluginGUI::biasKnob,      PluginGUI::mismatchKnob,   PluginGUI::inputTrimKnob,
                                             PluginGUI::outputTrimKnob, PluginGUI::mixKnob };

const Rect powerImageBounds { 147.5f, 335.5f, 42.5f, 42.0f };
const Rect powerVectorBounds { 14, 14, 96, 24 };
const Rect matchImageBounds { 725.0f, 335.5f, 42.5f, 42.0f };
const Rect matchVectorBounds { 811, 250, 46, 14 };

// Hit radii are factors of the control's half-extent, used only by the image layout.
constexpr float knobHitRadius = 0.85f;
constexpr float powerHitRadius = 0.55f;
constexpr float matchHitRadius = 0.55f;

const juce::Colour panelColour { 0xff17150f };
const juce::Colour matchButtonDark { 0xff3d3d39 };
const juce::Colour matchButtonBlink { 0xffc79a3b };
const juce::Colour matchTextDark { 0xff5a564c };
const juce::Colour matchTextLit { 0xff6fe89a };

// Bias scale of the vector face: the tube's operating classes and the grid voltages.
void decorateBias (J294Slider& knob)
{
    knob.minLegend = "AB";
    knob.maxLegend = "C";
    knob.tickLabels = { { 0.0f, "+8V" }, { 0.25f, "B" }, { 0.625f, "-6V" }, { 1.0f, "-12V" } };
    // The arcs meet at 0.25 and 0.625, the same places as the "B" and "-6V" ticks.
    knob.arcs = { { 0.0f, 0.25f, juce::Colour (0xff3f8f4e) },
                  { 0.25f, 0.625f, juce::Colour (0xffc79a3b) },
                  { 0.625f, 1.0f, juce::Colour (0xffc0463a) } };
}

void decorateMix (J294Slider& knob)
{
    knob.minLegend = "AIR";
    knob.maxLegend = "LINE";
}
} // namespace

//==============================================================================
void PluginGUI::LampLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    // The lamp is lit either by the level test or by a blink phase after a click. Without isLit it
    // stays dark.
    const auto& picture = (isLit && isLit()) ? lit : dark;

    // The saved state restores resampling quality and opacity for whatever the button draws next.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);
    LAFs::drawSkinPicture (g, picture, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

// Left empty because the lamp pictures carry their own lettering.
void PluginGUI::LampLAF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

bool PluginGUI::LampButton::hitTest (int x, int y)
{
    // A hitRadius of 0 or less keeps the rectangular hit test. The constructor starts at 0, and
    // layoutImage sets 0.55.
    if (hitRadius <= 0.0f)
        return juce::TextButton::hitTest (x, y);

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // For a 40 x 42 button with radius factor 0.55, clicks count within 0.55 × 20 = 11 pixels of
    // the centre.
    return std::hypot (static_cast<float> (x) - 0.5f * w, static_cast<float> (y) - 0.5f * h)
           <= juce::jmin (w, h) * 0.5f * hitRadius;
}

//==============================================================================
PluginGUI::PluginGUI (PluginProcessor& p) : juce::AudioProcessorEditor (p), processorRef (p)
{
    // The knobs must exist before the loops below use them.
    for (int i = 0; i < numKnobs; ++i)
        knobs[static_cast<size_t> (i)] = std::make_unique<KnobGroup> (knobSpec (i).lookId, knobSpec (i).parameterId);

    powerButton.setWantsKeyboardFocus (false);
    powerButton.setName (ParameterIds::bypassId);
    infoDumpButton.setWantsKeyboardFocus (false);
    infoDumpButton.setName (ParameterIds::infoDumpId);

    matchButton.hitRadius = 0.0f;
    matchLit = false;
    matchBlinkOn = false;
    matchClickMs = 0;

    setName ("Product surface");

    for (auto& group : knobs)
    {
        group->knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        group->knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        group->knob.setLookAndFeel (&group->look);
        addAndMakeVisible (group->knob);
    }

    decorateBias (getKnob (biasKnob));
    decorateMix (getKnob (mixKnob));

    // One frame is loaded. If loading fails, background stays invalid and paint falls back to the
    // flat fill.
    if (const auto picture = LAFs::loadSkinFrames ("_J294_background.png", 1); ! picture.isEmpty())
        background = picture.getFirst();
    if (background.isValid())
    {
        // The picture prints the scales itself.
        for (auto& group : knobs)
        {
            // This also undoes the Bias and Mix decorations set above.
            group->knob.minLegend = {};
            group->knob.maxLegend = {};
            group->knob.tickLabels.clear();
            group->knob.arcs.clear();
        }
    }

    matchButton.setColour (juce::TextButton::buttonColourId, matchButtonDark);
    matchButton.setColour (juce::TextButton::textColourOffId, matchTextDark);
    matchButton.setWantsKeyboardFocus (false);
    matchButton.onClick = [this] { applyMatch(); };

    const auto matchFrames = LAFs::loadSkinFrames ("J294_button_MATCH.png", 2);
    // The picture lamp is used only when there is a background and exactly two frames. Otherwise
    // the button colours set above draw it.
    if (background.isValid() && matchFrames.size() == 2)
    {
        lampLook.dark = matchFrames[0];
        lampLook.lit = matchFrames[1];
        lampLook.isLit = [this] { return matchLit || matchBlinkOn; };
        matchButton.setLookAndFeel (&lampLook);
    }
    addAndMakeVisible (matchButton);

    powerButton.setButtonText ("BYPASS");
    powerButton.setClickingTogglesState (true);
    powerButton.setLookAndFeel (&powerLook);
    powerButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (powerButton);

    infoDumpButton.setClickingTogglesState (true);
    infoDumpButton.setLookAndFeel (&infoDumpLook);
    infoDumpButton.setWantsKeyboardFocus (false);
    // Added hidden: addChildComponent does not make the button visible.
    addChildComponent (infoDumpButton);

    auto& parameters = processorRef.apvts;
    // Each attachment finds its parameter through the knob's component name, so the names must
    // already match parameter ids.
    for (auto& group : knobs)
        group->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, group->knob.getName(), group->knob);
    powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, ParameterIds::bypassId, powerButton);
    infoDumpAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, ParameterIds::infoDumpId, infoDumpButton);

    for (auto& group : knobs)
    {
        // Keeps the default the attachment set, and drops the toolkit's modifier-click reset:
        // only a double-click resets a knob.
        auto& knob = group->knob;
        // This must run after the attachments, so that the value read back is the default they
        // set.
        knob.setDoubleClickReturnValue (true, knob.getDoubleClickReturnValue(), juce::ModifierKeys());
        // mouseDown later wraps Mix changes in a gesture on this parameter.
        knob.gestureParameter = parameters.getParameter (knob.getName());
    }

    for (auto index : captionOrder)
    {
        auto& caption = getCaption (index);
        caption.setText (knobSpec (index).caption, juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::centred);
        caption.setInterceptsMouseClicks (false, false);
        caption.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
        addAndMakeVisible (caption);
    }
}

// The look-and-feel objects are members, so every control drops its pointer before those members
// are destroyed.
PluginGUI::~PluginGUI()
{
    for (auto& group : knobs)
        group->knob.setLookAndFeel (nullptr);
    powerButton.setLookAndFeel (nullptr);
    infoDumpButton.setLookAndFeel (nullptr);
    matchButton.setLookAndFeel (nullptr);
}

juce::Label& PluginGUI::getCaption (Knob knob) noexcept
{
    return captions[static_cast<size_t> (knob)];
}

//==============================================================================
juce::Rectangle<int> PluginGUI::toPixels (juce::Rectangle<float> design) const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // Each edge is scaled separately and truncated toward zero. A 1820 x 1010 window doubles
    // everything: design x 77.5 becomes 155.
    return { static_cast<int> (design.getX() * w / designWidth), static_cast<int> (design.getY() * h / designHeight),
             static_cast<int> (design.getWidth() * w / designWidth),
             static_cast<int> (design.getHeight() * h / designHeight) };
}

void PluginGUI::resized()
{
    if (usesImageLayout())
        layoutImage();
    else
        layoutVector();
}

void PluginGUI::layoutImage()
{
    for (int i = 0; i < numKnobs; ++i)
    {
        auto& group = *knobs[static_cast<size_t> (i)];
        group.knob.setBounds (toPixels (knobSpec (i).imageBounds));
        group.look.setKnobGeometry (static_cast<float> (group.knob.getWidth()), static_cast<float> (group.knob.getHeight()),
                                    0.0f, 0.0f, 0.0f, 0.0f);
    }

    powerButton.setBounds (toPixels (powerImageBounds));
    powerLook.setKnobGeometry (static_cast<float> (powerButton.getWidth()), static_cast<float> (powerButton.getHeight()),
                               0.0f, 0.0f, 0.0f, 0.0f);
    matchButton.setBounds (toPixels (matchImageBounds));

    // Knobs take clicks on their picture's circle and on their read-out, not in the box corners.
    for (int i = 0; i < numKnobs; ++i)
    {
        auto& knob = knobs[static_cast<size_t> (i)]->knob;
        knob.hitStyle = 2;
        knob.hitRadius = knobHitRadius;
        knob.hitCentre = { 1.0f, knobSpec (i).hitCentreY };
        knob.dragScale = knobSpec (i).dragScale;
        knob.compactLabel = true;
        // Called by hand because setBounds ran before these settings changed, and a bounds call
        // that keeps the same size does not lay the knob out again.
        knob.resized();
    }

    powerButton.hitStyle = 2;
    powerButton.hitCentre = { 1.0f, 1.0f };
    powerButton.hitRadius = powerHitRadius;
    matchButton.hitRadius = matchHitRadius;

    // Captions are hidden because the picture prints them.
    for (auto& caption : captions)
        caption.setVisible (false);
}

void PluginGUI::layoutVector()
{
    powerButton.setBounds (toPixels (powerVectorBounds));
    for (int i = 0; i < numKnobs; ++i)
        captions[static_cast<size_t> (i)].setBounds (toPixels (knobSpec (i).captionBounds));

    for (int i = 0; i < numKnobs; ++i)
    {
        auto& group = *knobs[static_cast<size_t> (i)];
        group.knob.setBounds (toPixels (knobSpec (i).vectorBounds));
        group.look.setKnobGeometry (static_cast<float> (group.knob.getWidth()), static_cast<float> (group.knob.getHeight()),
                                    0.0f, 0.0f, 0.0f, 0.0f);
    }
    powerLook.setKnobGeometry (static_cast<float> (powerButton.getWidth()), static_cast<float> (powerButton.getHeight()),
                               0.0f, 0.0f, 0.0f, 0.0f);
    matchButton.setBounds (toPixels (matchVectorBounds));

    // Text height is 2.2 % of the window height with a floor of 6 pixels: 11.1 at 505 high, and 6
    // at anything under about 273 high.
    const auto fontHeight = juce::jmax (6.0f, 0.022f * static_cast<float> (getHeight()));
    for (auto& caption : captions)
        caption.setFont (caption.getFont().withHeight (fontHeight));

    // The knobs' own child labels, such as their read-outs, get the same height.
    for (auto& group : knobs)
        for (auto* child : group->knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setFont (label->getFont().withHeight (fontHeight));
}

void PluginGUI::paint (juce::Graphics& g)
{
    // The panel's picture covers every pixel, so the plain fill is only for the vector look.
    if (! background.isValid())
    {
        g.fillAll (panelColour);
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);
    LAFs::drawSkinPicture (g, background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // A dark bar behind the editor's help line.
    const auto k = static_cast<float> (getWidth()) / static_cast<float> (background.getWidth());
    g.setColour (juce::Colour::fromRGB (28, 28, 24).withAlpha (0.8f));
    // These coordinates are in background-picture pixels, scaled by k. A picture twice the
    // window's width gives k = 0.5.
    g.fillRoundedRectangle (79.0f * k, 962.0f * k, 1664.0f * k, 39.0f * k, 3.0f * k);
}

//==============================================================================
int PluginGUI::hoveredKnobBit() const
{
    // Returns 0 when no knob is hovered or pressed.
    for (auto index : hoverOrder)
    {
        const auto& knob = knobs[static_cast<size_t> (index)]->knob;
        if (knob.isMouseOver (true) || knob.isMouseButtonDown (false))
            return knobSpec (index).neutraliseBit;
    }
    return 0;
}

void PluginGUI::setNeutralisedKnobs (int mask)
{
    for (auto index : overlayOrder)
    {
        auto& knob = getKnob (index);
        const auto on = (mask & knobSpec (index).neutraliseBit) != 0;
        // Only knobs whose state changed are repainted. Depth and Tube Mismatch are never touched
        // here.
        if (knob.neutralised != on)
        {
            knob.neutralised = on;
            knob.repaint();
        }
    }
}

void PluginGUI::updateValueLabels()
{
    updateValueLabels (clock());
}

void PluginGUI::updateValueLabels (juce::uint32 nowMs)
{
    for (auto& group : knobs)
        group->knob.updateValueLabel (nowMs);
}

void PluginGUI::setClock (std::function<juce::uint32()> newClock)
{
    clock = std::move (newClock);
    // Each knob gets its own copy of the function, so their read-out timing uses the editor's time
    // source.
    for (auto& group : knobs)
        group->knob.clock = clock;
}

//==============================================================================
void PluginGUI::setMatchCallbacks (std::function<float()> level, std::function<void()> applied)
{
    matchLevel = std::move (level);
    onMatchApplied = std::move (applied);
}

void PluginGUI::updateMatchLamp()
{
    updateMatchLamp (clock());
}

void PluginGUI::updateMatchLamp (juce::uint32 nowMs)
{
    if (matchLevel)
    {
        const auto difference = std::abs (matchLevel());
        // Hysteresis: the lamp lights at matchLightDb or above and goes dark only at matchDarkDb
        // or below. Between the two it keeps its state, so a level hovering near one threshold
        // does not flicker it.
        if (! matchLit && difference >= matchLightDb)
        {
            matchLit = true;
            matchButton.setColour (juce::TextButton::textColourOffId, matchTextLit);
            matchButton.repaint();
        }
        else if (matchLit && difference <= matchDarkDb)
        {
            matchLit = false;
            matchButton.setColour (juce::TextButton::textColourOffId, matchTextDark);
            matchButton.repaint();
        }
    }

    // A matchClickMs of 0 means no blink is running.
    if (matchClickMs != 0)
    {
        // Unsigned subtraction still gives the right elapsed time across a wrap of the millisecond
        // counter.
        const auto elapsed = nowMs - matchClickMs;
        if (elapsed >= matchBlinkMs)
        {
            matchBlinkOn = false;
            matchButton.setColour (juce::TextButton::buttonColourId, matchButtonDark);
            matchClickMs = 0;
        }
        else
        {
            // Lit in the even phases: the lamp flashes twice.
            matchBlinkOn = (elapsed / matchBlinkPhaseMs) % 2 == 0;
            // Phases 0, 2 and so on are lit, and phases 1, 3 and so on are dark, each
            // matchBlinkPhaseMs long.
            matchButton.setColour (juce::TextButton::buttonColourId, matchBlinkOn ? matchButtonBlink : matchButtonDark);
        }
        matchButton.repaint();
    }
}

void PluginGUI::applyMatch()
{
    if (! matchLevel)
        return;

    auto& outputTrim = getKnob (outputTrimKnob);
    // The new trim is the current trim plus the measured difference, clamped to
    // ±outputTrimLimitDb. A trim of -2 dB and a level of 3.5 gives 1.5 dB.
    const auto target = juce::jlimit (-outputTrimLimitDb, outputTrimLimitDb,
                                      outputTrim.getValue() + static_cast<double> (matchLevel()));

    // The synchronous notification lets the attachment see the new value before onMatchApplied
    // runs.
    j294::asOneGesture (processorRef.apvts.getParameter (ParameterIds::trimId),
                        [&] { outputTrim.setValue (target, juce::sendNotificationSync); });

    if (onMatchApplied)
        onMatchApplied();

    matchLit = false;
    matchButton.setColour (juce::TextButton::textColourOffId, matchTextDark);
    // The lamp is forced dark, and the click time starts the blink driven by updateMatchLamp.
    matchClickMs = clock();
}

void PluginGUI::wireTrimGestures (std::function<void (juce::Slider*)> onTrimChanged, std::function<void()> onTrimsReset)
{
    for (auto index : { inputTrimKnob, outputTrimKnob })
    {
        auto& knob = getKnob (index);
        // The lambda captures the knob by reference; the knobs live as long as the editor. It
        // holds its own copy of the callback.
        knob.onValueChange = [&knob, onTrimChanged] {
            if (onTrimChanged)
                onTrimChanged (&knob);
        };
        // The same reset callback serves both trims.
        knob.onShiftDoubleClick = onTrimsReset;
    }
}

//==============================================================================
int PluginGUI::mixLegendAt (juce::Point<int> position) const
{
    // The hotspots exist only when the background picture is present.
    if (! background.isValid())
        return -1;

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto top = static_cast<int> (449.0f * h / designHeight);
    const auto height = static_cast<int> (24.0f * h / designHeight);
    // At the 910 x 505 design size the boxes sit at x 599 (22 wide) and x 683 (23 wide), with y
    // 449 and height 24.
    const juce::Rectangle<int> minimumBox (static_cast<int> (599.0f * w / designWidth), top,
                                           static_cast<int> (22.0f * w / designWidth), height);
    const juce::Rectangle<int> maximumBox (static_cast<int> (683.0f * w / designWidth), top,
                                           static_cast<int> (23.0f * w / designWidth), height);

    if (minimumBox.contains (position))
        return 0;
    if (maximumBox.contains (position))
        return 1;
    return -1;
}

void PluginGUI::mouseDown (const juce::MouseEvent& e)
{
    const auto box = mixLegendAt (e.getPosition());
    if (box < 0)
        return;

    auto& mix = getKnob (mixKnob);
    // Box 0 sends Mix to its minimum and box 1 to its maximum.
    const auto target = box == 0 ? mix.getMinimum() : mix.getMaximum();

    j294::asOneGesture (mix.gestureParameter, [&] { mix.setValue (target, juce::sendNotificationSync); });

    // Shows the Mix read-out.
    mix.lastValueChangeMs = clock();
}

void PluginGUI::mouseMove (const juce::MouseEvent& e)
{
    // The hand cursor shows over either legend box.
    setMouseCursor (mixLegendAt (e.getPosition()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                       : juce::MouseCursor::NormalCursor);
}

void PluginGUI::mouseExit (const juce::MouseEvent&)
{
    // No further mouseMove arrives after the pointer leaves, so the cursor is reset here.
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
