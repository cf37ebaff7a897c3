// The bank scan: one walk of the folder tree yields the fingerprint and, when asked, the index.
#include "presets/BankIndex.h"

#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/SearchFolding.h"
#include "processor/ProductConstants.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool shouldStop (juce::Thread* thread)
{
    return thread != nullptr && thread->threadShouldExit();
}

/** Closes a directory stream on every way out of the walk. */
struct DirCloser
{
    void operator() (DIR* d) const { ::closedir (d); }
};

/** The preset extension, letter case ignored (it is ASCII), after at least one character. */
bool hasPresetExtension (const char* fileName)
{
    const auto* extension = ProductNames::presetExtension.toRawUTF8();
    const auto nameLength = std::strlen (fileName);
    const auto extensionLength = std::strlen (extension);
    return nameLength > extensionLength
           && ::strncasecmp (fileName + nameLength - extensionLength, extension, extensionLength) == 0;
}

class Walk
{
public:
    Walk (const juce::File& rootToUse, juce::Thread* threadToUse, BankIndex* indexToFill,
          const BankIndex* previousIndex, int& budgetToUse)
        : rootPath (rootToUse.getFullPathName()), thread (threadToUse), index (indexToFill),
          previous (previousIndex), budget (budgetToUse)
    {
    }

    /** folderText: the folder's path relative to the root ("" for the root itself). */
    juce::int64 scan (const juce::String& folderPath, const juce::String& folderText)
    {
        juce::uint64 sum = 0;
        std::unique_ptr<DIR, DirCloser> dir (::opendir (folderPath.toRawUTF8()));
        if (dir == nullptr)
            return 0;
        const int dirFd = ::dirfd (dir.get());
        const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";

        while (auto* entry = ::readdir (dir.get()))
        {
            if (shouldStop (thread))
                break;

            // Hidden entries (and "." and "..") are not part of the bank.
            if (entry->d_name[0] == '.')
                continue;

            struct stat info {};
            if (::fstatat (dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK (info.st_mode))
                continue;

            const auto name = juce::String (juce::CharPointer_UTF8 (entry->d_name));
            const auto path = prefix + name;
            const auto modified = (juce::int64) info.st_mtime * 1000;
            sum += (juce::uint64) path.hashCode64() + (juce::uint64) modified;

            if (S_ISDIR (info.st_mode))
            {
                const auto sub = scan (path, folderText.isEmpty() ? name : folderText + "/" + name);
                if (shouldStop (thread))
                    break;
                sum += (juce::uint64) sub;
            }
            else if (index != nullptr && hasPresetExtension (entry->d_name))
            {
                const auto baseName = name.upToLastOccurrenceOf (".", false, false);
                if (isTempName (baseName))
                    continue;
                if (! addEntry (path, baseName, folderText, modified))
                    break;
            }
        }
        return (juce::int64) sum;
    }

private:
    const juce::String rootPath;
    juce::Thread* const thread;
    BankIndex* const index;
    const BankIndex* const previous;
    int& budget;

public:
    /** For each appended entry, its position in previous when it was reused, else -1. */
    std::vector<int> previousPositions;

private:

    /** False when the walk must stop. */
    bool addEntry (const juce::String& path, const juce::String& name, const juce::String& folderText,
                   juce::int64 modified)
    {
        if (previous != nullptr)
        {
            const auto found = previous->byPath.find (path);
            if (found != previous->byPath.end())
            {
                const auto& old = previous->entries[(size_t) found->second];
                if (old.modificationTime == modified && old.wasRead)
                {
                    index->entries.push_back (old);
                    previousPositions.push_back (found->second);
                    return true;
                }
            }
        }

        BankIndex::Entry entry;
        entry.file = juce::File (path);
        entry.modificationTime = modified;
        previousPositions.push_back (-1);

        if (budget < 1)
        {
            ++index->unreadCount;
            entry.searchText = foldForSearch (name + " " + folderText);
            index->entries.push_back (std::move (entry));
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
        index->entries.push_back (std::move (entry));
        return true;
    }
};
} // namespace

juce::int64 scanBankFolder (const juce::File& root, const juce::File& folder, juce::Thread* thread,
                            BankIndex* index, const BankIndex* previous, int& readBudget)
{
    const auto& rootPath = root.getFullPathName();
    const auto& folderPath = folder.getFullPathName();
    const auto folderText = folderPath == rootPath ? juce::String() : folder.getRelativePathFrom (root);
    return Walk (root, thread, index, previous, readBudget).scan (folderPath, folderText);
}

namespace
{
/** Puts the entries in natural path order. Reused entries keep their order from the previous index,
    which is already sorted, so only new entries are sorted and then merged in: the same order as a
    full sort at a fraction of its cost when little changed. */
void sortEntries (std::vector<BankIndex::Entry>& entries, const std::vector<int>& previousPositions, int rootLength)
{
    std::vector<std::pair<int, int>> reused;  // position in the previous index, entry
    std::vector<std::pair<juce::String, int>> fresh;  // path below the root, entry
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (previousPositions[i] >= 0)
            reused.emplace_back (previousPositions[i], (int) i);
        else
            // Every path starts with the root, so only the rest (from the root's trailing "/") needs
            // comparing: the common part compares equal and ends in a separator.
            fresh.emplace_back (entries[i].file.getFullPathName().substring (rootLength), (int) i);
    }

    std::sort (reused.begin(), reused.end());
    // Stable sorting and merging also stay within bounds should the natural order ever be inconsistent.
    std::stable_sort (fresh.begin(), fresh.end(), [] (const auto& a, const auto& b)
    {
        return a.first.compareNatural (b.first, false) < 0;
    });

    std::vector<int> order;
    order.reserve (entries.size());
    const auto pathOf = [&] (int entry) -> const juce::String& { return entries[(size_t) entry].file.getFullPathName(); };
    size_t r = 0, f = 0;
    while (r < reused.size() || f < fresh.size())
    {
        const bool takeFresh = r == reused.size()
                               || (f < fresh.size() && pathOf (fresh[f].second).compareNatural (pathOf (reused[r].second), false) < 0);
        order.push_back (takeFresh ? fresh[f++].second : reused[r++].second);
    }

    std::vector<BankIndex::Entry> sorted;
    sorted.reserve (entries.size());
    for (const auto entry : order)
        sorted.push_back (std::move (entries[(size_t) entry]));
    entries = std::move (sorted);
}
} // namespace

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

    if (shouldStop (thread))
        return false;

    sortEntries (index.entries, walk.previousPositions, root.getFullPathName().length());

    index.byPath.reserve (index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i)
        index.byPath.emplace (index.entries[i].file.getFullPathName(), (int) i);
    return true;
}
