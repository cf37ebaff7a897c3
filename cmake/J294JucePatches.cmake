# The one change the project makes to JUCE 7.0.5, applied at configure time into the build folder:
# Debian's module sources stay as installed, and the targets compile a copy of juce_gui_basics's
# unity source that takes one patched file from the build folder and every other file from Debian.
#
# ComponentPeer::handleFocusGain, which runs when a window gets the X keyboard focus back, hands
# the focus to the component that held it when the window last lost it, even if another component
# of the window has taken it since. An embedding host's window that takes the X focus around every
# click and hands it back (Ardour's, a GTK 2 window under a window manager) makes that happen on
# each click: the text field the user clicked into loses the keyboard to the control that had it
# before. Nothing outside JUCE can reach that choice (the remembered component is private, the
# function is not virtual and is called from the X event code), so the function keeps a component
# of its window that holds the focus already. The patch is checked against the exact JUCE text it
# replaces: another JUCE fails the configure step instead of building unpatched.

set(J294_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce_patched")

function(j294_patch_juce_focus_restore)
    set(module_dir "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(patched_dir "${J294_PATCHED_JUCE_DIR}/juce_gui_basics")

    set(original [=[void ComponentPeer::handleFocusGain()
{
    if (component.isParentOf (lastFocusedComponent)]=])
    set(replacement [=[void ComponentPeer::handleFocusGain()
{
    // Patched for J294 Tenvora: a component of this window may have taken the keyboard focus while
    // the window did not hold it (an embedding host's window takes the X focus around every click
    // and hands it back). That newer choice stays, and it has been told of its focus already.
    if (auto* current = Component::getCurrentlyFocusedComponent();
        current != nullptr && component.isParentOf (current) && current->isShowing())
    {
        lastFocusedComponent = current;
        return;
    }

    if (component.isParentOf (lastFocusedComponent)]=])

    file(READ "${module_dir}/windows/juce_ComponentPeer.cpp" peer_source)
    string(FIND "${peer_source}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "JUCE's ComponentPeer::handleFocusGain is not the one the focus patch was "
                            "written for (${module_dir}/windows/juce_ComponentPeer.cpp): check the patch "
                            "in cmake/J294JucePatches.cmake against this JUCE.")
    endif()
    string(REPLACE "${original}" "${replacement}" peer_source "${peer_source}")

    # The unity source names every other file by its path in Debian's module.
    file(READ "${module_dir}/juce_gui_basics.cpp" unity_source)
    string(REPLACE "#include \"" "#include \"${module_dir}/" unity_source "${unity_source}")
    string(REPLACE "#include \"${module_dir}/windows/juce_ComponentPeer.cpp\""
                   "#include \"${patched_dir}/windows/juce_ComponentPeer.cpp\"" unity_source "${unity_source}")

    # Written only when they change, so a new configure rebuilds nothing; a change of Debian's files
    # configures again.
    foreach(pair IN ITEMS "peer_source|windows/juce_ComponentPeer.cpp" "unity_source|juce_gui_basics.cpp")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 variable)
        list(GET pair 1 file)
        set(written "")
        if(EXISTS "${patched_dir}/${file}")
            file(READ "${patched_dir}/${file}" written)
        endif()
        if(NOT written STREQUAL "${${variable}}")
            file(WRITE "${patched_dir}/${file}" "${${variable}}")
        endif()
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module_dir}/${file}")
    endforeach()

    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${module_dir}/juce_gui_basics\\.cpp$" "${patched_dir}/juce_gui_basics.cpp")
    set_target_properties(juce_gui_basics PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()

j294_patch_juce_focus_restore()
