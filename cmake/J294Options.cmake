# Project-wide compiler settings shared by every target.

# Never fast-math: the audio path's sanitising relies on NaN and infinity behaving.
add_library(j294_options INTERFACE)
target_compile_options(j294_options INTERFACE -fno-fast-math)

if(J294_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The checking build keeps every assertion: without NDEBUG, JUCE's jassert and the standard assert
    # run. JUCE then logs each failed jassert: through the current Logger where one is set (the fuzz
    # targets'), else on std::cerr, where the test mains turn it into a test failure. The VST3 module
    # built here asserts and prints the same way inside the host-level tests.
    foreach(lang C CXX)
        foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
            string(REGEX REPLACE "(^| )-DNDEBUG( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
        endforeach()
    endforeach()
    add_compile_definitions(JUCE_LOG_ASSERTIONS=1)
endif()

# A fuzzing build serves both the unit tests under the sanitizers and the libFuzzer targets (only the
# fuzz targets link libFuzzer's main). Coverage instrumentation, which guides the fuzzers, goes on the
# code they can reach: the model, the processor with its state, presets, MIDI maps and platform
# helpers, and JUCE's non-graphical modules (XML, ValueTree, parameters). The interface, JUCE's
# graphics and GUI modules, the tests and the build-time tools are never run by a fuzz target, and
# instrumenting them would only slow their build and the unit tests.
if(J294_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "J294_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()
    set(J294_FUZZ_COVERAGE_FLAGS -fsanitize=fuzzer-no-link)
    set(J294_FUZZ_JUCE_MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors)
endif()

# j294_fuzz_coverage(SOURCES...): instruments SOURCES for the fuzzers in a fuzzing build. Source
# properties are per folder: call it in the folder that defines the target compiling SOURCES. clang
# refuses a precompiled header built without the instrumentation, so these sources go without one.
function(j294_fuzz_coverage)
    if(J294_FUZZ AND ARGN)
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${J294_FUZZ_COVERAGE_FLAGS})
        set_property(SOURCE ${ARGN} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# Every target of the project compiles with the plug-in's warning flags (JUCE's recommended set). CI
# turns them into errors in the project's own sources, never in JUCE's module sources that some of the
# targets compile, nor in generated code.
option(J294_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own sources" OFF)

# j294_own_warnings(TARGET): call where TARGET is defined, after its sources are added.
function(j294_own_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    # GCC 12 misreads JUCE 7's ListenerList iterator bookkeeping as a dangling pointer.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
    if(NOT J294_WARNINGS_AS_ERRORS)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE)
        string(FIND "${path}" "${PROJECT_SOURCE_DIR}/" in_project)
        string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
        if(in_project EQUAL 0 AND NOT in_build EQUAL 0)
            set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS -Werror)
        endif()
    endforeach()
endfunction()
