// j294host's "window" command: what the plug-in's open editor costs a host while audio plays.
#pragma once

#include <juce_core/juce_core.h>

namespace j294host
{
/** Plays a signal through the plug-in in real time on a thread of its own, and measures the host's
    message thread (its share of a core) and the process's resident memory: without the editor, with it
    open in a real window at 910 x 505 and at 1820 x 1010, with the window hidden, and after it closed.
    Arguments after the bundle: [--signal NAME] [--seconds S per phase] [--width W (that size alone)]
    [PARAM=TEXT ...].
    Needs a display. Returns the process exit code. */
int runWindowCost (const juce::File& bundle, const juce::StringArray& args);
} // namespace j294host
