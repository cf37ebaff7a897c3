# The changes the project makes to JUCE 7.0.5, applied at configure time into the build folder:
# Debian's module sources stay as installed, and a target compiles a copy of its module's unity source
# that takes the patched file from the build folder and every other file from Debian.
#
# Each patch names the whole JUCE functions it changes, checked against their exact text, and the few
# lines it changes in each, and says beside it why nothing outside JUCE can do its work. The configure
# step fails, naming the patch, when a function's text or a changed line is not found exactly once,
# when the unity source does not include the patched file exactly once, or when the target's sources
# did not change: another JUCE never builds unpatched.

set(J294_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce_patched")

# out = how many times needle occurs in text (by variable names: JUCE's text holds semicolons). An
# empty needle would be found everywhere: the caller checks it first.
function(j294_count_text out text_variable needle)
    if(needle STREQUAL "")
        message(FATAL_ERROR "j294_count_text: an empty text cannot be counted.")
    endif()
    set(rest "${${text_variable}}")
    string(LENGTH "${needle}" needle_length)
    set(count 0)
    while(TRUE)
        string(FIND "${rest}" "${needle}" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR count "${count} + 1")
        math(EXPR after "${at} + ${needle_length}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
    endwhile()
    set(${out} ${count} PARENT_SCOPE)
endfunction()

# Stops configuration, naming the patch, unless the text held in needle_variable stands exactly once in
# the text held in text_variable; what and where name the two in the message.
function(j294_expect_once patch text_variable needle_variable what where)
    j294_count_text(found ${text_variable} "${${needle_variable}}")
    if(NOT found EQUAL 1)
        message(FATAL_ERROR "JUCE patch \"${patch}\": ${what}: found ${found} times ${where} (once expected).")
    endif()
endfunction()

# Edits one whole JUCE function (or class) of the text held in text_variable: original_variable holds
# its exact text, which must occur once; the further arguments are pairs of variable names, the exact
# text of a few lines in the function (once there) and what they become. A mistake in the call stops
# configuration, naming the patch: a variable not set (a misspelt name), an empty original, a pair
# missing its second half, and a replacement that does not stand in the result exactly once.
function(j294_patch_juce_function text_variable patch original_variable)
    if(NOT DEFINED ${original_variable} OR "${${original_variable}}" STREQUAL "")
        message(FATAL_ERROR "JUCE patch \"${patch}\": the variable ${original_variable} that should hold the JUCE "
                            "function it changes is not set or empty.")
    endif()
    list(LENGTH ARGN argument_count)
    math(EXPR odd "${argument_count} % 2")
    if(argument_count EQUAL 0 OR odd)
        message(FATAL_ERROR "JUCE patch \"${patch}\": its changes come as pairs of variables (the lines, what they "
                            "become); ${argument_count} were given.")
    endif()
    foreach(variable IN LISTS ARGN)
        if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
            message(FATAL_ERROR "JUCE patch \"${patch}\": the variable ${variable} is not set or empty.")
        endif()
    endforeach()

    j294_expect_once(${patch} ${text_variable} ${original_variable}
                     "the JUCE function it changes (check the patch against this JUCE)" "in its file")
    set(function_text "${${original_variable}}")
    set(edits ${ARGN})
    set(replacements "")
    while(edits)
        list(POP_FRONT edits from to)
        j294_expect_once(${patch} function_text ${from} "the lines it changes (${from})" "in their function")
        string(REPLACE "${${from}}" "${${to}}" function_text "${function_text}")
        list(APPEND replacements ${to})
    endwhile()
    string(REPLACE "${${original_variable}}" "${function_text}" text "${${text_variable}}")

    foreach(to IN LISTS replacements)
        j294_expect_once(${patch} text ${to} "what its lines become (${to})" "in the patched file")
    endforeach()
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Rewrites the quoted includes of a text that name a file beside its original (original_dir) to that
# file's full path, so the copy in the build folder includes what the original did.
function(j294_include_from_original text_variable original_dir)
    set(text "${${text_variable}}")
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    list(REMOVE_DUPLICATES includes)
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\"$" "\\1" name "${include}")
        get_filename_component(path "${original_dir}/${name}" ABSOLUTE)
        if(EXISTS "${path}")
            string(REPLACE "${include}" "#include \"${path}\"" text "${text}")
        endif()
    endforeach()
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes a file only when its text changes, so a new configure rebuilds nothing.
function(j294_write_if_changed path text_variable)
    set(written "")
    if(EXISTS "${path}")
        file(READ "${path}" written)
    endif()
    if(NOT written STREQUAL "${${text_variable}}")
        file(WRITE "${path}" "${${text_variable}}")
    endif()
endfunction()

# Compiles patched module files in place of Debian's: target is the module's interface library, unity
# its unity source (relative to the modules folder), patches the names of the patches the files hold
# (for the messages), then pairs of a patched file (relative to the modules folder) and the variable
# holding its patched text.
function(j294_compile_patched_juce_file target unity patches)
    set(original_unity "${JUCE_MODULES_DIR}/${unity}")
    set(patched_unity "${J294_PATCHED_JUCE_DIR}/${unity}")
    get_filename_component(unity_dir "${original_unity}" DIRECTORY)
    file(READ "${original_unity}" unity_text)
    set(original_unity_text "${unity_text}")
    j294_include_from_original(unity_text "${unity_dir}")

    set(files ${ARGN})
    if(NOT files)
        message(FATAL_ERROR "JUCE patch ${patches}: no patched file given.")
    endif()
    while(files)
        list(POP_FRONT files file text_variable)
        set(original_file "${JUCE_MODULES_DIR}/${file}")
        set(patched_file "${J294_PATCHED_JUCE_DIR}/${file}")
        get_filename_component(file_dir "${original_file}" DIRECTORY)

        set(patched_text "${${text_variable}}")
        j294_include_from_original(patched_text "${file_dir}")

        file(RELATIVE_PATH file_in_unity "${unity_dir}" "${original_file}")
        j294_count_text(included original_unity_text "#include \"${file_in_unity}\"")
        if(NOT included EQUAL 1)
            message(FATAL_ERROR "JUCE patch ${patches}: ${original_unity} includes ${file_in_unity} ${included} times "
                                "(once expected).")
        endif()
        string(REPLACE "#include \"${original_file}\"" "#include \"${patched_file}\"" unity_text "${unity_text}")
        j294_count_text(included unity_text "#include \"${patched_file}\"")
        j294_count_text(still_original unity_text "#include \"${original_file}\"")
        if(NOT included EQUAL 1 OR NOT still_original EQUAL 0)
            message(FATAL_ERROR "JUCE patch ${patches}: the copy of ${original_unity} does not include the patched "
                                "${file} exactly once instead of the original.")
        endif()

        j294_write_if_changed("${patched_file}" patched_text)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original_file}")
    endwhile()

    j294_write_if_changed("${patched_unity}" unity_text)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original_unity}")

    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(new_sources "")
    set(replaced 0)
    foreach(source IN LISTS sources)
        if(source STREQUAL original_unity)
            list(APPEND new_sources "${patched_unity}")
            math(EXPR replaced "${replaced} + 1")
        else()
            list(APPEND new_sources "${source}")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${new_sources}")
    get_target_property(sources ${target} INTERFACE_SOURCES)
    if(NOT replaced EQUAL 1 OR NOT "${patched_unity}" IN_LIST sources OR "${original_unity}" IN_LIST sources)
        message(FATAL_ERROR "JUCE patch ${patches}: ${target} does not compile ${original_unity} exactly once, so its "
                            "sources could not be changed to the patched copy.")
    endif()
endfunction()

#===================================================================================================
# juce_gui_basics: ComponentPeer::handleFocusGain ("focus_restore").
#
# The function, run when a window gets the X keyboard focus back, hands the focus to the component
# that held it when the window last lost it, even if another component of the window has taken it
# since. An embedding host's window that takes the X focus around every click and hands it back
# (Ardour's, a GTK 2 window under a window manager) makes that happen on each click: the text field
# the user clicked into loses the keyboard to the control that had it before. Nothing outside JUCE can
# reach that choice (the remembered component is private, the function is not virtual and is called
# from the X event code), so the function keeps a component of its window that holds the focus already.

file(READ "${JUCE_MODULES_DIR}/juce_gui_basics/windows/juce_ComponentPeer.cpp" j294_peer_text)

set(j294_focus_restore [=[void ComponentPeer::handleFocusGain()
{
    if (component.isParentOf (lastFocusedComponent)
          && lastFocusedComponent->isShowing()
          && lastFocusedComponent->getWantsKeyboardFocus())
    {
        Component::currentlyFocusedComponent = lastFocusedComponent;
        Desktop::getInstance().triggerFocusCallback();
        lastFocusedComponent->internalKeyboardFocusGain (Component::focusChangedDirectly);
    }
    else
    {
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            component.grabKeyboardFocus();
        else
            ModalComponentManager::getInstance()->bringModalComponentsToFront();
    }
}]=])
set(j294_focus_restore_from [=[{
    if (component.isParentOf (lastFocusedComponent)]=])
set(j294_focus_restore_to [=[{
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
j294_patch_juce_function(j294_peer_text focus_restore j294_focus_restore j294_focus_restore_from j294_focus_restore_to)

#===================================================================================================
# juce_gui_basics: the X11 event handling (juce_linux_XWindowSystem.cpp).

file(READ "${JUCE_MODULES_DIR}/juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp" j294_xwindow_text)

# "event_buttons": a pointer event carries the mouse buttons that were down when it happened.
#
# JUCE reads the buttons that are down now from the X server whenever something asks for the
# modifier keys in real time (the editor's refresh does, for Ctrl+Alt over a knob; JUCE's own widgets
# do while dragging), and the motion handler hands those to the mouse event it makes. When the message
# thread is behind, the user has often pressed a button already for the next click while the motion of
# the pointer's way there is still queued: that motion then turns into a mouse-down of its own, sent
# to the component the mouse source holds (with two editors open, often the other editor's: see
# "embedded_position"), and the real press that follows counts as a drag of it. So a click into a text
# field gave it no focus (the keys went to whatever had it before), and a click in one editor pressed
# the other one at the same place, closing its open browser. The motion, enter and leave handlers now take the buttons from the event's state,
# which the X server filled in when the event happened. The handlers are JUCE's own, called from its
# event loop, and the mouse source is shared by every window of the module, so nothing in the plug-in
# can correct the buttons before the mouse event is made.

set(j294_event_buttons_keys [=[    static void refreshStaleMouseKeys()
    {
        if (modifierKeysAreStale)
        {
            const auto oldMods = ModifierKeys::currentModifiers;
            XWindowSystem::getInstance()->getNativeRealtimeModifiers();
            ModifierKeys::currentModifiers = oldMods.withoutMouseButtons()
                                                    .withFlags (ModifierKeys::currentModifiers.withOnlyMouseButtons()
                                                                                              .getRawFlags());
            modifierKeysAreStale = false;
        }
    }]=])
set(j294_event_buttons_keys_from [=[            modifierKeysAreStale = false;
        }
    }]=])
set(j294_event_buttons_keys_to [=[            modifierKeysAreStale = false;
        }
    }

    // Patched for J294 Tenvora: the mouse buttons a pointer event's state says were down when it
    // happened, in place of the ones down now.
    static void takeMouseButtonsFrom (unsigned int eventState)
    {
        int mouseMods = 0;

        if ((eventState & Button1Mask) != 0)  mouseMods |= ModifierKeys::leftButtonModifier;
        if ((eventState & Button2Mask) != 0)  mouseMods |= ModifierKeys::middleButtonModifier;
        if ((eventState & Button3Mask) != 0)  mouseMods |= ModifierKeys::rightButtonModifier;

        ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (mouseMods);
    }]=])
j294_patch_juce_function(j294_xwindow_text event_buttons j294_event_buttons_keys
                         j294_event_buttons_keys_from j294_event_buttons_keys_to)

set(j294_event_buttons_motion [=[void XWindowSystem::handleMotionNotifyEvent (LinuxComponentPeer* peer, const XPointerMovedEvent& movedEvent) const
{
    updateKeyModifiers ((int) movedEvent.state);
    Keys::refreshStaleMouseKeys();

    auto& dragState = dragAndDropStateMap[peer];

    if (dragState.isDragging())
        dragState.handleExternalDragMotionNotify();

    peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, getLogicalMousePos (movedEvent, peer->getPlatformScaleFactor()),
                            ModifierKeys::currentModifiers, MouseInputSource::defaultPressure,
                            MouseInputSource::defaultOrientation, getEventTime (movedEvent));
}]=])
set(j294_event_buttons_motion_from [=[    Keys::refreshStaleMouseKeys();
]=])
set(j294_event_buttons_motion_to [=[    Keys::refreshStaleMouseKeys();
    Keys::takeMouseButtonsFrom (movedEvent.state); // Patched for J294 Tenvora
]=])
j294_patch_juce_function(j294_xwindow_text event_buttons j294_event_buttons_motion
                         j294_event_buttons_motion_from j294_event_buttons_motion_to)

set(j294_event_buttons_enter [=[void XWindowSystem::handleEnterNotifyEvent (LinuxComponentPeer* peer, const XEnterWindowEvent& enterEvent) const
{
    if (peer->getParentWindow() != 0)
        peer->updateWindowBounds();

    if (! ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        updateKeyModifiers ((int) enterEvent.state);
        peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, getLogicalMousePos (enterEvent, peer->getPlatformScaleFactor()),
                                ModifierKeys::currentModifiers, MouseInputSource::defaultPressure,
                                MouseInputSource::defaultOrientation, getEventTime (enterEvent));
    }
}]=])
set(j294_event_buttons_enter_from [=[    if (! ModifierKeys::currentModifiers.isAnyMouseButtonDown())
]=])
set(j294_event_buttons_enter_to [=[    Keys::takeMouseButtonsFrom (enterEvent.state); // Patched for J294 Tenvora

    if (! ModifierKeys::currentModifiers.isAnyMouseButtonDown())
]=])
j294_patch_juce_function(j294_xwindow_text event_buttons j294_event_buttons_enter
                         j294_event_buttons_enter_from j294_event_buttons_enter_to)

set(j294_event_buttons_leave [=[void XWindowSystem::handleLeaveNotifyEvent (LinuxComponentPeer* peer, const XLeaveWindowEvent& leaveEvent) const
{
    // Suppress the normal leave if we've got a pointer grab, or if
    // it's a bogus one caused by clicking a mouse button when running
    // in a Window manager
    if (((! ModifierKeys::currentModifiers.isAnyMouseButtonDown()) && leaveEvent.mode == NotifyNormal)
         || leaveEvent.mode == NotifyUngrab)
    {
        updateKeyModifiers ((int) leaveEvent.state);
        peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, getLogicalMousePos (leaveEvent, peer->getPlatformScaleFactor()),
                                ModifierKeys::currentModifiers, MouseInputSource::defaultPressure,
                                MouseInputSource::defaultOrientation, getEventTime (leaveEvent));
    }
}]=])
set(j294_event_buttons_leave_from [=[    // in a Window manager
    if (]=])
set(j294_event_buttons_leave_to [=[    // in a Window manager
    Keys::takeMouseButtonsFrom (leaveEvent.state); // Patched for J294 Tenvora

    if (]=])
j294_patch_juce_function(j294_xwindow_text event_buttons j294_event_buttons_leave
                         j294_event_buttons_leave_from j294_event_buttons_leave_to)

# "embedded_press": a press in a window embedded in a host's leaves the X keyboard focus alone.
#
# JUCE activates the window under every button press, which moves the X keyboard focus into it. For
# the plug-in's window inside a host's, that takes the host's keys (its transport's space bar, its
# shortcuts) on a click on a knob or a switch, which take no keys, and a VST3 plug-in on Linux has no
# way to hand unused keys back: the host keeps them only while it keeps the X focus. A component that
# wants the keys (a text field, a list the keys drive, an overlay that takes them) still takes the X
# focus when it takes the keyboard focus, as JUCE's focus code asks the window for it then. Windows of
# their own (not embedded) are activated as before. The press handler is JUCE's, called from its event
# loop.

set(j294_embedded_press [=[void XWindowSystem::handleButtonPressEvent (LinuxComponentPeer* peer, const XButtonPressedEvent& buttonPressEvent, int buttonModifierFlag) const
{
    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withFlags (buttonModifierFlag);
    peer->toFront (true);
    peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, getLogicalMousePos (buttonPressEvent, peer->getPlatformScaleFactor()),
                            ModifierKeys::currentModifiers, MouseInputSource::defaultPressure,
                            MouseInputSource::defaultOrientation, getEventTime (buttonPressEvent), {});
}]=])
set(j294_embedded_press_from [=[    peer->toFront (true);
]=])
set(j294_embedded_press_to [=[    peer->toFront (peer->getParentWindow() == 0); // Patched for J294 Tenvora: embedded, no activation
]=])
j294_patch_juce_function(j294_xwindow_text embedded_press j294_embedded_press
                         j294_embedded_press_from j294_embedded_press_to)

#===================================================================================================
# juce_gui_basics: the X11 peer (juce_linux_Windowing.cpp).

file(READ "${JUCE_MODULES_DIR}/juce_gui_basics/native/juce_linux_Windowing.cpp" j294_windowing_text)

# "embedded_position": each window embedded in a host's knows where its own host window is.
#
# A window embedded in a host's keeps its bounds relative to the host's window and finds its place on
# the screen by adding the host window's position, which JUCE keeps once for the whole module: the
# position last measured for any embedded window. With two editors of the module open (two instances
# in one host), each converts screen positions with the other's host window, so the pointer over one
# editor counts as over the other as well: the mouse stays with the other editor, whose components get
# the moves, the wheel and (with a button down) the press at the same place, and the real click is
# lost. Each window now keeps the position measured for itself, which it measures, as before, when
# the pointer enters it and when it is configured or reparented, and forgets when its peer goes (the
# X server may give a later window the same id). The position is private to JUCE's peer, which the
# plug-in cannot reach.

set(j294_embedded_position_get [=[    Point<int> getScreenPosition (bool physical) const
    {
        auto physicalParentPosition = XWindowSystem::getInstance()->getPhysicalParentScreenPosition();
        auto parentPosition = parentWindow == 0 ? Desktop::getInstance().getDisplays().physicalToLogical (physicalParentPosition)
                                                : physicalParentPosition / currentScaleFactor;

        auto screenBounds = parentWindow == 0 ? bounds
                                              : bounds.translated (parentPosition.x, parentPosition.y);

        if (physical)
            return parentWindow == 0 ? Desktop::getInstance().getDisplays().logicalToPhysical (screenBounds.getTopLeft())
                                     : screenBounds.getTopLeft() * currentScaleFactor;

        return screenBounds.getTopLeft();
    }]=])
set(j294_embedded_position_get_from [=[    Point<int> getScreenPosition (bool physical) const
    {
        auto physicalParentPosition = XWindowSystem::getInstance()->getPhysicalParentScreenPosition();
]=])
set(j294_embedded_position_get_to [=[    // Patched for J294 Tenvora: where each embedded window last found its host's window, by window.
    static std::map<::Window, Point<int>>& embeddedParentPositions()
    {
        static std::map<::Window, Point<int>> positions;
        return positions;
    }

    Point<int> getScreenPosition (bool physical) const
    {
        auto physicalParentPosition = XWindowSystem::getInstance()->getPhysicalParentScreenPosition();

        if (parentWindow != 0)
            if (const auto known = embeddedParentPositions().find (windowH); known != embeddedParentPositions().end())
                physicalParentPosition = known->second;
]=])
j294_patch_juce_function(j294_windowing_text embedded_position j294_embedded_position_get
                         j294_embedded_position_get_from j294_embedded_position_get_to)

set(j294_embedded_position_update [=[    void updateWindowBounds()
    {
        if (windowH == 0)
        {
            jassertfalse;
            return;
        }

        if (isConstrainedNativeWindow())
            XWindowSystem::getInstance()->updateConstraints (windowH);

        auto physicalBounds = XWindowSystem::getInstance()->getWindowBounds (windowH, parentWindow);

        updateScaleFactorFromNewBounds (physicalBounds, true);

        bounds = parentWindow == 0 ? Desktop::getInstance().getDisplays().physicalToLogical (physicalBounds)
                                   : physicalBounds / currentScaleFactor;

        updateVBlankTimer();
    }]=])
set(j294_embedded_position_update_from [=[        auto physicalBounds = XWindowSystem::getInstance()->getWindowBounds (windowH, parentWindow);
]=])
set(j294_embedded_position_update_to [=[        auto physicalBounds = XWindowSystem::getInstance()->getWindowBounds (windowH, parentWindow);

        // Patched for J294 Tenvora: the host window's position just measured is this window's own.
        if (parentWindow != 0)
            embeddedParentPositions()[windowH] = XWindowSystem::getInstance()->getPhysicalParentScreenPosition();
]=])
j294_patch_juce_function(j294_windowing_text embedded_position j294_embedded_position_update
                         j294_embedded_position_update_from j294_embedded_position_update_to)

set(j294_embedded_position_destroy [=[    ~LinuxComponentPeer() override
    {
        // it's dangerous to delete a window on a thread other than the message thread.
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        auto* instance = XWindowSystem::getInstance();

        repainter = nullptr;
        instance->destroyWindow (windowH);

        if (auto* xSettings = instance->getXSettings())
            xSettings->removeListener (this);

        if (isAlwaysOnTop)
            --numAlwaysOnTopPeers;
    }]=])
set(j294_embedded_position_destroy_from [=[        instance->destroyWindow (windowH);
]=])
set(j294_embedded_position_destroy_to [=[        embeddedParentPositions().erase (windowH); // Patched for J294 Tenvora: the window goes
        instance->destroyWindow (windowH);
]=])
j294_patch_juce_function(j294_windowing_text embedded_position j294_embedded_position_destroy
                         j294_embedded_position_destroy_from j294_embedded_position_destroy_to)

j294_compile_patched_juce_file(juce_gui_basics juce_gui_basics/juce_gui_basics.cpp
                               "focus_restore, event_buttons, embedded_press, embedded_position"
                               juce_gui_basics/windows/juce_ComponentPeer.cpp j294_peer_text
                               juce_gui_basics/native/juce_linux_Windowing.cpp j294_windowing_text
                               juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp j294_xwindow_text)

#===================================================================================================
# juce_audio_plugin_client: the VST3 wrapper's view (JuceVST3Editor and its ContentWrapperComponent).

file(READ "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp" j294_vst3_text)

# "view_size": the view's size is the one the host gave it.
#
# A resize the plug-in starts (the editor's corner, a scale change) reaches the host as resizeView.
# The interface lets the host answer it by asking getSize first, which must still give the old size,
# and then calling onSize with the new one; only then does the view take it. JUCE's getSize answers
# the editor's bounds, which the corner has changed already, so such a host (the SDK's reference
# host) sees nothing to do, and the editor is drawn cropped in a window that never grew. getSize now
# answers the size of the view's own window, which only the host changes (onSize), and which is the
# editor's size until the first resize. A request for that size again asks the host for nothing. When
# the host refused a size or has not given it (yet), the editor is fitted back into the window it has,
# so it is never cropped and leaves no band; the size it ends at is what the next change is compared
# with. The editor cannot do this itself: getSize and the request are the wrapper's, private to it.

set(j294_view_size_getsize [=[        tresult PLUGIN_API getSize (ViewRect* size) override
        {
           #if JUCE_WINDOWS && JUCE_WIN_PER_MONITOR_DPI_AWARE
            if (getHostType().isAbletonLive() && systemWindow == nullptr)
                return kResultFalse;
           #endif

            if (size != nullptr && component != nullptr)
            {
                auto editorBounds = component->getSizeToContainChild();

                *size = convertToHostBounds ({ 0, 0, editorBounds.getWidth(), editorBounds.getHeight() });
                return kResultTrue;
            }

            return kResultFalse;
        }]=])
set(j294_view_size_getsize_from [=[                auto editorBounds = component->getSizeToContainChild();]=])
set(j294_view_size_getsize_to [=[                // Patched for J294 Tenvora: the size the host gave the view, until it calls onSize.
                auto editorBounds = component->getLocalBounds();]=])
j294_patch_juce_function(j294_vst3_text view_size j294_view_size_getsize j294_view_size_getsize_from j294_view_size_getsize_to)

set(j294_view_size_childbounds [=[            void childBoundsChanged (Component*) override
            {
                if (resizingChild)
                    return;

                auto newBounds = getSizeToContainChild();

                if (newBounds != lastBounds)
                {
                    resizeHostWindow();

                   #if JUCE_LINUX || JUCE_BSD
                    if (getHostType().isBitwigStudio())
                        repaint();
                   #endif

                    lastBounds = newBounds;
                }
            }]=])
set(j294_view_size_childbounds_from [=[                    lastBounds = newBounds;]=])
set(j294_view_size_childbounds_to [=[                    // Patched for J294 Tenvora: the size the host's answer left the editor at.
                    lastBounds = getSizeToContainChild();]=])
j294_patch_juce_function(j294_vst3_text view_size j294_view_size_childbounds
                         j294_view_size_childbounds_from j294_view_size_childbounds_to)

set(j294_view_size_resize [=[            void resizeHostWindow()
            {
                if (pluginEditor != nullptr)
                {
                    if (owner.plugFrame != nullptr)
                    {
                        auto editorBounds = getSizeToContainChild();
                        auto newSize = convertToHostBounds ({ 0, 0, editorBounds.getWidth(), editorBounds.getHeight() });

                        {
                            const ScopedValueSetter<bool> resizingParentSetter (resizingParent, true);
                            owner.plugFrame->resizeView (&owner, &newSize);
                        }

                        auto host = getHostType();

                       #if JUCE_MAC
                        if (host.isWavelab() || host.isReaper() || owner.owner->blueCatPatchwork)
                       #else
                        if (host.isWavelab() || host.isAbletonLive() || host.isBitwigStudio() || owner.owner->blueCatPatchwork)
                       #endif
                            setBounds (editorBounds.withPosition (0, 0));
                    }
                }
            }]=])
set(j294_view_size_ask_from [=[                        {
                            const ScopedValueSetter<bool> resizingParentSetter (resizingParent, true);]=])
set(j294_view_size_ask_to [=[                        // Patched for J294 Tenvora: the view's own size is not asked for again.
                        const auto viewSize = convertToHostBounds ({ 0, 0, getWidth(), getHeight() });

                        if (newSize.getWidth() != viewSize.getWidth() || newSize.getHeight() != viewSize.getHeight())
                        {
                            const ScopedValueSetter<bool> resizingParentSetter (resizingParent, true);]=])
set(j294_view_size_fit_from [=[                            setBounds (editorBounds.withPosition (0, 0));
]=])
set(j294_view_size_fit_to [=[                            setBounds (editorBounds.withPosition (0, 0));

                        // Patched for J294 Tenvora: a size the host refused or has not given stays with the
                        // editor only until now; it is fitted to the view's size again.
                        if (getSizeToContainChild() != getLocalBounds())
                        {
                            const ScopedValueSetter<bool> resizingChildSetter (resizingChild, true);
                            pluginEditor->setBounds (pluginEditor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
                        }
]=])
j294_patch_juce_function(j294_vst3_text view_size j294_view_size_resize
                         j294_view_size_ask_from j294_view_size_ask_to j294_view_size_fit_from j294_view_size_fit_to)

# "run_loop_registrations": a removed view leaves nothing registered in the host's run loop.
#
# The wrapper registers its one event handler once for each of its descriptors and, when it detaches
# from the host's loop, calls unregisterEventHandler once. The interface does not say whether one call
# removes every registration of a handler; the SDK's reference host removes one per call, so the rest
# stay behind holding a reference that the host releases after it unloaded the module (it crashes on
# closing). The handler now calls once, as before, and again until the host answers that it removed
# nothing, at most once per registration it made, whatever the host answered to each (a host may keep
# a registration it did not answer with kResultTrue). And when one of several views served by one run
# loop is removed, the handler forgot the loop for all of them (a multiset's erase of a key takes every
# copy): the views left open stopped hearing their descriptors; it now forgets one. The registrations and the set of loops are
# the wrapper's own, made on a run loop only it knows.

set(j294_run_loop [=[    class AttachedEventLoop
    {
    public:
        AttachedEventLoop() = default;

        AttachedEventLoop (Steinberg::Linux::IRunLoop* loopIn, Steinberg::Linux::IEventHandler* handlerIn)
            : loop (loopIn), handler (handlerIn)
        {
            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                loop->registerEventHandler (handler, fd);
        }

        AttachedEventLoop (AttachedEventLoop&& other) noexcept
        {
            swap (other);
        }

        AttachedEventLoop& operator= (AttachedEventLoop&& other) noexcept
        {
            swap (other);
            return *this;
        }

        AttachedEventLoop (const AttachedEventLoop&) = delete;
        AttachedEventLoop& operator= (const AttachedEventLoop&) = delete;

        ~AttachedEventLoop()
        {
            if (loop == nullptr)
                return;

            loop->unregisterEventHandler (handler);
        }

    private:
        void swap (AttachedEventLoop& other)
        {
            std::swap (other.loop, loop);
            std::swap (other.handler, handler);
        }

        Steinberg::Linux::IRunLoop* loop = nullptr;
        Steinberg::Linux::IEventHandler* handler = nullptr;
    };]=])
set(j294_run_loop_register_from [=[                loop->registerEventHandler (handler, fd);]=])
set(j294_run_loop_register_to [=[            {
                loop->registerEventHandler (handler, fd);
                ++registrations; // Patched for J294 Tenvora
            }]=])
set(j294_run_loop_unregister_from [=[            loop->unregisterEventHandler (handler);]=])
set(j294_run_loop_unregister_to [=[            // Patched for J294 Tenvora: a host may remove one registration of the handler per call.
            for (auto calls = 0; calls < std::max (registrations, 1); ++calls)
                if (loop->unregisterEventHandler (handler) != kResultTrue)
                    break;]=])
set(j294_run_loop_swap_from [=[            std::swap (other.handler, handler);]=])
set(j294_run_loop_swap_to [=[            std::swap (other.handler, handler);
            std::swap (other.registrations, registrations);]=])
set(j294_run_loop_member_from [=[        Steinberg::Linux::IEventHandler* handler = nullptr;]=])
set(j294_run_loop_member_to [=[        Steinberg::Linux::IEventHandler* handler = nullptr;
        int registrations = 0;]=])
j294_patch_juce_function(j294_vst3_text run_loop_registrations j294_run_loop
                         j294_run_loop_register_from j294_run_loop_register_to
                         j294_run_loop_unregister_from j294_run_loop_unregister_to
                         j294_run_loop_swap_from j294_run_loop_swap_to
                         j294_run_loop_member_from j294_run_loop_member_to)

set(j294_run_loop_forget [=[    void unregisterHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });
    }]=])
set(j294_run_loop_forget_from [=[            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });]=])
set(j294_run_loop_forget_to [=[            refreshAttachedEventLoop ([this, runLoop]
            {
                // Patched for J294 Tenvora: this view's entry only; other views may share the loop.
                if (const auto found = hostRunLoops.find (runLoop); found != hostRunLoops.end())
                    hostRunLoops.erase (found);
            });]=])
j294_patch_juce_function(j294_vst3_text run_loop_registrations j294_run_loop_forget
                         j294_run_loop_forget_from j294_run_loop_forget_to)

j294_compile_patched_juce_file(juce_audio_plugin_client_VST3 juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
                               "view_size, run_loop_registrations"
                               juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp j294_vst3_text)
