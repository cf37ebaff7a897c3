// The host's side of an editor window as the VST3 SDK's reference GUI host keeps it on Linux: the
// frame the view asks to be resized through, and the run loop its descriptors are served by. Both
// take the interface at its word where other hosts are lenient, which is where a plug-in's own side of
// the protocol shows.
#pragma once

#include "RawModule.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace hosttest
{
/** The host's run loop, one for all its windows as in the reference host. Registrations still held
    when it goes are not released: their code may be gone with the module. */
class ReferenceRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    /** Serves the registered descriptors and timers, and the host's own message loop, for a while. */
    void pump (int milliseconds);

    /** Event handlers and timers still registered. */
    size_t registrations() const noexcept { return handlers.size() + timers.size(); }

    /** What it answers to a registration of a handler that it keeps: the SDK's host answers
        kResultTrue; a host may answer otherwise and keep it all the same. */
    Steinberg::tresult registrationAnswer = Steinberg::kResultTrue;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; } // lives on the test's stack
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /** One registration per descriptor; a descriptor registered already is refused. The handler is
        held (addRef) while registered. */
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*,
                                                        Steinberg::Linux::FileDescriptor) override;
    /** Removes one registration of the handler per call: kResultTrue when it removed one,
        kResultFalse when the handler had none. */
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    /** Like unregisterEventHandler, one timer per call. */
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

private:
    struct Descriptor
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        juce::uint32 interval, due;
    };

    std::vector<Descriptor> handlers;
    std::vector<Timer> timers;
};

/** The frame of one editor window; the view finds the host's run loop through it. */
class ReferenceHostFrame final : public Steinberg::IPlugFrame
{
public:
    /** How the host answers a view's request for a new size. */
    enum class Answer
    {
        /** As the reference host: when the request differs from what the view's getSize answers, the
            window takes the new size and the view is told with onSize; otherwise nothing happens. */
        follow,
        /** Answers kResultFalse and leaves everything as it is. */
        refuse,
        /** Answers kResultOk but neither resizes its window nor calls onSize. */
        acceptWithoutResizing
    };

    /** window: the host's window the view is embedded in; the frame resizes it. */
    ReferenceHostFrame (juce::Component& window, ReferenceRunLoop& loop) : hostWindow (window), runLoop (loop) {}

    /** The view whose requests the frame answers (a reference host answers only its own view). */
    void setView (Steinberg::IPlugView* newView) noexcept { view = newView; }

    Answer answer = Answer::follow;
    /** Every size the view asked for, in order. */
    std::vector<juce::Rectangle<int>> requests;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect* newSize) override;

private:
    juce::Component& hostWindow;
    ReferenceRunLoop& runLoop;
    Steinberg::IPlugView* view = nullptr;
    bool resizing = false;
};

/** A host's editor window with a view of the module in it, opened as the reference host opens one:
    the window takes the size the view answers, then the view is attached to it. The window is a plain
    one of the host's own, with nothing of JUCE's hosting in it. */
struct ReferenceEditor
{
    ReferenceEditor (RawModule& moduleIn, size_t instance, ReferenceRunLoop& loop, ReferenceHostFrame::Answer answer,
                     juce::Point<int> at = { 120, 90 });
    ~ReferenceEditor() { close(); }
    ReferenceEditor (const ReferenceEditor&) = delete;
    ReferenceEditor& operator= (const ReferenceEditor&) = delete;

    /** Empty when the view is open in the window; else why not. */
    std::string problem() const;
    /** Removes the view, as a host closing the window does. */
    void close();

    RawModule& module;
    ReferenceRunLoop& runLoop;
    juce::Component hostWindow;
    ReferenceHostFrame frame;
    Steinberg::IPlugView* view = nullptr;
    bool attached = false;
};
} // namespace hosttest
