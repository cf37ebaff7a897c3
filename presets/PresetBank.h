// Where the preset bank lives, how it is created and seeded, and the small file operations the rest
// of the preset store relies on (counting, folder creation, moves that never replace, temp names).
#pragma once

#include "platform/DurableFiles.h"

#include <juce_core/juce_core.h>

#include <string>

/** $XDG_DATA_HOME when it is non-empty and starts with "/" or "~" (a leading "~" is the home folder),
    else ~/.local/share. Read anew on every call; the Trash uses it too. */
juce::File userDataHome();

/** The bank root's path by the data-home rule. Touches nothing on disk. */
juce::File userPresetFolder();

/** The bank root, computed, created and (when it is new) seeded on the first call in the process
    (the first after presetbank_detail::forgetBankRoot). */
juce::File presetBankRoot();

/** The startup preset: "Default" + presetExtension directly in the bank root. */
juce::File defaultPresetFile();

/** The one rule for symbolic links inside the bank, the same wherever the bank is listed, searched,
    stepped through, counted or read: a link named like a preset stands for one only when it leads,
    through any number of links, to a regular file that itself lies inside the bank. Every other link
    (to a folder, out of the bank, to nothing, to a pipe) is not listed, and no link to a folder is
    ever entered. */
class BankLinks
{
public:
    /** Resolves the bank root's real path once. */
    explicit BankLinks (const juce::File& root);

    /** The file a link leads to when the link may stand for a preset, else an empty File. */
    juce::File presetBehind (const juce::File& link) const;

private:
    juce::String realRootPrefix;  // the root's real path with a trailing "/"
};

/** What a folder holds, counted for its menu and for the question before it goes to the Trash. */
struct FolderContents
{
    /** Visible preset files, and links that stand for presets by the bank's link rule. */
    int presets = 0;
    /** Every other visible file or link; a link counts once, as the one entry that moves. */
    int otherFiles = 0;
    /** Hidden files, folders and links, and everything inside a hidden folder. */
    int hiddenItems = 0;
    /** Visible sub-folders: they go with the folder even when they hold nothing. */
    int visibleFolders = 0;
    /** False when the walk stopped at its entry limit or at maxDepth, or could not read a folder:
        the figures are then lower bounds. */
    bool complete = true;
    /** True when the folder or one below it could not be opened or read to its end (another
        owner's folder, say): what lies there still goes with the folder but was not counted. */
    bool unreadable = false;

    /** Entries a count looks at before it stops, so that no tree keeps the message thread waiting. */
    static constexpr int maxEntries = 100000;
    /** Folder levels a count descends. */
    static constexpr int maxDepth = 64;
};

/** Counts what lies below folder exactly as it would move with it: links are counted, never
    followed, and an entry whose name is not UTF-8 is counted too (a folder of such a name with all
    it holds), since it goes to the Trash with its folder. Stops after entryLimit entries. A folder it
    cannot open or read is not taken for an empty one: the count is then marked unreadable. */
FolderContents countFolderContents (const juce::File& folder, int entryLimit = FolderContents::maxEntries);

/** Counts the preset files and the other files below folder by countFolderContents, hidden entries
    left out. */
void countPresetsInFolder (const juce::File& folder, int& presets, int& others);

/** The preset files that the folder view lists for one folder, in the file system's order: regular
    files and bank links named "*" + presetExtension, hidden ones included except the resource forks
    of copied folders ("._") and the temporary files of a save in progress. Names that are not UTF-8
    are left out. */
juce::Array<juce::File> presetFilesIn (const juce::File& folder);

/** True when folder holds any entry that is not hidden (whatever its name's bytes). */
bool hasVisibleEntries (const juce::File& folder);

/** Makes sure folder exists (establishing the bank root first); the folder creation's own Result.
    Fails without touching the disk when folder is not the bank root or below it: a path leaving it
    through "..", or whose nearest existing folder is reached through a link out of the bank. Each
    missing folder is made through its parent reached from the root without entering a link: a folder
    on the way that is a link now fails it with folderLinkMessage. */
juce::Result createFolderInBank (const juce::File& folder);

/** True when a folder on the way from the bank root to folder, or folder itself, is a link now (the
    root itself may be one). The bank never follows such a link; whatever it would do there is
    refused with folderLinkMessage. */
bool folderOnTheWayIsLink (const juce::File& folder);

/** Moves or renames a file or folder, never replacing an existing entry. True (as a DurableWrite) when
    it moved; unconfirmed when a folder's sync failed after the move. Both folders are reached from
    the bank root without entering a link (an end outside the bank by its path) and the move works
    through them: a folder on the way that is a link now refuses it (throughFolderLink). */
j294::DurableWrite moveWithoutReplace (const juce::File& from, const juce::File& to);

/** True for the name (without extension) of a leftover of the safe write of earlier versions, which
    named it after the preset (".<name>_temp<hex>" with the preset extension). They are hidden, so no
    name a user can save is ever taken for one. Today's temporary names carry no extension at all
    (temporarySiblingOf in platform/DurableFiles.h), so no listing takes them for presets. */
bool isTempName (const juce::String& name);

/** The entry called name directly inside folder, built without JUCE's reading of a leading "/" or
    "~" as an absolute path and of ".." as the parent. An empty File when name is empty, ".", "..",
    or holds a "/" or a NUL: such a name would leave the folder. */
juce::File childInFolder (const juce::File& folder, const juce::String& name);

/** Where item, which lies below oldFolder, lies after oldFolder became newFolder: its path below
    oldFolder rebuilt below newFolder one name at a time with childInFolder. Empty when a name cannot
    be joined. */
juce::File rebaseBelow (const juce::File& item, const juce::File& oldFolder, const juce::File& newFolder);

namespace presetbank_detail
{
/** Makes the next presetBankRoot call compute and establish the root anew, for a process whose home
    changed (the tests give every test a home of its own). */
void forgetBankRoot();

/** The first-call work of presetBankRoot with explicit seed sources, so that tests can seed from a
    folder of their own. */
juce::File establishBankRoot (const juce::File& root, const juce::Array<juce::File>& factoryFolders);

/** The factory folders in the order they are tried. */
juce::Array<juce::File> factoryPresetFolders();

/** The fallback of moveWithoutReplace for file systems without RENAME_NOREPLACE: a hard link to the
    new name (which fails when it exists) and an unlink of the old one. Files only: false for a
    folder, which cannot be moved without replacing in any other way. */
bool linkThenUnlink (const juce::File& from, const juce::File& to);

/** Renames the entry from in one folder to to in another (both given by descriptors), never
    replacing an entry: RENAME_NOREPLACE, or linkThenUnlinkAt where the file system has none. The
    core of moveWithoutReplace, for callers that hold their folders already. */
bool renameWithoutReplaceAt (int fromFolder, const std::string& from, int toFolder, const std::string& to);

/** linkThenUnlink for names in folders given by descriptors (or AT_FDCWD). */
bool linkThenUnlinkAt (int fromFolder, const std::string& from, int toFolder, const std::string& to);
}
