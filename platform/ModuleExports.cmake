# Keeps platform/'s C functions in the plug-in module and checks what the module exports.
#
# The FreeType fallbacks and the C-library shims are compiled into the shared-code library, but
# nothing in the module calls them by name, so the linker would leave their objects out of the
# archive link. Asking for one symbol of each object pulls the whole object in: the fallbacks are
# exported (default visibility), the shims stay hidden.
#
# The plug-in and test targets are defined after this file is read, so the hook runs when the top
# directory has been processed.

function(j294_hook_platform_objects)
    foreach(target J294Tenvora_VST3 tests_platform)
        if(TARGET ${target})
            target_link_options(${target} PRIVATE
                "LINKER:--undefined=FT_Palette_Select"
                "LINKER:--undefined=velloran_fill_random")
        endif()
    endforeach()

    if(J294_TESTS AND TARGET J294Tenvora_VST3)
        add_test(NAME platform.module_exports
            COMMAND bash "${PROJECT_SOURCE_DIR}/tests/platform/check_module_exports.sh"
                    "$<TARGET_FILE:J294Tenvora_VST3>")
        set_tests_properties(platform.module_exports PROPERTIES LABELS unit)
        if(TARGET tests_platform)
            # Building the platform tests also builds the module that the export check reads.
            add_dependencies(tests_platform J294Tenvora_VST3)
        endif()
    endif()
endfunction()

cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL j294_hook_platform_objects)
