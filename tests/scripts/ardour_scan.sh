#!/usr/bin/env bash
# Loads the bundle with an independent VST3 host's scanner and checks what a DAW would list.
set -u
bundle=$(realpath "$1")
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
    echo "ardour-vst3-scanner is not installed (package ardour)"
    exit 77
fi

# The scanner writes a cache file under HOME: give it a throw-away one.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(HOME="$home" XDG_CACHE_HOME="$home/.cache" LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -v "$bundle" 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || { echo "scanner failed with $status"; exit 1; }

fail=0
check() {
    if printf '%s\n' "$out" | grep -qF -- "$1"; then echo "ok: $2"; else echo "MISSING: $2"; fail=1; fi
}
check 'Found Plugin: J294 Tenvora' "the plug-in is listed"
check 'name="J294 Tenvora" vendor="Velloran" category="Fx|Distortion" version="1.0.0"' "name, vendor, category and version"
check 'n_inputs="2" n_outputs="2"' "two inputs and two outputs"
check 'n_midi_inputs="1" n_midi_outputs="0"' "one MIDI input and no MIDI output"
# A module built with assertions on prints each failed one.
if printf '%s\n' "$out" | grep -F "JUCE Assertion failure"; then echo "the module printed an assertion"; fail=1; fi
exit $fail
