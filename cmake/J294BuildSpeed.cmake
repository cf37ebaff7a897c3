# Build-time measures that change no result: precompiled headers for the targets whose sources include
# JUCE (and GoogleTest), and a faster linker where one is installed.

option(J294_PRECOMPILED_HEADERS "Precompile JUCE's and GoogleTest's headers for the targets that include them" ON)

# The headers a target's own sources read most: JUCE's module headers (and GoogleTest's in the tests).
# Only other projects' headers: a project header in a precompiled header would be parsed without
# -Werror, so a warning in it would pass unseen.
set(J294_JUCE_PCH_HEADERS juce_audio_processors/juce_audio_processors.h juce_gui_extra/juce_gui_extra.h)
set(J294_STD_PCH_HEADERS
    algorithm array atomic cmath functional map memory mutex optional string thread utility vector)

# JUCE's module sources come into a target from its JUCE dependencies (the patched ones from the
# build folder, see J294JucePatches.cmake). They must compile as JUCE wrote them, without a header
# included ahead of their own configuration.
if(J294_PRECOMPILED_HEADERS)
    file(GLOB j294_juce_module_sources
        "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.c" "${JUCE_MODULES_DIR}/*/*.mm"
        "${J294_PATCHED_JUCE_DIR}/*/*.cpp")
endif()

# j294_precompile_headers(TARGET [JUCE] [GTEST] [REUSE_FROM OTHER]): call where TARGET is defined. JUCE
# precompiles JUCE's module headers, GTEST GoogleTest's; REUSE_FROM shares OTHER's precompiled header
# (OTHER must compile with the same definitions and options).
function(j294_precompile_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "JUCE;GTEST" "REUSE_FROM" "")
    if(NOT J294_PRECOMPILED_HEADERS)
        return()
    endif()
    # Source properties are per folder: mark JUCE's module sources in the folder that defines TARGET.
    set_source_files_properties(${j294_juce_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(arg_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
        return()
    endif()
    set(headers ${J294_STD_PCH_HEADERS})
    if(arg_GTEST)
        list(APPEND headers gtest/gtest.h)
    endif()
    if(arg_JUCE)
        list(APPEND headers ${J294_JUCE_PCH_HEADERS})
    endif()
    # C++ only (platform/ has C sources); written <header> for the system include path.
    set(entries)
    foreach(header IN LISTS headers)
        list(APPEND entries "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${entries})
endfunction()

# lld links the large test executables several times faster than GNU ld, and changes no code.
option(J294_LLD "Link with lld when it is installed (Debian package lld)" ON)
if(J294_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld J294_LINKER_LLD_WORKS)
    if(J294_LINKER_LLD_WORKS)
        add_link_options(-fuse-ld=lld)
    endif()
endif()
