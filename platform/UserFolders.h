// Where per-user configuration lives, following the freedesktop rule rather than JUCE 7's own.
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
/** $XDG_CONFIG_HOME when it holds an absolute path, else ~/.config. JUCE 7's
    userApplicationDataDirectory ignores the variable, so every settings and mapping file path is
    built from here instead. */
juce::File userConfigFolder();
}
