// Gives a test process its own empty HOME and XDG folders, so no test touches the user's files.
#pragma once

namespace j294test
{
/** Creates a fresh temporary folder and points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into it.
    Called once at process start, before JUCE or any code under test reads the environment. */
void useTemporaryHome();

/** The temporary home made by useTemporaryHome (empty before it ran). */
const char* temporaryHome();
}
