// Gives every test its own empty HOME and XDG folders, so no test touches the user's files or sees
// what another test left, also when a test binary runs all its tests in one process.
#pragma once

namespace j294test
{
/** Creates a fresh temporary folder and points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into it.
    Called once at process start, before JUCE or any code under test reads the environment; the test
    main then gives each test a fresh home of its own the same way. */
void useTemporaryHome();

/** The home of the running test (the process's own between tests; empty before useTemporaryHome ran). */
const char* temporaryHome();

/** Adds a reset of process-wide state that belongs to one home (a folder found once, a setting read
    once). Each runs whenever a test gets its fresh home, so that the test meets that state as a new
    process would. */
void resetWithEachHome (void (*reset)());
}
