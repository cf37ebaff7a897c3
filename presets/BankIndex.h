// The scanned index of the preset bank: every preset file with its folded search text, description
// and tags, and a fingerprint of the folder tree. Built on the scan thread, never changed after it is
// handed over, and shared by reference-counted pointer.
#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

struct BankIndex
{
    struct Entry
    {
        juce::File file;
        /** The file's bank key (bankKeyForFile) below the root the index was built from, made once here
            so that a search among favourites builds none per entry; "" where the file has none. */
        juce::String bankKey;
        /** Milliseconds since 1970 at whole-second resolution, taken when the entry was made. */
        juce::int64 modificationTime = 0;
        /** Name, folder, description and tags, folded for search. */
        juce::String searchText;
        juce::String description;
        juce::StringArray tags;
        /** Each tag folded, in the same order. */
        juce::StringArray foldedTags;
        /** False: listed only, because the scan's read budget was spent. */
        bool wasRead = false;
        bool readOk = false;
    };

    /** Sorted by full path in natural order, ignoring case. */
    std::vector<Entry> entries;
    /** Full path of an entry's file to its position in entries. */
    std::unordered_map<juce::String, int> byPath;
    int unreadCount = 0;
    /** Files and folders passed over because their names are not UTF-8 (contents of such a folder
        are not counted: they cannot be reached). */
    int unshowableNames = 0;
    /** Folders the scan could not open or read to their end (another owner's folder, a read
        error, a path longer than the system takes): the presets in them are missing from entries. */
    int unreadableFolders = 0;
    juce::int64 fingerprint = 0;
};

namespace BankScan
{
/** Preset files read per scan; unchanged files are taken from the previous index for free. */
constexpr int readBudget = 2000;
}

/** Walks folder (below root) without hidden entries, names that are not UTF-8, and links other
    than those the bank's link rule (BankLinks) lets stand for a preset, and returns the fingerprint
    of its subtree. With an index it also lists every preset file (regular files only: a pipe or a device
    is no preset), reusing unchanged entries of previous and reading at most readBudget files (a
    budget shared by the whole walk). A thread asked to exit stops the walk at the next entry. */
juce::int64 scanBankFolder (const juce::File& root, const juce::File& folder, juce::Thread* thread,
                            BankIndex* index, const BankIndex* previous, int& readBudget);

/** Builds index afresh from the bank under root. False, with the index incomplete, when the root is
    no folder (index untouched) or the thread was asked to exit. previous, when given, is an index this
    function built: its order and byPath are taken as they are. */
bool rebuildIndex (const juce::File& root, juce::Thread* thread, BankIndex& index, const BankIndex* previous,
                   int readBudget);
