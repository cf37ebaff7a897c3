// Where the preset bank lives, how it is created and seeded, and the small file operations the rest
// of the preset store relies on (counting, folder creation, moves that never replace, temp names).
#pragma once

#include <juce_core/juce_core.h>

/** $XDG_DATA_HOME when it is non-empty and starts with "/" or "~" (a leading "~" is the home folder),
    else ~/.local/share. Read anew on every call; the Trash uses it too. */
juce::File userDataHome();

/** The bank root's path by the data-home rule. Touches nothing on disk. */
juce::File userPresetFolder();

/** The bank root, computed, created and (when it is new) seeded on the first call in the process. */
juce::File presetBankRoot();

/** The startup preset: "Default" + presetExtension directly in the bank root. */
juce::File defaultPresetFile();

/** Counts the preset files and the other files below folder. Hidden entries are skipped; links are
    followed, but every real folder is visited once, so a link loop cannot make the walk endless. */
void countPresetsInFolder (const juce::File& folder, int& presets, int& others);

/** Makes sure folder exists (establishing the bank root first); the folder creation's own Result.
    Fails without touching the disk when folder is not the bank root or below it: a path leaving it
    through "..", or whose nearest existing folder is reached through a link out of the bank. */
juce::Result createFolderInBank (const juce::File& folder);

/** Moves or renames a file or folder, never replacing an existing entry. */
bool moveWithoutReplace (const juce::File& from, const juce::File& to);

/** True for the name (without extension) of a leftover of the safe write. Those leftovers are hidden
    files (".<name>_temp<hex>"), so no name a user can save is ever taken for one. */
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
/** The first-call work of presetBankRoot with explicit seed sources, so that tests can seed from a
    folder of their own. */
juce::File establishBankRoot (const juce::File& root, const juce::Array<juce::File>& factoryFolders);

/** The factory folders in the order they are tried. */
juce::Array<juce::File> factoryPresetFolders();

/** The fallback of moveWithoutReplace for file systems without RENAME_NOREPLACE: a hard link to the
    new name (which fails when it exists) and an unlink of the old one. Files only: false for a
    folder, which cannot be moved without replacing in any other way. */
bool linkThenUnlink (const juce::File& from, const juce::File& to);
}
