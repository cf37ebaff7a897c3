# The plug-in target. Its shared-code library (J294Tenvora) holds the JUCE modules and all of the
# system's JUCE-side code; the VST3 module, the tests, the benchmarks and the tools link it, so
# everything is compiled once.

juce_add_plugin(J294Tenvora
    PRODUCT_NAME "J294 Tenvora"
    COMPANY_NAME "Velloran"
    BUNDLE_ID "com.velloran.j294tenvora"
    PLUGIN_MANUFACTURER_CODE Vlrn
    PLUGIN_CODE J294
    FORMATS VST3
    VST3_CATEGORIES Fx Distortion
    VERSION ${PROJECT_VERSION}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

set(J294_SOURCE_DIRS processor platform presets midi ui/widgets ui/editor ui/browser)
# The folders whose code a fuzz target can reach (see J294Options.cmake).
set(J294_FUZZED_SOURCE_DIRS processor platform presets midi)
set(J294_SOURCES)
foreach(dir IN LISTS J294_SOURCE_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.c")
    list(APPEND J294_SOURCES ${dir_sources})
    if(dir IN_LIST J294_FUZZED_SOURCE_DIRS)
        j294_fuzz_coverage(${dir_sources})
    endif()
endforeach()
if(J294_FUZZ)
    foreach(module IN LISTS J294_FUZZ_JUCE_MODULES)
        file(GLOB module_sources "${JUCE_MODULES_DIR}/${module}/*.cpp")
        j294_fuzz_coverage(${module_sources})
    endforeach()
endif()
target_sources(J294Tenvora PRIVATE ${J294_SOURCES})
# The one source that sees Xlib's headers (through JUCE's switch for them, which the precompiled JUCE
# headers were made without).
set_source_files_properties("${PROJECT_SOURCE_DIR}/ui/editor/X11Errors.cpp" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
target_include_directories(J294Tenvora PUBLIC "${PROJECT_SOURCE_DIR}")
j294_own_warnings(J294Tenvora)
j294_precompile_headers(J294Tenvora JUCE)

target_compile_definitions(J294Tenvora PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries(J294Tenvora
    PRIVATE
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        j294_dsp
        j294_resources
        juce::juce_recommended_config_flags
        j294_options)

# Everything a test, benchmark or tool needs to use the shared code: the library itself plus the
# exact include folders and definitions it was compiled with (JUCE's module targets are
# interface libraries, so linking them again would compile JUCE a second time).
add_library(j294_plugin_code INTERFACE)
target_link_libraries(j294_plugin_code INTERFACE J294Tenvora j294_dsp j294_options)
target_include_directories(j294_plugin_code INTERFACE
    $<TARGET_PROPERTY:J294Tenvora,INCLUDE_DIRECTORIES>)
target_compile_definitions(j294_plugin_code INTERFACE
    $<TARGET_PROPERTY:J294Tenvora,COMPILE_DEFINITIONS>)

# platform/'s FreeType fallbacks and C-library shims sit in the shared-code archive, but nothing in
# the module calls them by name, so the linker would drop their objects. Asking for one symbol of
# each object pulls it in: the fallbacks are exported (default visibility), the shims stay hidden.
set(J294_PLATFORM_OBJECT_ANCHORS "LINKER:--undefined=FT_Palette_Select" "LINKER:--undefined=velloran_fill_random")
target_link_options(J294Tenvora_VST3 PRIVATE ${J294_PLATFORM_OBJECT_ANCHORS})

# Sanitizer runtimes are not linked into shared objects: a sanitized module loads only into a host
# that carries them (this tree's j294host and host-level tests, which build it as they need it), so
# it is left out of a plain build, and its references to the runtimes stay open until it is loaded
# (JUCE links modules with --no-undefined, which the Release tree keeps).
if(J294_SANITIZE)
    set_target_properties(J294Tenvora_VST3 PROPERTIES EXCLUDE_FROM_ALL TRUE)
    get_target_property(j294_module_link_options J294Tenvora_VST3 LINK_OPTIONS)
    list(REMOVE_ITEM j294_module_link_options "-Wl,--no-undefined")
    set_target_properties(J294Tenvora_VST3 PROPERTIES LINK_OPTIONS "${j294_module_link_options}")
endif()
