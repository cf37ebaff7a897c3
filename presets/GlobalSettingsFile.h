// The machine-wide settings file: where it lives, and opening, reading and writing it safely. The
// processor's global choices and the favourites list both keep their keys in it.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The options every reader and writer of the global settings file uses. */
juce::PropertiesFile::Options globalSettingsOptions();

/** Opens the global settings file (reads it when it exists; never creates it by itself). Null when
    something stands there that cannot be read (a pipe, a device, a folder, a file too large or
    nested too deeply, no permission): nothing is read from it and nothing is ever saved over it. */
std::unique_ptr<juce::PropertiesFile> openGlobalSettings();

/** Re-reads the file, sets one key, saves at once: keys written meanwhile by others survive. False
    when the file cannot be read or written. */
bool writeGlobalSetting (const juce::String& key, const juce::var& value);
