// Handing a file, a folder or a web address to the desktop's default application, without a shell.
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
/** Opens a file, a folder or a web address with the desktop's default application by running
    xdg-open with the target as its only argument. JUCE 7's own launchers pass paths through
    /bin/sh (so quotes, $ and backquotes in a name of the user's are run), execute a file that has
    its execute bit set instead of opening it, and leave the child unreaped.

    xdg-open is the first executable file of that name in an absolute folder on $PATH; it runs in a
    session of its own with its standard streams on /dev/null and no other descriptor of the host,
    and is never a child of the host, so the host neither waits for the viewer nor collects a
    zombie. The call returns as soon as xdg-open has started.

    The target is passed byte for byte (UTF-8); an empty one, and one starting with '-' (which
    xdg-open would read as an option), are refused. Returns true once xdg-open was started, false
    when it was refused, xdg-open was not found, or it could not be started. */
bool openWithDesktop (const juce::String& target);
}
