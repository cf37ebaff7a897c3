// A host that unloads and loads the module again (rescans, sandbox restarts), opening the editor each
// time: the module must leave no X connection behind. JUCE's own VST3 hosting keeps every module it
// loaded until the process ends, so this test drives the module's VST3 entry points itself.
//
// A g++ build holds GNU-unique symbols, which keep it mapped after dlclose, with its statics: a
// reload would find them again. A module that really goes away starts from fresh statics, so every
// round loads a fresh copy of the binary, which is what an unloadable module gives a host.
#include "tools/support/TolerateXErrors.h"
#include "support/XClients.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// The VST3 interfaces as JUCE's hosting compiles them (their IDs are defined in the host library).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wsign-conversion", "-Wunused-parameter", "-Wpedantic", "-Wextra")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Steinberg;

juce::File moduleBinary()
{
    const juce::File bundle (J294_BUNDLE_PATH);
    return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

/** The host's side of an editor window: its frame, and the run loop the module's events go through. */
class HostFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; } // lives on the test's stack
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.emplace_back (handler, fd);
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }),
                        handlers.end());
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kNotImplemented; }

    /** Serves the module's descriptors and the host's own message loop for a while. */
    void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while ((juce::int32) (juce::Time::getMillisecondCounter() - end) < 0)
        {
            const auto current = handlers;
            std::vector<pollfd> fds;
            for (const auto& h : current)
                fds.push_back ({ h.second, POLLIN, 0 });
            if (! fds.empty() && ::poll (fds.data(), fds.size(), 5) > 0)
                for (size_t i = 0; i < fds.size(); ++i)
                    if ((fds[i].revents & POLLIN) != 0)
                        current[i].first->onFDIsSet (fds[i].fd);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    bool hasHandlers() const { return ! handlers.empty(); }

private:
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
};

template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* found = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &found) == kResultOk ? static_cast<Interface*> (found) : nullptr;
}

/** One load of a fresh copy of the module: its editor opened in the host's window, shown for a while,
    closed, and the module unloaded. Returns what went wrong, or an empty text. */
std::string loadShowAndUnload (const juce::File& folder, int round, HostFrame& frame, void* parentWindow)
{
    const auto copy = folder.getChildFile ("module-" + juce::String (round) + ".so");
    if (! moduleBinary().copyFileTo (copy))
        return "cannot copy the module to " + copy.getFullPathName().toStdString();
    auto* library = ::dlopen (copy.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    copy.deleteFile(); // a loaded binary stays mapped
    if (library == nullptr)
        return std::string ("dlopen: ") + ::dlerror();

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry> (::dlsym (library, "ModuleEntry"));
    const auto exit = reinterpret_cast<Exit> (::dlsym (library, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (::dlsym (library, "GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || ! entry (library))
    {
        ::dlclose (library);
        return "the module's entry points are missing or failed";
    }

    std::string problem;
    auto* factory = getFactory();
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    for (int32 i = 0; factory != nullptr && i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }

    TUID controllerId {};
    if (component != nullptr && component->initialize (nullptr) == kResultOk
        && component->getControllerClassId (controllerId) == kResultOk
        && factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk
        && controller->initialize (nullptr) == kResultOk)
    {
        // Connected directly, as a host without proxies does.
        auto* componentPoint = queryFrom<Vst::IConnectionPoint> (component);
        auto* controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);

            if (auto* view = controller->createView (Vst::ViewType::kEditor))
            {
                view->setFrame (&frame);
                if (view->attached (parentWindow, kPlatformTypeX11EmbedWindowID) == kResultTrue)
                {
                    if (! frame.hasHandlers())
                        problem = "the editor registered nothing with the host's run loop";
                    frame.pump (300); // the editor's timer ticks and asks X about its window
                    view->removed();
                }
                else
                {
                    problem = "the editor did not attach to the host's window";
                }
                view->setFrame (nullptr);
                view->release();
            }
            else
            {
                problem = "the controller made no editor";
            }

            controllerPoint->disconnect (componentPoint);
            componentPoint->disconnect (controllerPoint);
        }
        else
        {
            problem = "no connection points";
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
    }
    else
    {
        problem = "the component or its controller could not be made";
    }

    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    if (factory != nullptr)
        factory->release();
    exit();
    ::dlclose (library);
    frame.pump (50);
    return problem;
}
} // namespace

TEST (ModuleReload, LoadingAndUnloadingWithTheEditorOpenLeavesNoXClientBehind)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
    j294tools::tolerateXErrors();

    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 910, 505);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0);
    HostFrame frame;
    frame.pump (50);
    auto* parent = hostWindow.getPeer()->getNativeHandle();
    const auto folder = juce::File::createTempFile ("reload");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // The first round loads the libraries the module shares with the host; the count starts after it.
    ASSERT_EQ (loadShowAndUnload (folder, 0, frame, parent), "");
    const auto before = j294test::xClientsOfThisProcess();
    ASSERT_TRUE (before.has_value()) << "needs libXRes.so.1 (Debian: libxres1) and X-Resource 1.2";

    // Each load decodes the whole skin again (seconds each): ten rounds show a leak of one per load.
    for (int round = 1; round <= 10; ++round)
    {
        ASSERT_EQ (loadShowAndUnload (folder, round, frame, parent), "") << "round " << round;
        ASSERT_EQ (j294test::xClientsOfThisProcess(), *before) << "round " << round;
    }
    folder.deleteRecursively();
}
