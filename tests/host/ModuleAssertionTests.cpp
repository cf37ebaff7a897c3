// A JUCE assertion inside the plug-in's module, which has its own copy of JUCE, fails the host-level
// test that caused it; so does one that a host child process prints.
#include "HostSession.h"
#include "support/PrintedAssertions.h"
#include "support/ToleratedAssertions.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wsign-conversion", "-Wzero-as-null-pointer-constant",
                                     "-Wextra-semi", "-Wnon-virtual-dtor", "-Wcast-align", "-Wold-style-cast")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
juce::File bundle()
{
    return juce::File (J294_BUNDLE_PATH);
}

/** Asks the loaded module's factory for an interface no VST3 version defines, as a careless host
    might. JUCE's factory asserts on it (it expects to know every interface a host asks for) and
    answers that it has none. */
void askTheFactoryForAnUnknownInterface()
{
    const auto binaries = bundle().getChildFile ("Contents/x86_64-linux").findChildFiles (juce::File::findFiles, false, "*.so");
    void* module = binaries.size() == 1 ? ::dlopen (binaries[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
    if (module == nullptr)
    {
        ADD_FAILURE() << "the module is not loaded";
        return;
    }
    using GetFactory = Steinberg::IPluginFactory* (*)();
    if (auto* getFactory = reinterpret_cast<GetFactory> (::dlsym (module, "GetPluginFactory")))
    {
        if (auto* factory = getFactory())
        {
            const Steinberg::TUID unknown = { 'n', 'o', ' ', 's', 'u', 'c', 'h', ' ', 'i', 'n', 't', 'e', 'r', 'f', 'c', 'e' };
            void* answer = nullptr;
            if (factory->queryInterface (unknown, &answer) == Steinberg::kResultOk || answer != nullptr)
                ADD_FAILURE() << "the factory offered an interface that does not exist";
            factory->release();
        }
    }
    ::dlclose (module);
}
} // namespace

TEST (ModuleAssertions, AnAssertionInsideTheModuleFailsTheTest)
{
#if ! JUCE_LOG_ASSERTIONS
    GTEST_SKIP() << "this build's module has its assertions compiled out";
#endif
    juce::String error;
    auto instance = j294host::loadPlugin (bundle(), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    EXPECT_NONFATAL_FAILURE (askTheFactoryForAnUnknownInterface(), "JUCE Assertion failure in juce_VST3_Wrapper.cpp:");
}

TEST (ModuleAssertions, AnAssertionAHostChildPrintsFailsTheTest)
{
    const std::string output = "rendered: 24000 samples\n"
                               "JUCE Assertion failure in juce_Timer.cpp:345\n"
                               "latency: 123 samples";
    EXPECT_NONFATAL_FAILURE (j294test::failOnAssertionsPrintedBy ("j294host", output),
                             "j294host printed: JUCE Assertion failure in juce_Timer.cpp:345");

    // The last line needs no line end; a place the test tolerates passes, as in this process.
    EXPECT_NONFATAL_FAILURE (j294test::failOnAssertionsPrintedBy ("ardour", "JUCE Assertion failure in juce_Timer.cpp:1"),
                             "ardour printed: JUCE Assertion failure in juce_Timer.cpp:1");
    const j294test::ToleratedAssertions tolerated { "juce_Timer.cpp:345" };
    j294test::failOnAssertionsPrintedBy ("j294host", output);
}
