// The bank scan: one walk of the folder tree yields the fingerprint and, when asked, the index.
#include "presets/BankIndex.h"

#include "platform/DirectoryReader.h"
#include "platform/OutsideText.h"
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/SearchFolding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool shouldStop (juce::Thread* thread)
{
    return thread != nullptr && thread->threadShouldExit();
}

/** The preset extension, letter case ignored (it is ASCII), after at least one character. */
bool hasPresetExtension (const char* fileName)
{
    const auto* extension = ProductNames::presetExtension.toRawUTF8();
    const auto nameLength = std::strlen (fileName);
    const auto extensionLength = std::strlen (extension);
    return nameLength > extensionLength
           && ::strncasecmp (fileName + nameLength - extensionLength, extension, extensionLength) == 0;
}

/** The path hash (juce::String::hashCode64's formula) of text appended to a string whose hash is
    hash. Exact when the string ends in a separator, since no UTF-8 sequence reaches across it. */
juce::uint64 continuePathHash (juce::uint64 hash, juce::CharPointer_UTF8 text)
{
    while (! text.isEmpty())
        hash = hash * 101 + (juce::uint64) text.getAndAdvance();
    return hash;
}

/** Whether path equals prefix + name, compared code point by code point as juce::String's operator==
    does, without building the joined string. */
bool equalsJoined (juce::CharPointer_UTF8 path, juce::CharPointer_UTF8 prefix, juce::CharPointer_UTF8 name)
{
    for (;;)
    {
        const auto c = path.getAndAdvance();
        if (c != (prefix.isEmpty() ? name.getAndAdvance() : prefix.getAndAdvance()))
            return false;
        if (c == 0)
            return true;
    }
}

/** The previous index's byPath, searched with the path hash the walk computes anyway for the
    fingerprint, so a rescan builds no path string for a file it reuses. */
class PreviousEntries
{
public:
    explicit PreviousEntries (const BankIndex* previous)
    {
        if (previous == nullptr || previous->byPath.empty())
            return;

        while (((size_t) 1 << bits) < previous->byPath.size() * 2)
            ++bits;
        slots.resize ((size_t) 1 << bits);
        for (const auto& [path, position] : previous->byPath)
        {
            const auto hash = (juce::uint64) path.hashCode64();
            auto slot = firstSlot (hash);
            while (slots[slot].position >= 0)
                slot = nextSlot (slot);
            const auto& entry = previous->entries[(size_t) position];
            slots[slot] = { hash, path.toRawUTF8(), entry.modificationTime, position, entry.wasRead };
        }
    }

    /** Starts loading what find (hash, ...) will compare, so that the wait overlaps other work. */
    void prefetch (juce::uint64 hash) const
    {
        if (slots.empty())
            return;
        const auto& slot = slots[firstSlot (hash)];
        if (slot.position >= 0)
            __builtin_prefetch (slot.path);
    }

    /** The position of the entry for prefix + name (whose path hash is hash) when that entry was
        read and has the modification time modified, else -1. */
    int findReusable (juce::uint64 hash, const juce::String& prefix, juce::CharPointer_UTF8 name, juce::int64 modified) const
    {
        if (slots.empty())
            return -1;
        for (auto slot = firstSlot (hash);; slot = nextSlot (slot))
        {
            const auto& candidate = slots[slot];
            if (candidate.position < 0)
                return -1;
            if (candidate.hash == hash
                && equalsJoined (juce::CharPointer_UTF8 (candidate.path), prefix.getCharPointer(), name))
                return candidate.wasRead && candidate.modificationTime == modified ? candidate.position : -1;
        }
    }

private:
    /** What the walk needs of an entry, in one place, so a lookup touches no other memory. */
    struct Slot
    {
        juce::uint64 hash = 0;
        /** The entry's path, owned by the previous index. */
        const char* path = nullptr;
        juce::int64 modificationTime = 0;
        int position = -1;
        bool wasRead = false;
    };

    std::vector<Slot> slots;
    int bits = 4;

    /** The path hash's low bits vary little between similar names, so the slot comes from its mixed
        high bits. */
    size_t firstSlot (juce::uint64 hash) const { return (size_t) ((hash * 0x9e3779b97f4a7c15ull) >> (64 - bits)); }
    size_t nextSlot (size_t slot) const { return (slot + 1) & (slots.size() - 1); }
};

/** A directory entry's name as a juce::String, built only when needed: most names are ASCII, whose
    bytes are the string's own, and a rescan needs no string for them. A name that is not UTF-8 gets
    no string at all (JUCE would overrun its buffer building one). */
class EntryName
{
public:
    explicit EntryName (const char* rawName) : raw (rawName)
    {
        for (auto* c = raw; *c != 0 && ascii; ++c)
            ascii = (unsigned char) *c < 0x80;
        if (! ascii)
        {
            auto checked = j294::textFromOutside (raw);
            valid = checked.has_value();
            if (valid)
                text = std::move (*checked);
        }
    }

    /** False for a name that is not UTF-8: it cannot be reached through juce::File. */
    bool isValid() const noexcept { return valid; }

    juce::CharPointer_UTF8 chars() const { return ascii ? juce::CharPointer_UTF8 (raw) : text.getCharPointer(); }

    const juce::String& string()
    {
        if (ascii && text.isEmpty())
            text = juce::String (juce::CharPointer_UTF8 (raw));
        return text;
    }

private:
    const char* const raw;
    bool ascii = true;
    bool valid = true;
    juce::String text;
};

class Walk
{
public:
    Walk (const juce::File& root, juce::Thread* threadToUse, BankIndex* indexToFill, const BankIndex* previousIndex,
          int& budgetToUse)
        : thread (threadToUse), index (indexToFill), previous (previousIndex), budget (budgetToUse),
          previousEntries (index != nullptr ? previousIndex : nullptr), links (root)
    {
        if (index != nullptr && previous != nullptr)
            listed.reserve (previous->entries.size());
    }

    /** folderText: the folder's path relative to the root ("" for the root itself). Each folder is
        closed before the next one is opened, so a bank nested however deep costs one descriptor: the
        folders still to read wait in a list instead of each holding its own folder open. */
    juce::int64 scan (const juce::String& folderPath, const juce::String& folderText)
    {
        juce::uint64 sum = 0;
        std::vector<Folder> pending { { folderPath, folderText } };
        while (! pending.empty())
        {
            const auto folder = std::move (pending.back());
            pending.pop_back();
            const auto firstFound = pending.size();
            if (! readFolder (folder, sum, pending))
                break;
            // Taken from the back: reversed, the sub-folders are entered in the order they were read.
            std::reverse (pending.begin() + (std::ptrdiff_t) firstFound, pending.end());
        }
        return (juce::int64) sum;
    }

    /** Entries passed over because their names are not UTF-8. */
    int unshowableNames = 0;
    /** Folders that could not be opened or read to their end. */
    int unreadableFolders = 0;

    /** Every listed file in walk order: its position in previous when its entry is reused there,
        else -1 - its position in fresh. Reused entries are copied only once their final place is
        known, so a rescan copies each of them once, straight into the new index. */
    std::vector<int> listed;
    /** Entries made by this walk, in walk order. */
    std::vector<BankIndex::Entry> fresh;

    /** Appends the listed entries to entries in walk order. */
    void appendInWalkOrder (std::vector<BankIndex::Entry>& entries)
    {
        entries.reserve (entries.size() + listed.size());
        for (const auto item : listed)
        {
            if (item >= 0)
                entries.push_back (previous->entries[(size_t) item]);
            else
                entries.push_back (std::move (fresh[(size_t) (-1 - item)]));
        }
    }

    /** Appends the listed entries to entries in natural path order. True when they are copies of
        the previous index's entries, all of them and in the same order. */
    bool appendSorted (std::vector<BankIndex::Entry>& entries, int rootLength);

private:
    struct Folder
    {
        juce::String path;
        /** The path relative to the root, as scan takes it. */
        juce::String text;
    };

    juce::Thread* const thread;
    BankIndex* const index;
    const BankIndex* const previous;
    int& budget;
    const PreviousEntries previousEntries;
    const BankLinks links;

    /** Adds the folder's entries to sum and lists its files, and appends its sub-folders to
        subFolders in the order they were read. False when the walk must stop. */
    bool readFolder (const Folder& folder, juce::uint64& sum, std::vector<Folder>& subFolders)
    {
        j294::DirectoryReader reader { juce::File (folder.path) };
        if (! reader.isOpen())
        {
            ++unreadableFolders;
            return ! shouldStop (thread);
        }
        const int dirFd = reader.descriptor();
        const auto prefix = folder.path.endsWithChar ('/') ? folder.path : folder.path + "/";
        const auto prefixHash = (juce::uint64) prefix.hashCode64();

        // An entry that is listed but cannot be looked at (a folder readable but not searchable) is
        // part of the bank the user cannot see here: the folder counts as unreadable.
        auto lookFailed = false;
        j294::DirectoryReader::Entry entry;
        while (reader.next (entry))
        {
            if (shouldStop (thread))
                return false;

            // Hidden entries are not part of the bank.
            if (entry.isHidden())
                continue;

            EntryName name (entry.rawName);
            if (! name.isValid())
            {
                ++unshowableNames;
                continue;
            }
            // The hash of prefix + name without building that string for every file.
            const auto pathHash = continuePathHash (prefixHash, name.chars());
            const bool mayBePreset = index != nullptr && hasPresetExtension (entry.rawName);
            if (mayBePreset)
                previousEntries.prefetch (pathHash);

            struct stat info {};
            if (::fstatat (dirFd, entry.rawName, &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                lookFailed = lookFailed || errno != ENOENT;  // gone since it was listed: nothing lost
                continue;
            }
            // A link counts only where the bank's link rule lets it stand for a preset, and then with
            // its target's time; no link to a folder is entered.
            if (S_ISLNK (info.st_mode)
                && (! hasPresetExtension (entry.rawName) || ! presetLinkTarget (prefix + name.string(), info)))
                continue;

            const auto modified = (juce::int64) info.st_mtime * 1000;
            sum += pathHash + (juce::uint64) modified;

            if (S_ISDIR (info.st_mode))
            {
                const auto& folderName = name.string();
                subFolders.push_back ({ prefix + folderName, folder.text.isEmpty() ? folderName : folder.text + "/" + folderName });
            }
            else if (mayBePreset && S_ISREG (info.st_mode))  // a pipe or device is no preset
            {
                if (reuse (pathHash, prefix, name.chars(), modified))
                    continue;
                const auto baseName = name.string().upToLastOccurrenceOf (".", false, false);
                if (isTempName (baseName))
                    continue;
                if (! addEntry (prefix, name.string(), baseName, folder.text, modified))
                    return false;
            }
        }

        if (reader.failed() || lookFailed)
            ++unreadableFolders;
        return ! shouldStop (thread);
    }

    /** Whether the link at path stands for a preset; info then describes the file it leads to. */
    bool presetLinkTarget (const juce::String& path, struct stat& info) const
    {
        const auto target = links.presetBehind (juce::File (path));
        return target != juce::File() && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    /** Lists the previous entry for prefix + name when the file is unchanged and was read. Only read
        entries are reused: listed ones wait for the budget. */
    bool reuse (juce::uint64 pathHash, const juce::String& prefix, juce::CharPointer_UTF8 name, juce::int64 modified)
    {
        const auto position = previousEntries.findReusable (pathHash, prefix, name, modified);
        if (position < 0)
            return false;
        listed.push_back (position);
        return true;
    }

    /** False when the walk must stop. */
    bool addEntry (const juce::String& prefix, const juce::String& fileName, const juce::String& name,
                   const juce::String& folderText, juce::int64 modified)
    {
        BankIndex::Entry entry;
        entry.file = juce::File (prefix + fileName);
        entry.bankKey = bankKeyForRelativePath (folderText.isEmpty() ? fileName : folderText + "/" + fileName);
        entry.modificationTime = modified;

        if (budget < 1)
        {
            ++index->unreadCount;
            entry.searchText = foldForSearch (name + " " + folderText);
            addFresh (std::move (entry));
            return true;
        }

        if (shouldStop (thread))
            return false;

        --budget;
        PresetData record;
        entry.wasRead = true;
        entry.readOk = readPresetFile (entry.file, record);
        entry.description = record.note;
        entry.tags = record.tags;
        for (const auto& tag : record.tags)
            entry.foldedTags.add (foldForSearch (tag));
        entry.searchText = foldForSearch (name + " " + folderText + " " + record.note + " " + record.tags.joinIntoString (" "));
        addFresh (std::move (entry));
        return true;
    }

    void addFresh (BankIndex::Entry&& entry)
    {
        listed.push_back (-1 - (int) fresh.size());
        fresh.push_back (std::move (entry));
    }
};

/** Reused entries keep their order from the previous index, which is already sorted, so only new
    entries are sorted and then merged in: the same order as a full sort at a fraction of its cost
    when little changed. */
bool Walk::appendSorted (std::vector<BankIndex::Entry>& entries, int rootLength)
{
    std::vector<int> reused;  // positions in the previous index
    std::vector<std::pair<juce::String, int>> made;  // path below the root, position in fresh
    reused.reserve (listed.size() - fresh.size());
    made.reserve (fresh.size());
    for (const auto item : listed)
    {
        if (item >= 0)
            reused.push_back (item);
        else
            // Every path starts with the root, so only the rest (from the root's trailing "/") needs
            // comparing: the common part compares equal and ends in a separator.
            made.emplace_back (fresh[(size_t) (-1 - item)].file.getFullPathName().substring (rootLength), -1 - item);
    }

    std::sort (reused.begin(), reused.end());
    // Stable sorting and merging also stay within bounds should the natural order ever be inconsistent.
    std::stable_sort (made.begin(), made.end(), [] (const auto& a, const auto& b)
    {
        return a.first.compareNatural (b.first, false) < 0;
    });

    entries.reserve (entries.size() + listed.size());
    size_t r = 0, f = 0;
    while (r < reused.size() || f < made.size())
    {
        const bool takeFresh = r == reused.size()
                               || (f < made.size()
                                   && fresh[(size_t) made[f].second].file.getFullPathName()
                                              .compareNatural (previous->entries[(size_t) reused[r]].file.getFullPathName(), false) < 0);
        if (takeFresh)
            entries.push_back (std::move (fresh[(size_t) made[f++].second]));
        else
            entries.push_back (previous->entries[(size_t) reused[r++]]);
    }

    if (previous == nullptr || ! made.empty() || reused.size() != previous->entries.size())
        return false;
    for (size_t i = 0; i < reused.size(); ++i)
        if (reused[i] != (int) i)
            return false;
    return true;
}
} // namespace

juce::int64 scanBankFolder (const juce::File& root, const juce::File& folder, juce::Thread* thread,
                            BankIndex* index, const BankIndex* previous, int& readBudget)
{
    const auto& rootPath = root.getFullPathName();
    const auto& folderPath = folder.getFullPathName();
    const auto folderText = folderPath == rootPath ? juce::String() : folder.getRelativePathFrom (root);
    Walk walk (root, thread, index, previous, readBudget);
    const auto fingerprint = walk.scan (folderPath, folderText);
    if (index != nullptr)
        walk.appendInWalkOrder (index->entries);
    return fingerprint;
}

bool rebuildIndex (const juce::File& root, juce::Thread* thread, BankIndex& index, const BankIndex* previous,
                   int readBudget)
{
    if (! root.isDirectory())
        return false;

    index.entries.clear();
    index.byPath.clear();
    index.unreadCount = 0;

    Walk walk (root, thread, &index, previous, readBudget);
    index.fingerprint = walk.scan (root.getFullPathName(), {});
    index.unshowableNames = walk.unshowableNames;
    index.unreadableFolders = walk.unreadableFolders;

    if (shouldStop (thread))
    {
        walk.appendInWalkOrder (index.entries);
        return false;
    }

    if (walk.appendSorted (index.entries, root.getFullPathName().length()))
    {
        // Nothing changed: the same paths at the same positions. Copying skips the key comparisons
        // of a fresh insertion.
        index.byPath = previous->byPath;
        return true;
    }

    index.byPath.reserve (index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i)
        index.byPath.emplace (index.entries[i].file.getFullPathName(), (int) i);
    return true;
}
