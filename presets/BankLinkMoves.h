// Moves of presets and folders that keep relative symbolic links leading where they did. A relative
// link's text is read from the folder the link lies in, so a plain rename into another folder leaves
// it leading elsewhere or nowhere; these moves write such links anew for their new folder.
#pragma once

#include "presets/PresetBank.h"

#include <juce_core/juce_core.h>

/** How a move that keeps links went. */
struct LinkKeepingMove
{
    enum class Outcome
    {
        moved,
        /** Nothing moved: the name was taken meanwhile, or a folder refused the write. */
        notMoved,
        /** Nothing moved: links could not be made to lead to the same place from the new one. */
        linksNotKept,
        /** Nothing moved: not all of the folder's links could be checked, since it holds more entries
            or levels than are looked at before a move, or a folder below it could not be read. */
        tooLargeToCheck
    };

    Outcome outcome = Outcome::notMoved;
    /** linksNotKept: how many links could not be kept. moved: how many links below a moved folder
        no longer lead where they did, since writing them anew failed after the folder had moved. */
    int links = 0;
    /** Why: a folder on the way from the bank root is a link now, before the move or while it
        waited on the disk (notMoved, with every step of its own undone), or, for links below a
        moved folder, the folder they lie in (moved, with those links counted in links). */
    bool throughFolderLink = false;
};

/** Moves a preset (a file or a link) to `to` without replacing anything, as moveWithoutReplace does.
    A link whose text is relative and no longer names the same entry from the new folder is made
    anew there, under a hidden temporary name, with a relative text that leads to the same entry;
    only once it leads to the same file is it given its name (never over an existing entry) and the
    old link removed. Files and absolute links are renamed. Every change goes through the two folders
    as the bank's walk reaches them from its root (FolderWithin); the old link is removed only while
    both are still reached so and it is still the entry that was moved, else the new link goes again
    and nothing is moved. */
LinkKeepingMove movePresetKeepingLink (const juce::File& from, const juce::File& to);

/** Moves a folder to `to` without replacing anything and writes anew every relative link below it
    whose text would no longer name the same entry from its new place; links that still do (those
    leading into the moved folder by a text that stays inside it, absolute links, links that lead
    nowhere) are left exactly as they are. The links are found before the move by a walk that
    follows no link and stops after entryLimit entries or FolderContents::maxDepth levels; the move
    is refused when that walk did not finish, or when a link that needs writing anew lies in a
    folder that refuses the write or would need a text longer than a link may hold. After the move,
    each link is written anew through its folder as the bank's walk reaches it then, and only over
    the very link that moved: one in a folder that became a link meanwhile is left as it is and
    counted. */
LinkKeepingMove moveFolderKeepingLinks (const juce::File& from, const juce::File& to,
                                        int entryLimit = FolderContents::maxEntries);
