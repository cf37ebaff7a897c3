// Bank keys (a preset's path relative to the bank root) and the favourites list built on them.
#pragma once

#include "presets/PresetTexts.h"

#include <juce_core/juce_core.h>

#include <unordered_map>

namespace FavouriteMessages
{
inline const juce::String cannotStar {
    "That preset cannot be starred: its name or its folder's name holds a character the favorites list "
    "cannot store (a line break or a backslash), or it is not inside the preset bank. Rename it to star it."
};
inline const juce::String cannotSave {
    "The favorites list could not be saved (the settings file is not writable, or the disk is full). "
    "Nothing was changed; the stars are as they were."
};
} // namespace FavouriteMessages

/** The path of a file or folder relative to the bank root with "/" separators, or "" when it has none
    (outside the bank, the root itself, a backslash or a control character in its path). */
juce::String bankKeyForFile (const juce::File& file);

/** The bank key of a file whose path below the bank root is relativePath ("/" separators): what
    bankKeyForFile gives for it, without asking the file system. */
juce::String bankKeyForRelativePath (const juce::String& relativePath);

/** Bank keys held for lookups in constant time instead of a walk through the list. Two keys are
    the same exactly when juce::String::equalsIgnoreCase says so, as for StringArray::contains (key,
    true): code point by code point through JUCE's upper-case mapping. Lower-casing would not agree
    with it: U+017F (long s) upper-cases to S but lower-cases to itself, and the Kelvin sign lower-cases
    to k but upper-cases to itself. The mapping is the C library's for the current locale, as JUCE's is,
    so a set answers for the locale it was filled under. */
class BankKeySet
{
public:
    BankKeySet() = default;
    explicit BankKeySet (const juce::StringArray& keys);

    /** False, with the set unchanged, when it holds key already. */
    bool add (const juce::String& key);
    bool contains (const juce::String& key) const;

private:
    /** Alike for keys equal ignoring case: it hashes their upper-case code points. */
    static juce::uint64 foldedHash (const juce::String& key) noexcept;

    /** Keyed by foldedHash, so a lookup folds its key once and compares keys only on a hash match. */
    std::unordered_multimap<juce::uint64, juce::String> keys;
};

/** The file a key names inside the bank, or an empty File for a key that could lead anywhere else:
    absolute, starting with "~", with an empty, "." or ".." component, a backslash or a control
    character, or resolving outside the bank root. */
juce::File fileForBankKey (const juce::String& key);

/** key is folderKey itself or lies inside it, ignoring case. */
bool isSameOrInsideKey (const juce::String& key, const juce::String& folderKey);

juce::StringArray loadFavourites();
bool saveFavourites (const juce::StringArray& list);
bool isFavourite (const juce::File& file);
bool toggleFavourite (const juce::File& file, juce::String& error);
/** Stars or un-stars file, whatever the list holds now (another instance may have changed it since
    it was shown): the list is read and saved only when it differs. Returns whether file is starred
    afterwards; on failure error says why and the stored list is unchanged. */
bool setFavourite (const juce::File& file, bool starred, juce::String& error);
int renameFavourites (const juce::File& from, const juce::File& to, juce::String& error);
int removeFavourites (const juce::File& file, juce::String& error);
int pruneFavourites (bool enabled);
juce::Array<juce::File> existingFavouriteFiles();

/** Orders full paths component by component, naturally and ignoring case; fewer components first,
    so a folder stands directly before everything inside it. */
bool naturalPathLess (const juce::String& a, const juce::String& b);
/** Sorts full paths in naturalPathLess order, splitting each path once instead of per comparison. */
void sortByNaturalPath (juce::StringArray& paths);
bool lessByPathComponents (const juce::File& a, const juce::File& b);
