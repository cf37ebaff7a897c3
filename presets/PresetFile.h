// The preset file format: JUCE's state wrapping of a single-line XML document with root "J294",
// and the functions that read, write and update preset files.
#pragma once

#include "platform/DurableFiles.h"
#include "presets/PresetData.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace PresetFileLimits
{
/** Deepest element nesting accepted; JUCE's parser recurses once per level. */
constexpr int maxXmlNesting = 64;
/** A real preset is a few kilobytes; anything this large is refused before it is read whole. */
constexpr juce::int64 maxPresetFileBytes = 1 << 20;
}

/** Ids of the EXTRA elements of a preset file. */
namespace PresetExtraIds
{
constexpr const char* name = "j294_presetname";
constexpr const char* note = "j294_presetnote";
constexpr const char* tags = "j294_presettags";
}

/** The deepest element nesting that JUCE's XML parser would reach on this text, found without
    recursing deeper than the limit: every element opening and closing is counted where the parser
    sees one (any name it accepts, quoted values, comments, CDATA and entity texts taken into
    account). Data in the state wrapping ("VC2!", length) is judged by its wrapped text. Stops
    counting past maxXmlNesting; a text the parser would mishandle counts as too deep: one that is
    not well-formed UTF-8 (JUCE steps over a character by the length its first byte announces), a
    document type declaration (its entities expand into elements), a character reference running
    into the end of the text, or one that would make the parser search it end to end thousands of
    times. */
int xmlNestingDepth (const char* text, int length);

/** The root element of preset-file bytes, or null: oversized, not in the state wrapping, not
    well-formed UTF-8, nested too deeply, or not parsable. */
std::unique_ptr<juce::XmlElement> parsePresetBytes (const void* data, size_t size);

/** Fills out from a parsed preset document; false (out untouched) unless the root is "J294". */
bool presetFromXml (const juce::XmlElement& root, const juce::String& name, PresetData& out);

/** The file's root element, or null. */
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file);

/** Fills out from the file; false leaves out untouched. */
bool readPresetFile (const juce::File& file, PresetData& out);

/** Writes the record as a preset file, replacing the file whole (the Default keeps its width). A
    preset that is a link is written where the link leads, and stays a link. */
j294::DurableWrite writePresetFile (const juce::File& file, const PresetData& record);

/** How writing a new preset ended. */
enum class NewPresetWrite
{
    written,
    /** Written, but the disk did not confirm the folder's sync: it counts as written. */
    writtenUnconfirmed,
    /** Written, but its folder may not be read, so its sync could not be asked for: it counts as
        written. */
    writtenUnsynced,
    /** A folder on the way from the bank root is a link now: nothing was written. */
    folderIsLink,
    /** Something stands at the target (perhaps made after the caller checked): nothing changed. */
    taken,
    failed
};

/** Writes the record as a new preset file that never replaces anything: the file is completed
    under a hidden temporary name and only then given its name, unless that name is taken. */
NewPresetWrite writeNewPresetFile (const juce::File& file, const PresetData& record);

/** Replaces the target with the wrapped XML through replaceFileDurably, unless checkSaveTarget
    refuses it. */
j294::DurableWrite writeXmlSafely (const juce::File& target, const juce::XmlElement& root);

/** Rewrites the description and tags of an existing preset file, keeping everything else. */
j294::DurableWrite updatePresetMetadata (const juce::File& file, const juce::String& note, const juce::StringArray& tags);

/** Sets one EXTRA value: the first match is updated, later duplicates removed, else one is appended. */
void setExtraValue (juce::XmlElement& root, const char* id, const juce::String& value);

/** The Default preset's stored editor width (455 to 2275), or 0. */
int readDefaultWindowWidth();

/** Stores the width in the Default preset, creating a width-only Default when it is missing. */
bool storeDefaultWindowWidth (int width);
