// The module driven through its VST3 entry points alone, as a host that is not built on JUCE drives
// it: a fresh copy of the binary loaded, its component and controller made and connected, its view
// made, and the module unloaded again when the test says so. JUCE's own VST3 hosting keeps every
// module it loaded until the process ends and answers the view's calls in its own way; these tests
// need to be the host themselves.
//
// A g++ build holds GNU-unique symbols, which keep it mapped after dlclose, with its statics: a
// reload would find them again. A module that really goes away starts from fresh statics, so every
// load takes a fresh copy of the binary, which is what an unloadable module gives a host.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

#include <string>
#include <vector>

namespace hosttest
{
class RawModule
{
public:
    /** Loads a fresh copy of the built module (named after round, in folder) and makes the component
        and controller of each instance; problem() says what failed. */
    RawModule (const juce::File& folder, int round, int instances = 1);
    /** Unloads, if the test has not. */
    ~RawModule();
    RawModule (const RawModule&) = delete;
    RawModule& operator= (const RawModule&) = delete;

    /** Empty when every instance's component and controller are made and connected. */
    const std::string& problem() const noexcept { return failure; }

    /** An instance's editor view (the caller releases it), or null. */
    Steinberg::IPlugView* createView (size_t instance = 0);

    /** An instance's component state chunk, as a host saves it. */
    juce::MemoryBlock componentState (size_t instance = 0);

    /** Disconnects, terminates and releases every component and controller, calls ModuleExit and
        unloads the binary, as a host does once the last object of the module is gone. */
    void unload();

private:
    struct Instance
    {
        Steinberg::Vst::IComponent* component = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
        Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
        bool connected = false;
    };

    /** Makes and connects one instance's component and controller; false with failure set if not. */
    bool makeInstance (Instance&);
    static void release (Instance&);

    std::string failure;
    void* library = nullptr;
    bool (*moduleExit)() = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    std::vector<Instance> instances;
};
} // namespace hosttest
