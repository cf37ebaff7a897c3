// Names that several parts of the plug-in must spell identically: parameter IDs, product and file
// names, state-chunk attribute names and preset element names. Only juce_core, so that every layer,
// the preset storage at the bottom included, takes them from here.
#pragma once

#include <juce_core/juce_core.h>

/** The host-visible parameter IDs, in creation order. "_s" marks a float, "_b" a switch. */
namespace ParameterIds
{
inline const juce::String depthId { "vn_j294_depth_s" };
inline const juce::String driveId { "vn_j294_drive_s" };
inline const juce::String sagId { "vn_j294_sag_s" };
inline const juce::String biasId { "vn_j294_bias_s" };
inline const juce::String mismatchId { "vn_j294_mismatch_s" };
inline const juce::String inputId { "vn_j294_input_s" };
inline const juce::String trimId { "vn_j294_trim_s" };
inline const juce::String mixId { "vn_j294_mix_s" };
inline const juce::String bypassId { "vn_j294_bypass_b" };
inline const juce::String infoDumpId { "vn_j294_infodump_b" };
} // namespace ParameterIds

namespace ProductNames
{
/** Reported to the host; names the settings file, the preset bank and the MIDI mapping folder. */
inline const juce::String productName { "J294 Tenvora" };
/** The start of the About window's text. Same text as productName, kept apart on purpose. */
inline const juce::String windowProductName { "J294 Tenvora" };
/** State type of the parameter tree and root element of a preset file. */
inline const juce::String modelName { "J294" };
inline const juce::String presetExtension { ".J294Preset" };
} // namespace ProductNames

/** Attribute names on the root element of the host state chunk. */
namespace StateKeys
{
inline const juce::String widthKey { "vn_j294_wwidth" };
/** Older name of the window width: read, never written. */
inline const juce::String legacyWidthKey { "uiWidth" };
inline const juce::String negWarnKey { "negWarn" };
inline const juce::String vuCalKey { "vuCal" };
inline const juce::String scopeViewKey { "scopeView" };
inline const juce::String loadedNameKey { "j294_loadedname" };
inline const juce::String loadedPathKey { "j294_loadedpath" };
inline const juce::String loadedMtimeKey { "j294_loadedmtime" };
inline const juce::String formatKey { "j294fmt" };
inline const juce::String versionKey { "vn_j294_version" };
} // namespace StateKeys

/** Element names inside a preset file. */
namespace PresetFileTags
{
inline const juce::String paramTag { "PARAM" };
inline const juce::String extraTag { "EXTRA" };
} // namespace PresetFileTags
