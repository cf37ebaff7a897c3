/*
 * Each round loads its own copy of the binary and resolves ModuleEntry, ModuleExit and
 * GetPluginFactory, then builds every instance through the factory. The constructor stops at the
 * first failure and leaves the reason in failure. Whatever was made by then stays in the members
 * for unload, which tears it all down. unload runs from the destructor as well, and a second call
 * finds nothing left to do.
 */
#include "RawModule.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wsign-conversion", "-Wunused-parameter", "-Wpedantic", "-Wextra")
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>
#include <utility>
#include <dlfcn.h>

namespace hosttest
{
using namespace Steinberg;

namespace
{
// The binary is named after the bundle: a bundle "X.vst3" gives Contents/x86_64-linux/X.so.
juce::File moduleBinary()
{
    const juce::File bundle (J294_BUNDLE_PATH);
    return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

// A non-null result holds the reference that queryInterface took; release() gives it back. A null
// object or any answer other than kResultOk gives null.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* found = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &found) == kResultOk ? static_cast<Interface*> (found) : nullptr;
}
} // namespace

RawModule::RawModule (const juce::File& folder, int round, int instanceCount)
{
    // A distinct file per round, e.g. round 3 gives module-3.so, so dlopen never finds a copy that
    // an earlier round left mapped.
    const auto copy = folder.getChildFile ("module-" + juce::String (round) + ".so");
    if (! moduleBinary().copyFileTo (copy))
    {
        failure = "cannot copy the module to " + copy.getFullPathName().toStdString();
        return;
    }
    library = ::dlopen (copy.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    copy.deleteFile(); // a loaded binary stays mapped
    if (library == nullptr)
    {
        failure = std::string ("dlopen: ") + ::dlerror();
        return;
    }

    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry> (::dlsym (library, "ModuleEntry"));
    // Cleared again on failure, so unload never calls ModuleExit for a module whose entry did not
    // succeed, yet still closes the library.
    moduleExit = reinterpret_cast<bool (*)()> (::dlsym (library, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (::dlsym (library, "GetPluginFactory"));
    if (entry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! entry (library))
    {
        failure = "the module's entry points are missing or failed";
        moduleExit = nullptr;
        return;
    }

    // The factory may be null; makeInstance then finds no class and sets failure.
    factory = getFactory();
    // Instances after the first failing one keep their null pointers; release skips them.
    instances.resize (static_cast<size_t> (instanceCount));
    for (auto& instance : instances)
        if (! makeInstance (instance))
            return;
}

bool RawModule::makeInstance (Instance& instance)
{
    // The first class in the audio effect category is taken, and the loop ends once its component
    // exists.
    for (int32 i = 0; factory != nullptr && i < factory->countClasses() && instance.component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&instance.component));
    }

    TUID controllerId {};
    // The checks run in order and stop at the first failure. Anything already made stays in the
    // instance and is released by unload.
    if (instance.component == nullptr || instance.component->initialize (nullptr) != kResultOk
        || instance.component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&instance.controller)) != kResultOk
        || instance.controller->initialize (nullptr) != kResultOk)
    {
        failure = "the component or its controller could not be made";
        return false;
    }

    // Connected directly, as a host without proxies does.
    instance.componentPoint = queryFrom<Vst::IConnectionPoint> (instance.component);
    instance.controllerPoint = queryFrom<Vst::IConnectionPoint> (instance.controller);
    if (instance.componentPoint == nullptr || instance.controllerPoint == nullptr)
    {
        failure = "no connection points";
        return false;
    }
    // Each point is connected to the other, so messages flow in both directions.
    instance.componentPoint->connect (instance.controllerPoint);
    instance.controllerPoint->connect (instance.componentPoint);
    instance.connected = true;
    return true;
}

RawModule::~RawModule()
{
    unload();
}

IPlugView* RawModule::createView (size_t instance)
{
    // An index past the instances gives null, as does an instance without a controller.
    auto* controller = instance < instances.size() ? instances[instance].controller : nullptr;
    return controller != nullptr ? controller->createView (Vst::ViewType::kEditor) : nullptr;
}

juce::MemoryBlock RawModule::componentState (size_t instance)
{
    juce::MemoryBlock state;
    auto* component = instance < instances.size() ? instances[instance].component : nullptr;
    if (component == nullptr)
        return state;
    // The stream is reference counted: release frees it. A failed getState returns an empty block.
    auto* stream = new MemoryStream();
    if (component->getState (stream) == kResultOk)
        state.append (stream->getData(), static_cast<size_t> (stream->getSize()));
    stream->release();
    return state;
}

// Teardown order: disconnect, drop the connection points, then terminate and release the
// controller, then the component. std::exchange nulls each pointer before its release, so a second
// call does nothing.
void RawModule::release (Instance& instance)
{
    if (instance.connected)
    {
        instance.controllerPoint->disconnect (instance.componentPoint);
        instance.componentPoint->disconnect (instance.controllerPoint);
        instance.connected = false;
    }
    for (auto** point : { &instance.componentPoint, &instance.controllerPoint })
        if (*point != nullptr)
            std::exchange (*point, nullptr)->release();
    if (instance.controller != nullptr)
    {
        instance.controller->terminate();
        std::exchange (instance.controller, nullptr)->release();
    }
    if (instance.component != nullptr)
    {
        instance.component->terminate();
        std::exchange (instance.component, nullptr)->release();
    }
}

// Every object of the module is gone before ModuleExit runs, and ModuleExit runs before the binary
// is closed.
void RawModule::unload()
{
    for (auto& instance : instances)
        release (instance);
    instances.clear();
    if (factory != nullptr)
        std::exchange (factory, nullptr)->release();
    if (moduleExit != nullptr)
        std::exchange (moduleExit, nullptr)();
    if (library != nullptr)
        ::dlclose (std::exchange (library, nullptr));
}
} // namespace hosttest
