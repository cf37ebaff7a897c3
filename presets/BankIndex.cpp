// The bank scan: one walk of the folder tree yields the fingerprint and, when asked, the index.
#include "presets/BankIndex.h"

#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/SearchFolding.h"
#include "processor/ProductConstants.h"

#include <algorithm>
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

bool isPresetFileName (const juce::String& fileName)
{
    const auto extension = ProductNames::presetExtension;
    return fileName.length() > extension.length() && fileName.endsWithIgnoreCase (extension);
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
            const auto path = folderPath == "/" ? "/" + name : folderPath + "/" + name;
            const auto modified = (juce::int64) info.st_mtime * 1000;
            sum += (juce::uint64) path.hashCode64() + (juce::uint64) modified;

            if (S_ISDIR (info.st_mode))
            {
                const auto sub = scan (path, folderText.isEmpty() ? name : folderText + "/" + name);
                if (shouldStop (thread))
                    break;
                sum += (juce::uint64) sub;
            }
            else if (index != nullptr && isPresetFileName (name))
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
                    return true;
                }
            }
        }

        BankIndex::Entry entry;
        entry.file = juce::File (path);
        entry.modificationTime = modified;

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

bool rebuildIndex (const juce::File& root, juce::Thread* thread, BankIndex& index, const BankIndex* previous,
                   int readBudget)
{
    if (! root.isDirectory())
        return false;

    index.entries.clear();
    index.byPath.clear();
    index.unreadCount = 0;
    index.fingerprint = scanBankFolder (root, root, thread, &index, previous, readBudget);

    if (shouldStop (thread))
        return false;

    // Every path starts with the root, so only the rest (from the root's trailing "/") is compared:
    // the same order, as the common part compares equal and ends in a separator, at a fraction of
    // the cost. A stable sort also stays within bounds should the natural order ever be inconsistent.
    const auto rootLength = root.getFullPathName().length();
    std::vector<std::pair<juce::String, int>> keys;
    keys.reserve (index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i)
        keys.emplace_back (index.entries[i].file.getFullPathName().substring (rootLength), (int) i);

    std::stable_sort (keys.begin(), keys.end(), [] (const auto& a, const auto& b)
    {
        return a.first.compareNatural (b.first, false) < 0;
    });

    std::vector<BankIndex::Entry> sorted;
    sorted.reserve (index.entries.size());
    for (const auto& key : keys)
        sorted.push_back (std::move (index.entries[(size_t) key.second]));
    index.entries = std::move (sorted);

    index.byPath.reserve (index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i)
        index.byPath.emplace (index.entries[i].file.getFullPathName(), (int) i);
    return true;
}
