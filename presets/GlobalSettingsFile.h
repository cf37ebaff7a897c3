// The machine-wide settings file: where it lives, and opening, reading and writing it safely. The
// processor's global choices and the favourites list both keep their keys in it.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** The options every reader and writer of the global settings file uses. */
juce::PropertiesFile::Options globalSettingsOptions();

/** Opens the global settings file (reads it when it exists; never creates it by itself). Null when
    something stands there that cannot be read (a pipe, a device, a folder, a file too large or
    nested too deeply, no permission): nothing is read from it and nothing is ever saved over it. */
std::unique_ptr<juce::PropertiesFile> openGlobalSettings();

/** How one change of the settings file went. */
enum class SettingsChange
{
    unchanged,  // there was nothing to change: nothing was written
    saved,
    failed      // the file could not be read or written: it is as it was
};

/** One read-modify-write of the settings file that no other process's change interleaves with: the
    file is read as it is now, change alters what it holds and returns whether it did, and only then
    is the file saved, at once. All of it runs under the settings' inter-process lock (an advisory
    lock on a small lock file beside the settings file, which every instance takes for its changes),
    so a key another instance wrote meanwhile, in this process or another, is kept. The wait for that
    lock is bounded (settingsLockWaitMs): past it, and where no lock file can be made, the change goes
    ahead without it. */
SettingsChange changeGlobalSettings (const std::function<bool (juce::PropertiesFile&)>& change);

/** How long a change waits for another process's change of the settings to end: far longer than a
    read and a synced write of the file take, short enough that a click never hangs on a process that
    stopped while it held the lock. */
constexpr int settingsLockWaitMs = 300;

/** Sets one key as one changeGlobalSettings: keys written meanwhile by others survive. False when the
    file cannot be read or written. */
bool writeGlobalSetting (const juce::String& key, const juce::var& value);
