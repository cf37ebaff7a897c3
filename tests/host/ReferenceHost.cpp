/*
 * The plug-in registers descriptors and timers with ReferenceRunLoop, which it finds by asking the
 * frame for IRunLoop. pump then polls those descriptors, fires due timers and runs JUCE's message
 * loop in turn. ReferenceHostFrame records each resize request before answering it as its Answer
 * says. ReferenceEditor opens a view in this order: sizes the host window from the view's getSize,
 * sets the frame, then calls attached. close undoes these steps.
 */
#include "ReferenceHost.h"

#include <algorithm>
#include <poll.h>

namespace hosttest
{
using namespace Steinberg;

namespace
{
// All four edges are compared, so a rectangle of equal size but another offset counts as
// different.
bool sameRect (const ViewRect& a, const ViewRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

/** Removes the first registration of the handler and lets go of it, as the reference host does. */
template <typename Registration, typename Handler>
tresult removeOne (std::vector<Registration>& registrations, Handler* handler)
{
    // A handler registered twice needs two calls. The release balances the addRef taken at
    // registration.
    if (handler == nullptr)
        return kInvalidArgument;
    const auto found = std::find_if (registrations.begin(), registrations.end(),
                                     [handler] (const Registration& r) { return r.handler == handler; });
    if (found == registrations.end())
        return kResultFalse;
    registrations.erase (found);
    handler->release();
    return kResultTrue;
}
} // namespace

tresult PLUGIN_API ReferenceRunLoop::queryInterface (const TUID queried, void** object)
{
    // No addRef on the answer is needed here: addRef on this object does nothing.
    if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ReferenceHostFrame::queryInterface (const TUID queried, void** object)
{
    if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }
    // This is how the view reaches the run loop: the frame passes the query on.
    if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
        return runLoop.queryInterface (queried, object);
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ReferenceHostFrame::resizeView (IPlugView* requester, ViewRect* newSize)
{
    // Requests from any view other than the frame's own are refused, and are not recorded.
    if (newSize == nullptr || requester == nullptr || requester != view)
        return kInvalidArgument;
    // The flag is set while the host window is being resized, so a request that the resize itself
    // sets off gets kResultFalse and is not recorded.
    if (resizing)
        return kResultFalse;
    // Recorded at the origin with the asked-for width and height, before the answer mode applies,
    // so refused requests are listed too.
    requests.emplace_back (0, 0, newSize->getWidth(), newSize->getHeight());
    if (answer == Answer::refuse)
        return kResultFalse;
    if (answer == Answer::acceptWithoutResizing)
        return kResultOk;

    // The reference host's order: the view's own answer first, the window, then onSize only if the
    // view still answers another size.
    ViewRect current;
    if (view->getSize (&current) != kResultTrue)
        return kInternalError;
    if (sameRect (current, *newSize))
        return kResultTrue;
    {
        const juce::ScopedValueSetter<bool> guard (resizing, true);
        hostWindow.setSize (newSize->getWidth(), newSize->getHeight());
    }
    if (view->getSize (&current) != kResultTrue)
        return kInternalError;
    // onSize is called only when the window's resize did not already bring the view to the
    // asked-for size, e.g. a view still answering 910x505 after asking for 1000x561.
    if (! sameRect (current, *newSize))
        view->onSize (newSize);
    return kResultTrue;
}

tresult PLUGIN_API ReferenceRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A descriptor already registered is refused even under another handler; a refused handler is
    // not held.
    if (handler == nullptr
        || std::any_of (handlers.begin(), handlers.end(), [fd] (const Descriptor& d) { return d.fd == fd; }))
        return kInvalidArgument;
    handler->addRef();
    handlers.push_back ({ handler, fd });
    // The handler is kept whatever registrationAnswer says.
    return registrationAnswer;
}

tresult PLUGIN_API ReferenceRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    return removeOne (handlers, handler);
}

tresult PLUGIN_API ReferenceRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused. The first firing comes one interval after registration:
    // registered at counter 5000 with 16 ms, it fires at or after 5016.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const auto interval = static_cast<juce::uint32> (milliseconds);
    timers.push_back ({ handler, interval, juce::Time::getMillisecondCounter() + interval });
    return kResultTrue;
}

tresult PLUGIN_API ReferenceRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    return removeOne (timers, handler);
}

void ReferenceRunLoop::pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // The signed difference keeps the comparison right when the millisecond counter wraps.
    while ((juce::int32) (juce::Time::getMillisecondCounter() - end) < 0)
    {
        // A callback may register or unregister: the loop works on what was registered when it woke.
        const auto current = handlers;
        std::vector<pollfd> fds;
        for (const auto& d : current)
            fds.push_back ({ d.fd, POLLIN, 0 });
        // Without descriptors nothing is polled. Otherwise poll waits up to 5 ms, and fds and
        // current share indices.
        if (! fds.empty() && ::poll (fds.data(), fds.size(), 5) > 0)
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    current[i].handler->onFDIsSet (fds[i].fd);

        const auto now = juce::Time::getMillisecondCounter();
        std::vector<Linux::ITimerHandler*> due;
        // Due handlers are gathered before any is called, because onTimer may change timers. The
        // next due time counts from now, so a timer 40 ms late with a 16 ms interval fires once,
        // not three times.
        for (auto& timer : timers)
            if ((juce::int32) (now - timer.due) >= 0)
            {
                due.push_back (timer.handler);
                timer.due = now + timer.interval;
            }
        for (auto* handler : due)
            handler->onTimer();
        // Each pass also runs the host's own message loop for 1 ms.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
//==============================================================================
ReferenceEditor::ReferenceEditor (RawModule& moduleIn, size_t instance, ReferenceRunLoop& loop,
                                  ReferenceHostFrame::Answer answer, juce::Point<int> at)
    : module (moduleIn), runLoop (loop), frame (hostWindow, loop)
{
    // The answer mode is set even when the module failed, and the early returns leave view or
    // attached unset for problem() to report.
    frame.answer = answer;
    if (! module.problem().empty())
        return;
    view = module.createView (instance);
    ViewRect size;
    if (view == nullptr || view->getSize (&size) != kResultTrue)
        return;
    hostWindow.setBounds (at.x, at.y, size.getWidth(), size.getHeight());
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0);
    runLoop.pump (200);

    // The frame is set before attached, so the view can reach the run loop during attached.
    frame.setView (view);
    view->setFrame (&frame);
    attached = view->attached (hostWindow.getPeer()->getNativeHandle(), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    runLoop.pump (800);
}

std::string ReferenceEditor::problem() const
{
    if (! module.problem().empty())
        return module.problem();
    if (view == nullptr)
        return "the controller made no view, or it answered no size";
    if (! attached)
        return "the view did not attach to the host's window";
    return {};
}

void ReferenceEditor::close()
{
    if (view == nullptr)
        return;
    // removed is called only on a view that attached. Nulling view makes a second close, such as
    // the destructor's, do nothing.
    if (attached)
        view->removed();
    view->setFrame (nullptr);
    view->release();
    view = nullptr;
    frame.setView (nullptr);
}
} // namespace hosttest
