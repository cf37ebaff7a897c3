// The rules every preset or folder name, tag list and description passes before it is stored, and
// the conversions between tag text and tag lists. Messages are lower-case sentence fragments.
#pragma once

#include <juce_core/juce_core.h>

/** "" or the message of the first name rule broken (preset names and folder names alike). */
juce::String validatePresetName (const juce::String& name);

/** "" or the message of the first tag rule broken. */
juce::String validateTag (const juce::String& tag);

/** "" or one message for a comma-separated tag text as typed. */
juce::String validateTagList (const juce::String& text);

/** The tags of a comma-separated text: pieces trimmed, empty pieces dropped. */
juce::StringArray splitTags (const juce::String& text);

/** The stored form of a tag list: tags joined with ", " after re-splitting at commas. */
juce::String normaliseTagList (const juce::StringArray& tags);

/** The rules' messages begin in lower case; shown alone they become sentences through this. */
juce::String capitaliseFirstLetter (const juce::String& text);

/** "" or a message saying by how much the description is longer than the info strip shows. */
juce::String describeDescriptionOverflow (const juce::String& description);

namespace PresetLimits
{
/** A name and its extension must fit 242 bytes, comfortably inside every common 255-byte limit. */
constexpr int nameAndExtensionBytes = 242;
constexpr int maxTagCharacters = 24;
constexpr int maxTags = 12;
/** What the browser's info strip shows of a description. */
constexpr int maxDescriptionCharacters = 200;
}
