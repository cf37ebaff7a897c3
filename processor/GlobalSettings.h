// Machine-wide choices shared by every instance: help line on/off, the goniometer's starting view.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

/** The goniometer view a new instance starts with: 0 or 2 once loaded (2 before). */
extern std::atomic<int> scopeStyleSetting;

/** Whether the editor's help line shows texts (false before loading). */
extern std::atomic<bool> tooltipsOnSetting;

/** The options every reader and writer of the global settings file uses. */
juce::PropertiesFile::Options globalSettingsOptions();

/** Opens the global settings file (reads it when it exists; never creates it by itself). Null when
    something stands there that cannot be read (a pipe, a device, a folder, a file too large or
    nested too deeply, no permission): nothing is read from it and nothing is ever saved over it. */
std::unique_ptr<juce::PropertiesFile> openGlobalSettings();

/** Reads "scope_style" into scopeStyleSetting. */
void loadScopeStyleSetting();

/** Reads "tooltip_on" into tooltipsOnSetting. */
void loadTooltipSetting();

/** Runs each loader at most once per process, help line first (called by every processor). */
void loadGlobalSettingsOnce();

/** Re-reads the file, sets one key, saves at once: keys written meanwhile by others survive. False
    when the file cannot be read or written. */
bool writeGlobalSetting (const juce::String& key, const juce::var& value);

/** The help-line switch the editor and the preset browser consult. */
bool isTooltipOn();
