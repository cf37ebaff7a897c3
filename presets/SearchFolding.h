// The plain form in which preset texts and search queries are compared: lower case, Latin letters
// without accents, typographic quotes, dashes and spaces as ASCII. Independent of the process locale.
#pragma once

#include <juce_core/juce_core.h>

/** The folded text. */
juce::String foldForSearch (const juce::String& text);

/** The search words of a query: folded, split at blanks, tabs and line breaks, empty pieces dropped. */
juce::StringArray splitSearchTokens (const juce::String& query);

/** Whether one folded search word matches a preset's folded search text and tags. A word beginning
    with "#" searches the tags only. */
bool matchesSearchToken (const juce::String& word, const juce::String& searchText, const juce::StringArray& foldedTags);
