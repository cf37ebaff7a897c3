# Each mistake a JUCE patch can be written with must stop configuration, naming the patch, never build
# a JUCE with the patch's lines deleted, nor loop for ever. Configures a small project that includes a
# copy of the patch file with one mistake made in it, once per mistake, and once unchanged.
#
#   cmake -DPATCHES=cmake/J294JucePatches.cmake -DWORK=FOLDER [-DGENERATOR=Ninja] [-DTIMEOUT=300] -P juce_patch_mistakes.cmake

foreach(required PATCHES WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "usage: cmake -DPATCHES=... -DWORK=... -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
endforeach()
if(NOT DEFINED GENERATOR)
    set(GENERATOR "Unix Makefiles")
endif()
if(NOT DEFINED TIMEOUT)
    set(TIMEOUT 300) # seconds for one configuration: a patch step that loops is stopped here
endif()

file(READ "${PATCHES}" original)
set(call "j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restore j294_focus_restore_from j294_focus_restore_to)")

# Pairs: what the mistake is, and the call as it is written with it ("-" keeps the file unchanged).
set(cases
    "unchanged" "-"
    "a misspelt replacement variable"
    "j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restore j294_focus_restore_from j294_focus_restore_ot)"
    "a misspelt variable of the lines it changes"
    "j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restore j294_focus_restore_form j294_focus_restore_to)"
    "an odd number of arguments"
    "j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restore j294_focus_restore_from)"
    "a misspelt variable of the function"
    "j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restor j294_focus_restore_from j294_focus_restore_to)"
    "a later change that undoes the first, so its replacement does not stand in the result"
    "j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restore j294_focus_restore_from j294_focus_restore_to j294_focus_restore_to j294_focus_restore_from)"
)

# A folder of this run's own below WORK: runs side by side (two test trees of one build) never meet.
string(RANDOM LENGTH 12 run)
set(WORK "${WORK}/run-${run}")
file(WRITE "${WORK}/project/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.22)
project(juce_patch_check LANGUAGES C CXX)
find_package(JUCE 7.0.5 CONFIG REQUIRED)
include("${CMAKE_CURRENT_SOURCE_DIR}/J294JucePatches.cmake")
]=])

string(FIND "${original}" "${call}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the patch file no longer holds the call this check changes: ${call}")
endif()

set(failures 0)
set(index 0)
while(cases)
    list(POP_FRONT cases what mistaken)
    math(EXPR index "${index} + 1")
    set(text "${original}")
    if(NOT mistaken STREQUAL "-")
        string(REPLACE "${call}" "${mistaken}" text "${original}")
    endif()
    file(WRITE "${WORK}/project/J294JucePatches.cmake" "${text}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${WORK}/project" -B "${WORK}/build-${index}" -G "${GENERATOR}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT ${TIMEOUT})

    if(mistaken STREQUAL "-")
        if(NOT result EQUAL 0)
            message(SEND_ERROR "${what}: configuration failed (${result}):\n${output}")
            math(EXPR failures "${failures} + 1")
        else()
            message(STATUS "${what}: configured")
        endif()
    elseif(result EQUAL 0 OR NOT output MATCHES "JUCE patch \"focus_restore\"")
        message(SEND_ERROR "${what}: configuration did not stop naming the patch (result ${result}):\n${output}")
        math(EXPR failures "${failures} + 1")
    else()
        string(REGEX MATCH "JUCE patch \"focus_restore\"[^\n]*" said "${output}")
        message(STATUS "${what}: stopped with: ${said}")
    endif()
endwhile()

file(REMOVE_RECURSE "${WORK}")
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the patch step's checks failed")
endif()
