// Test helpers for the widgets: a component on the (virtual) desktop driven by mouse events that go
// through JUCE's own dispatch, synthetic skin pictures and a settable millisecond clock.
#pragma once

#include "support/NeedsDisplay.h"
#include "support/PointerLock.h"
#include "tools/support/TolerateXErrors.h"
#include "ui/widgets/SkinImages.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>


namespace widgettest
{
using j294tools::tolerateXErrors;

using j294test::PointerLock;

/** Puts a top-level component on the desktop and sends it mouse events the way the windowing layer
    does, so hit tests, hover, clicks, drags and double-clicks follow the real paths. Needs a display
    (run under xvfb-run). The real pointer is warped along, since hover checks ask the display. */
class DesktopDriver
{
public:
    explicit DesktopDriver (juce::Component& c) : component (c)
    {
        tolerateXErrors();
        component.setTopLeftPosition (0, 0);
        component.setVisible (true);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~DesktopDriver()
    {
        if (buttons != 0)
            send (lastPosition, juce::ModifierKeys());
        juce::ModifierKeys::currentModifiers = {};
        component.removeFromDesktop();
    }

    /** Mouse positions are in the driven component's coordinates. */
    void moveTo (juce::Point<float> p, juce::ModifierKeys mods = {}) { send (p, mods.withoutMouseButtons()); }

    void press (juce::Point<float> p, juce::ModifierKeys mods = {}, int button = juce::ModifierKeys::leftButtonModifier)
    {
        send (p, mods.withoutMouseButtons());
        buttons = button;
        send (p, mods.withoutMouseButtons().withFlags (buttons));
    }

    void dragTo (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        send (p, mods.withoutMouseButtons().withFlags (buttons));
    }

    void release (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        buttons = 0;
        send (p, mods.withoutMouseButtons());
    }

    void click (juce::Point<float> p, juce::ModifierKeys mods = {}, int button = juce::ModifierKeys::leftButtonModifier)
    {
        press (p, mods, button);
        release (p, mods);
    }

    void rightClick (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        click (p, mods, juce::ModifierKeys::rightButtonModifier);
    }

    /** Two clicks close together in time: the toolkit's double-click. */
    void doubleClick (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        click (p, mods);
        click (p, mods);
    }

    /** Moves the mouse far away from the component (outside it). */
    void leave() { send ({ -50.0f, -50.0f }, {}); }

    /** Lets the event clock pass beyond the double-click timeout, so the next click is a single one. */
    void pause() { eventTimeMs += 2000; }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return;

        lastPosition = p;
        // Events take their keyboard modifiers from the toolkit's global state, as a real peer sets it.
        juce::ModifierKeys::currentModifiers = mods;
        const auto screen = component.localPointToGlobal (p);
        juce::Desktop::setMousePosition (screen.roundToInt());
        eventTimeMs += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTimeMs);
    }

    PointerLock pointerLock;
    juce::Component& component;
    juce::Point<float> lastPosition;
    int buttons = 0;
    juce::int64 eventTimeMs = juce::Time::currentTimeMillis();
};

/** A picture of one flat colour. */
inline juce::Image flatImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A vertical strip of frames, frame i filled with red = i (so a drawn frame tells its index). */
inline juce::Image numberedStrip (int width, int frameHeight, int frames)
{
    juce::Image image (juce::Image::ARGB, width, frameHeight * frames, false);
    for (int i = 0; i < frames; ++i)
        image.clear ({ 0, i * frameHeight, width, frameHeight }, juce::Colour (static_cast<juce::uint8> (i), 40, 200));
    return image;
}

/** Supplies the given pictures by file name (others are missing) while in scope. */
class ScopedSkin
{
public:
    explicit ScopedSkin (std::map<juce::String, juce::Image> images)
    {
        LAFs::setSkinImageSource ([images] (const juce::String& name) {
            const auto found = images.find (name);
            return found != images.end() ? found->second : juce::Image();
        });
    }
    ~ScopedSkin() { LAFs::setSkinImageSource ({}); }

    ScopedSkin (const ScopedSkin&) = delete;
    ScopedSkin& operator= (const ScopedSkin&) = delete;
};

/** A skin with only the background: the panel takes its image layout, every knob its vector form. */
inline std::map<juce::String, juce::Image> backgroundOnlySkin()
{
    return { { "_J294_background.png", flatImage (1820, 1010, juce::Colour (0xff303030)) } };
}

/** A skin with no pictures at all: the panel takes its vector layout. */
inline std::map<juce::String, juce::Image> emptySkin() { return {}; }

/** A millisecond clock that only moves when told to. */
struct ManualClock
{
    juce::uint32 now = 100000;
    std::function<juce::uint32()> function() { return [this] { return now; }; }
};
} // namespace widgettest
