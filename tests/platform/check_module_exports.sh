#!/bin/bash
# The plug-in module's dynamic symbol table: the VST3 entry points and the FreeType fallbacks are
# exported; the C-library shims are carried inside the module but never exported.
set -u
module="$1"

if [ ! -f "$module" ]; then
    echo "no module at $module"
    exit 1
fi

exported=$(nm -D --defined-only "$module" | awk '{ print $NF }')
all=$(nm --defined-only "$module" 2>/dev/null)
status=0

for symbol in GetPluginFactory ModuleEntry ModuleExit \
              FT_Get_Paint FT_Get_Paint_Layers FT_Get_Color_Glyph_Paint FT_Get_Color_Glyph_ClipBox \
              FT_Get_Color_Glyph_Layer FT_Get_Colorline_Stops FT_Palette_Select; do
    if ! grep -qx "$symbol" <<<"$exported"; then
        echo "not exported: $symbol"
        status=1
    fi
done

for symbol in arc4random arc4random_buf arc4random_uniform velloran_fill_random \
              __isoc23_strtol __isoc23_strtoll __isoc23_strtoul __isoc23_strtoull \
              __isoc23_strtoimax __isoc23_strtoumax __isoc23_sscanf __isoc23_vsscanf; do
    if grep -qx "$symbol" <<<"$exported"; then
        echo "exported but must stay inside: $symbol"
        status=1
    fi
    # With a symbol table (an unstripped build), check that the shim is really in the module.
    if [ -n "$all" ] && ! grep -Eq " [tT] ${symbol}\$" <<<"$all"; then
        echo "missing from the module: $symbol"
        status=1
    fi
done

[ $status -eq 0 ] && echo "module exports as expected"
exit $status
