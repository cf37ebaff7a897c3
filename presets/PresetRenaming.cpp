// Renaming presets and folders, and new folders. Nothing here ever replaces an existing file or
// folder, and every name is joined to its folder so that it cannot leave it.
#include "presets/PresetRenaming.h"

#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"

namespace
{
// Builds a refusal: renamed stays false and target and record keep their defaults, so a caller
// checking renamed knows nothing changed on disk and only message is meaningful.
PresetRenameOutcome refusedRename (const juce::String& message)
{
    PresetRenameOutcome outcome;
    outcome.message = message;
    return outcome;
}

// Packs the three fields of a folder outcome; every refusal below passes an empty target, so a
// refused edit never names a folder.
FolderEditOutcome folderOutcome (FolderEditOutcome::Result result, const juce::File& target, const juce::String& message)
{
    FolderEditOutcome outcome;
    outcome.result = result;
    outcome.target = target;
    outcome.message = message;
    return outcome;
}

/** The first problem with the typed name, description and tags, ready to show; "" when none. */
juce::String checkRenameFields (const juce::String& name, const juce::String& descriptionText, const juce::String& tagsText)
{
    // All three checks are evaluated, but only the first non-empty message is returned, in the
    // order name, description, tags, and it is capitalised to stand alone as a sentence. For
    // example, an empty name together with 13 tags reports only the empty name.
    for (const auto& problem : { validatePresetName (name), describeDescriptionOverflow (descriptionText), validateTagList (tagsText) })
        if (problem.isNotEmpty())
            return capitaliseFirstLetter (problem);
    return {};
}

/** Why the snapshot's file cannot be renamed as it is on disk now; "" when it can. */
juce::String checkRenameSource (const PresetRenameSnapshot& snapshot)
{
    const auto& file = snapshot.file;
    const auto& old = snapshot.oldName;
    // A missing file is told apart in three cases: its parent folder is gone, a folder now sits at
    // its path, or the file alone is gone.
    if (! file.existsAsFile())
    {
        if (! file.getParentDirectory().isDirectory())
            return "The folder that held " + quotedDisplayName (old)
                   + " was renamed, moved or deleted outside J294. J294 does not guess which folder it became. "
                     "Nothing was renamed - close this, find the preset in the browser and rename it there.";
        if (file.isDirectory())
            return "A folder now has the name " + quotedDisplayName (old) + ". The preset file is gone. Nothing was renamed.";
        return quotedDisplayName (old) + " is gone (moved or deleted outside J294). Nothing was renamed.";
    }
    // Reached only when the file exists; a snapshot whose stamp has a zero modification time is
    // never treated as stale here.
    if (isStale (file, snapshot.stamp))
        return quotedDisplayName (old) + " changed on disk since you opened RENAME (another instance, or the file manager"
               "). Nothing was renamed - close this and reopen RENAME to work from the current contents.";
    return {};
}
} // namespace

PresetRenameOutcome renamePreset (const PresetRenameSnapshot& snapshot, const juce::String& name,
                                  const juce::String& descriptionText, const juce::String& tagsText)
{
    // The typed fields are checked before the disk, so a bad name is reported even when the file
    // is also gone.
    if (const auto problem = checkRenameFields (name, descriptionText, tagsText); problem.isNotEmpty())
        return refusedRename (problem);
    if (const auto problem = checkRenameSource (snapshot); problem.isNotEmpty())
        return refusedRename (problem);

    const auto& file = snapshot.file;
    // The folders leading to the file are checked for links before anything moves;
    // moveWithoutReplace can still report a link through throughFolderLink, which maps to the same
    // message.
    if (folderOnTheWayIsLink (file.getParentDirectory()))
        return refusedRename (folderLinkMessage);
    // A copy of the snapshot's record, so fields RENAME does not edit, such as the channel mode,
    // keep their values while name, note and tags are replaced. The mode mark is stripped from the
    // typed name and note, and added back only when the record has a channel mode.
    auto record = snapshot.record;
    record.name = applyModeSuffix (name, record.hasChannelMode, record.channelMode);
    record.note = applyModeNote (descriptionText, record.hasChannelMode, record.channelMode);
    record.tags = splitTags (tagsText);
    // Checked again because the mode suffix can push a name that passed on its own past the byte
    // limit.
    if (const auto problem = validatePresetName (record.name); problem.isNotEmpty())
        return refusedRename (capitaliseFirstLetter (problem));

    const auto couldNotRename = "Could not rename that file to " + quotedDisplayName (record.name)
                                + ". Something took that name just now, or the folder refused the write. Nothing was renamed.";
    // childInFolder gives an empty File when the name would not stay inside the parent, which is
    // reported with the generic could-not-rename message.
    const auto target = childInFolder (file.getParentDirectory(), record.name + ProductNames::presetExtension);
    if (target == juce::File())
        return refusedRename (couldNotRename);

    // Keeping the name rewrites the file in place: its path, its star and its place in the views
    // stay as they are.
    const auto moving = target.getFullPathName() != file.getFullPathName();
    // Only a different path can collide; with the name kept, the target is the file itself and is
    // expected to exist.
    if (moving && target.existsAsFile())
        return refusedRename (quotedDisplayName (record.name) + " already exists there. Nothing was renamed.");
    // Keeping the name moves nothing, which counts as a confirmed move.
    const auto moved = moveWithoutReplace (file, target);
    if (! moved)
        return refusedRename (moved.throughFolderLink ? folderLinkMessage : couldNotRename);

    juce::String favouritesError;
    // Stars move only on a real move; with the name kept, the path and its star stay as they are.
    if (moving)
        renameFavourites (file, target, favouritesError);
    // The contents are written after the move, at the new path, so a failed write leaves the
    // preset renamed but with its old description and tags, which the message then says.
    const auto written = writePresetFile (target, record);

    PresetRenameOutcome outcome;
    outcome.renamed = true;
    outcome.target = target;
    outcome.record = record;
    outcome.message = "Renamed to " + sanitiseDisplayText (record.name);
    // At most one of these sentences is added: a failed content write outranks the note about an
    // unconfirmed write or move.
    if (! written)
        outcome.message << ", but could not update the file's contents - its description and tags are still the old ones.";
    else if (const auto note = unconfirmedNoteFor (written, moved); note.isNotEmpty())
        outcome.message << ". " << note;
    // A favourites save failure does not undo the rename; it only adds a warning sentence.
    if (favouritesError.isNotEmpty())
        outcome.message << " Its star DID NOT FOLLOW: the favorites list could not be saved.";
    return outcome;
}

FolderEditOutcome renameBankFolder (const juce::File& folder, const juce::String& name)
{
    // Folder names pass the same rules as preset names.
    if (const auto problem = validatePresetName (name); problem.isNotEmpty())
        return folderOutcome (FolderEditOutcome::Result::refused, {}, capitaliseFirstLetter (problem));
    // An exact, case-sensitive comparison, so changing only the letter case of the name goes on to
    // a real move.
    if (name == folder.getFileName())
        return folderOutcome (FolderEditOutcome::Result::unchanged, folder, {});
    if (folderOnTheWayIsLink (folder))
        return folderOutcome (FolderEditOutcome::Result::refused, {}, folderLinkMessage);

    const auto target = childInFolder (folder.getParentDirectory(), name);
    const auto couldNotRename = "Could not rename that folder to " + quotedDisplayName (name)
                                + ". Something took that name just now, or the bank refused the write.";
    if (target == juce::File())
        return folderOutcome (FolderEditOutcome::Result::refused, {}, couldNotRename);
    // A target that names the folder itself is no collision; any other existing file or folder
    // with that name refuses the rename.
    if (target != folder && target.exists())
        return folderOutcome (FolderEditOutcome::Result::refused, {}, quotedDisplayName (name) + " already exists.");
    if (const auto moved = moveWithoutReplace (folder, target); ! moved)
        return folderOutcome (FolderEditOutcome::Result::refused, {}, moved.throughFolderLink ? folderLinkMessage : couldNotRename);

    juce::String favouritesError;
    // Called with the folder's old and new paths so the stars of the presets inside follow it; a
    // failure only adds a sentence to the message.
    renameFavourites (folder, target, favouritesError);
    auto message = "Folder renamed to " + quotedDisplayName (name) + ".";
    if (favouritesError.isNotEmpty())
        message << " The stars inside DID NOT FOLLOW: the favorites list could not be saved.";
    return folderOutcome (FolderEditOutcome::Result::done, target, message);
}

FolderEditOutcome createBankFolder (const juce::File& parent, const juce::String& name)
{
    if (const auto problem = validatePresetName (name); problem.isNotEmpty())
        return folderOutcome (FolderEditOutcome::Result::refused, {}, capitaliseFirstLetter (problem));

    // The parent chain is checked for links before the target path is built or anything is made.
    if (folderOnTheWayIsLink (parent))
        return folderOutcome (FolderEditOutcome::Result::refused, {}, folderLinkMessage);
    // An empty parent gives an empty target, never a folder at "/name".
    const auto target = childInFolder (parent, name);
    // An existing folder is refused rather than reported as made, so an existing folder is never
    // reused silently.
    if (target.isDirectory())
        return folderOutcome (FolderEditOutcome::Result::refused, {}, "Folder " + quotedDisplayName (name) + " already exists.");
    if (target == juce::File())
        return folderOutcome (FolderEditOutcome::Result::refused, {}, "Could not create that folder (permissions?)");
    // createFolderInBank reports a link by giving folderLinkMessage as its error text, so that
    // exact text is matched to tell a link from any other failure, which gets the generic
    // permissions message.
    if (const auto made = createFolderInBank (target); made.failed())
        return folderOutcome (FolderEditOutcome::Result::refused, {},
                              made.getErrorMessage() == folderLinkMessage ? folderLinkMessage : "Could not create that folder (permissions?)");
    return folderOutcome (FolderEditOutcome::Result::done, target,
                          "Folder " + quotedDisplayName (name) + " ready; Save will put presets in it.");
}
