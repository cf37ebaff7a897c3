// Bank keys (a preset's path relative to the bank root) and the favourites list built on them.
#include "presets/Favourites.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetBank.h"

#include <algorithm>
#include <functional>

namespace
{
// Name of the setting that holds the favourites: one bank key per line, joined with
// favouritesSeparator on save and split back into lines by favouritesIn.
const juce::String favouritesKey { "favourites" };

// True for any code point below 0x20 (line breaks among them, which addLines would split into two
// entries when the list is read back) or a backslash.
bool holdsControlOrBackslash (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == '\\')
            return true;
    return false;
}

/** Keeps the first of entries equal ignoring case, in order. */
void removeCaseDuplicates (juce::StringArray& list)
{
    // Uses a BankKeySet so each entry is checked against those already kept without a walk through
    // them; ["Pads/A", "pads/a", "B"] becomes ["Pads/A", "B"].
    BankKeySet seen;
    juce::StringArray unique;
    unique.ensureStorageAllocated (list.size());
    for (const auto& entry : list)
        if (seen.add (entry))
            unique.add (entry);
    list = std::move (unique);
}

// The empty File check comes first because fileForBankKey answers every rejected key with an empty
// File.
bool existsAsFile (const juce::String& key)
{
    const auto file = fileForBankKey (key);
    return file != juce::File() && file.existsAsFile();
}
} // namespace

// The bank root itself is not a child of itself, so it gets "" like anything outside the bank.
juce::String bankKeyForFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

    const auto root = presetBankRoot();
    if (! file.isAChildOf (root))
        return {};

    return bankKeyForRelativePath (file.getRelativePathFrom (root).replaceCharacter (juce::File::getSeparatorChar(), '/'));
}

juce::String bankKeyForRelativePath (const juce::String& relativePath)
{
    // Applies the same rules to a path that did not come from the file system: a leading "..", a
    // leading "/", a control character or a backslash gives "".
    if (relativePath.startsWith ("..") || relativePath.startsWithChar ('/') || holdsControlOrBackslash (relativePath))
        return {};
    return relativePath;
}

BankKeySet::BankKeySet (const juce::StringArray& list)
{
    keys.reserve ((size_t) list.size());
    for (const auto& key : list)
        add (key);
}

bool BankKeySet::add (const juce::String& key)
{
    // Keys that fold alike share a hash and so an equal_range; only those are compared with
    // equalsIgnoreCase, so two different keys that merely collide on the hash are both kept.
    const auto hash = foldedHash (key);
    const auto [first, last] = keys.equal_range (hash);
    if (std::any_of (first, last, [&key] (const auto& item) { return item.second.equalsIgnoreCase (key); }))
        return false;
    keys.emplace (hash, key);
    return true;
}

bool BankKeySet::contains (const juce::String& key) const
{
    const auto [first, last] = keys.equal_range (foldedHash (key));
    return std::any_of (first, last, [&key] (const auto& item) { return item.second.equalsIgnoreCase (key); });
}

// 64-bit FNV-1a (offset basis and prime) taken over upper-cased code points instead of the raw
// ones.
juce::uint64 BankKeySet::foldedHash (const juce::String& key) noexcept
{
    // The mapping equalsIgnoreCase compares through, so keys equal ignoring case hash alike.
    juce::uint64 hash = 14695981039346656037ull;
    for (auto p = key.getCharPointer(); ! p.isEmpty();)
        hash = (hash ^ (juce::uint64) juce::CharacterFunctions::toUpperCase (p.getAndAdvance())) * 1099511628211ull;
    return hash;
}

juce::File fileForBankKey (const juce::String& key)
{
    // A key comes from a host state or the settings file, which may have been edited or made
    // elsewhere: it must never name anything outside the bank, or a later save would overwrite it.
    if (key.isEmpty() || key.startsWith ("..") || key.startsWithChar ('/') || key.startsWithChar ('~')
        || holdsControlOrBackslash (key))
        return {};

    auto file = presetBankRoot();
    // Walks down one component at a time through childInFolder; an empty File from it ends the
    // walk with an empty result.
    for (const auto& component : juce::StringArray::fromTokens (key, "/", {}))
    {
        if (component.isEmpty() || component == "." || component == "..")
            return {};
        file = childInFolder (file, component);
        if (file == juce::File())
            return {};
    }
    // A last check that the resolved file still lies below the root, whatever the components led
    // to.
    return file.isAChildOf (presetBankRoot()) ? file : juce::File();
}

bool isSameOrInsideKey (const juce::String& key, const juce::String& folderKey)
{
    // An empty folderKey would stand for the bank root; it matches nothing, so a key for the root
    // never selects the whole list.
    if (folderKey.isEmpty())
        return false;
    if (key.equalsIgnoreCase (folderKey))
        return true;
    // The trailing "/" keeps "Pads" from matching "Pads2/Warm" while still matching "pads/Warm".
    const auto prefix = folderKey + "/";
    return key.length() >= prefix.length() && key.substring (0, prefix.length()).equalsIgnoreCase (prefix);
}

namespace
{
// Lines that are blank after trimming are dropped, but kept lines are stored untrimmed; duplicates
// that differ only in case collapse to the first.
juce::StringArray favouritesIn (const juce::PropertiesFile& settings)
{
    juce::StringArray list;
    list.addLines (settings.getValue (favouritesKey));
    juce::StringArray kept;
    for (const auto& line : list)
        if (line.trim().isNotEmpty())
            kept.add (line);
    removeCaseDuplicates (kept);
    return kept;
}

/** One read-modify-write of the list, as changeGlobalSettings makes it: edit gets the list as stored
    now (another instance may have changed it since it was shown) and returns whether it changed it. */
SettingsChange editFavourites (const std::function<bool (juce::StringArray&)>& edit)
{
    // The list is saved only when edit returns true; returning false yields
    // SettingsChange::unchanged with nothing written.
    return changeGlobalSettings ([&edit] (juce::PropertiesFile& settings)
                                 {
                                     auto list = favouritesIn (settings);
                                     if (! edit (list))
                                         return false;
                                     settings.setValue (favouritesKey, list.joinIntoString (favouritesSeparator));
                                     return true;
                                 });
}
} // namespace

juce::StringArray loadFavourites()
{
    const auto settings = openGlobalSettings();
    // When the settings file cannot be opened the list reads as empty.
    return settings != nullptr ? favouritesIn (*settings) : juce::StringArray();
}

bool saveFavourites (const juce::StringArray& list)
{
    // Replaces the whole stored list, saving even when it equals what was stored; true only when
    // the save succeeded.
    return editFavourites ([&list] (juce::StringArray& stored)
                           {
                               stored = list;
                               return true;
                           })
           == SettingsChange::saved;
}

bool isFavourite (const juce::File& file)
{
    const auto key = bankKeyForFile (file);
    // Reads the settings file on every call; the key is looked up ignoring case.
    return key.isNotEmpty() && loadFavourites().contains (key, true);
}

bool toggleFavourite (const juce::File& file, juce::String& error)
{
    return setFavourite (file, ! isFavourite (file), error);
}

bool setFavourite (const juce::File& file, bool starred, juce::String& error)
{
    error.clear();
    const auto key = bankKeyForFile (file);
    if (key.isEmpty())
    {
        error = FavouriteMessages::cannotStar;
        return false;
    }

    const auto change = editFavourites ([&] (juce::StringArray& list)
                                        {
                                            const auto index = list.indexOf (key, true);
                                            // Already in the wanted state: nothing to write, which
                                            // counts as success below.
                                            if ((index >= 0) == starred)
                                                return false;
                                            if (starred)
                                                list.add (key);
                                            else
                                                list.remove (index);
                                            return true;
                                        });
    // Both saved and unchanged leave file in the wanted state; on failure the stored list was not
    // changed, and the opposite state is reported.
    if (change != SettingsChange::failed)
        return starred;
    error = FavouriteMessages::cannotSave;
    return ! starred;
}

// Returns how many entries were rewritten, 0 when from has no key or the key is unchanged, or
// minus the number of entries at or below from when to lies outside the bank and they cannot
// follow.
int renameFavourites (const juce::File& from, const juce::File& to, juce::String& error)
{
    error.clear();
    const auto fromKey = bankKeyForFile (from);
    if (fromKey.isEmpty())
        return 0;

    const auto toKey = bankKeyForFile (to);
    if (toKey.isEmpty())
    {
        int left = 0;
        for (const auto& entry : loadFavourites())
            if (isSameOrInsideKey (entry, fromKey))
                ++left;
        return -left;
    }
    // Compared case-sensitively, so a rename that only changes case still rewrites the entries.
    if (toKey == fromKey)
        return 0;

    int count = 0;
    const auto change = editFavourites ([&] (juce::StringArray& list)
                                        {
                                            // Reset inside the edit, so count always reflects the
                                            // list as read under the lock; if the file never
                                            // opened the edit does not run and count stays 0, so
                                            // no error is set.
                                            count = 0;
                                            for (auto& entry : list)
                                            {
                                                if (isSameOrInsideKey (entry, fromKey))
                                                {
                                                    // Keeps the tail after the old key: fromKey "Pads",
                                                    // toKey "Keys/Pads", entry "pads/Warm" becomes
                                                    // "Keys/Pads/Warm".
                                                    entry = toKey + entry.substring (fromKey.length());
                                                    ++count;
                                                }
                                            }
                                            // A rewritten entry may now equal an existing one
                                            // ignoring case; the first in list order survives.
                                            removeCaseDuplicates (list);
                                            return count > 0;
                                        });
    if (change == SettingsChange::failed && count > 0)
        error = FavouriteMessages::cannotSave;
    return count;
}

int removeFavourites (const juce::File& file, juce::String& error)
{
    error.clear();
    const auto key = bankKeyForFile (file);
    if (key.isEmpty())
        return 0;

    int count = 0;
    const auto change = editFavourites ([&] (juce::StringArray& list)
                                        {
                                            count = 0;
                                            // Walks backwards so removing an entry does not shift
                                            // the ones still to be visited.
                                            for (auto i = list.size(); --i >= 0;)
                                            {
                                                if (isSameOrInsideKey (list[i], key))
                                                {
                                                    list.remove (i);
                                                    ++count;
                                                }
                                            }
                                            return count > 0;
                                        });
    if (change == SettingsChange::failed && count > 0)
        error = FavouriteMessages::cannotSave;
    return count;
}

// Removes entries whose file no longer exists and returns how many went, or 0 when disabled,
// refused or not saved.
int pruneFavourites (bool enabled)
{
    if (! enabled)
        return 0;

    int gone = 0;
    const auto change = editFavourites ([&gone] (juce::StringArray& list)
                                        {
                                            gone = 0;
                                            for (const auto& entry : list)
                                                if (! existsAsFile (entry))
                                                    ++gone;

                                            // Many entries gone at once looks like a bank that is not
                                            // mounted, not like deletions.
                                            if (gone == 0 || (gone >= 2 && 2 * gone >= list.size()))
                                                return false;

                                            for (auto i = list.size(); --i >= 0;)
                                                if (! existsAsFile (list[i]))
                                                    list.remove (i);
                                            return true;
                                        });
    return change == SettingsChange::saved ? gone : 0;
}

bool lessByPathComponents (const juce::File& a, const juce::File& b)
{
    return naturalPathLess (a.getFullPathName(), b.getFullPathName());
}

namespace
{
// compareNatural with false ignores case and compares digit runs as numbers, so "Pad 2" sorts
// before "Pad 10"; when all shared components tie, the path with fewer comes first.
bool componentsLess (const juce::StringArray& partsA, const juce::StringArray& partsB)
{
    const auto shared = std::min (partsA.size(), partsB.size());
    for (int i = 0; i < shared; ++i)
        if (const auto order = partsA[i].compareNatural (partsB[i], false); order != 0)
            return order < 0;
    return partsA.size() < partsB.size();
}
} // namespace

bool naturalPathLess (const juce::String& a, const juce::String& b)
{
    return componentsLess (juce::StringArray::fromTokens (a, "/", {}), juce::StringArray::fromTokens (b, "/", {}));
}

void sortByNaturalPath (juce::StringArray& paths)
{
    std::vector<std::pair<juce::StringArray, juce::String>> keyed;
    keyed.reserve ((size_t) paths.size());
    for (const auto& path : paths)
        keyed.emplace_back (juce::StringArray::fromTokens (path, "/", {}), path);
    // Compares the components split once above, not re-split paths.
    std::sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return componentsLess (a.first, b.first); });
    paths.clearQuick();
    for (auto& item : keyed)
        paths.add (std::move (item.second));
}

// Favourites whose key does not resolve inside the bank or whose file is missing are left out; the
// rest come sorted by naturalPathLess on their full paths.
juce::Array<juce::File> existingFavouriteFiles()
{
    std::vector<juce::File> files;
    for (const auto& entry : loadFavourites())
    {
        const auto file = fileForBankKey (entry);
        if (file != juce::File() && file.existsAsFile())
            files.push_back (file);
    }
    std::sort (files.begin(), files.end(), lessByPathComponents);
    juce::Array<juce::File> result;
    for (const auto& file : files)
        result.add (file);
    return result;
}
