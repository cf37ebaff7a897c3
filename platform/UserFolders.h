// Where per-user configuration lives, following the freedesktop rule rather than JUCE 7's own.
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
/** $HOME when it is an absolute path in UTF-8, else the home folder of the user's account entry.
    JUCE 7's userHomeDirectory builds its path from the variable's bytes unchecked, which overruns a
    buffer when they are not UTF-8, so the plug-in asks here instead. */
juce::File userHomeFolder();

/** $XDG_CONFIG_HOME when it holds an absolute path, else ~/.config. JUCE 7's
    userApplicationDataDirectory ignores the variable, so every settings and mapping file path is
    built from here instead. */
juce::File userConfigFolder();
}
