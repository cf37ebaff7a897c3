// Renaming presets and folders and making folders, on a scratch folder of the bank.
#include "PresetTestSupport.h"

#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRenaming.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace presettest;

namespace
{
/** A folder of the bank holding a starred "Pad" (described "old", tagged "x") and "Lead", with the
    RENAME snapshot of Pad taken as the browser takes it. */
struct RenameBank
{
    // Each case starts from an emptied Renaming folder, so no case sees another's files. Pad and
    // Lead get the same record, and favourites are cleared before only Pad is starred.
    RenameBank()
    {
        j294tools::removeTree (folder);
        folder.createDirectory();
        PresetData record;
        record.name = "Pad";
        record.note = "old";
        record.tags = { "x" };
        record.params["depth"] = 0.5f;
        EXPECT_TRUE (writePresetFile (pad, record));
        EXPECT_TRUE (writePresetFile (folder.getChildFile ("Lead.J294Preset"), record));
        EXPECT_TRUE (saveFavourites ({}));
        juce::String error;
        EXPECT_TRUE (toggleFavourite (pad, error)) << error;

        // The snapshot records Pad as it is now. The "changed on disk" case alters Pad after this
        // and is refused.
        snapshot.stamp = stampOf (pad);
        EXPECT_TRUE (readPresetFile (pad, snapshot.record));
        snapshot.file = pad;
        snapshot.oldName = "Pad";
    }

    juce::File folder = presetBankRoot().getChildFile ("Renaming");
    juce::File pad = folder.getChildFile ("Pad.J294Preset");
    PresetRenameSnapshot snapshot;
};

const juce::StringArray bothPresets { "Lead.J294Preset", "Pad.J294Preset" };
} // namespace

TEST (PresetRenaming, RenameOutcomes)
{
    using Setup = std::function<void (RenameBank&)>;
    // Setup that leaves the bank exactly as the constructor built it.
    const Setup asOpened = [] (RenameBank&) {};
    struct Case
    {
        const char* label;
        Setup setup;
        juce::String name, description, tags;
        /** The file holding the preset afterwards; empty when the rename is refused. */
        juce::String target;
        /** How the message starts. */
        juce::String message;
        juce::StringArray tree;
    };
    // Only message prefixes are checked, so long messages are given by their opening words.
    // Renaming Pad to its own name succeeds and rewrites the file with the new description and
    // tags. Every refusal leaves the tree as it was, except where the setup itself removed files.
    // The last four cases disturb the disk after the snapshot: an edited file, a deleted file, a
    // folder in the file's place and a vanished folder each get their own message.
    const Case cases[] = {
        { "new name", asOpened, "Warm", "soft", "a, b", "Warm.J294Preset", "Renamed to Warm", { "Lead.J294Preset", "Warm.J294Preset" } },
        { "same name rewrites in place", asOpened, "Pad", "soft", "a, b", "Pad.J294Preset", "Renamed to Pad", bothPresets },
        { "name taken", asOpened, "Lead", "", "", "", "\"Lead\" already exists there. Nothing was renamed.", bothPresets },
        { "empty name", asOpened, "", "", "", "", "The name is empty.", bothPresets },
        { "escaping name", asOpened, "../Pad", "", "", "", "Names cannot contain", bothPresets },
        { "description too long", asOpened, "Warm", juce::String::repeatedString ("d", 2000), "", "", "Description is", bothPresets },
        { "tags repeated", asOpened, "Warm", "", "a, A", "", "\"A\" and \"a\"", bothPresets },
        { "changed on disk", [] (RenameBank& b) { b.pad.appendText ("more"); }, "Warm", "", "", "",
          "\"Pad\" changed on disk since you opened RENAME", bothPresets },
        { "file gone", [] (RenameBank& b) { b.pad.deleteFile(); }, "Warm", "", "", "",
          "\"Pad\" is gone (moved or deleted outside J294). Nothing was renamed.", { "Lead.J294Preset" } },
        { "folder in its place", [] (RenameBank& b) { b.pad.deleteFile(); b.pad.createDirectory(); }, "Warm", "", "", "",
          "A folder now has the name \"Pad\".", bothPresets },
        { "folder gone", [] (RenameBank& b) { b.folder.deleteRecursively(); }, "Warm", "", "", "",
          "The folder that held \"Pad\" was renamed, moved or deleted outside J294.", {} },
    };
    for (const auto& c : cases)
    {
        // A fresh bank for each case; the case's setup then disturbs it before renamePreset runs.
        RenameBank bank;
        c.setup (bank);
        const auto outcome = renamePreset (bank.snapshot, c.name, c.description, c.tags);

        EXPECT_TRUE (outcome.message.startsWith (c.message)) << c.label << ": " << outcome.message;
        // A rename counts as done exactly when the case names a target file.
        EXPECT_EQ (outcome.renamed, c.target.isNotEmpty()) << c.label;
        EXPECT_EQ (listTree (bank.folder), c.tree) << c.label;
        if (! outcome.renamed)
            continue;

        const auto target = bank.folder.getChildFile (c.target);
        EXPECT_EQ (outcome.target, target) << c.label;
        // The star moves to the new file. The written file carries the new description and tags
        // and keeps the snapshot's parameters.
        EXPECT_TRUE (isFavourite (target)) << c.label << ": the star follows the file";
        PresetData written;
        ASSERT_TRUE (readPresetFile (target, written)) << c.label;
        EXPECT_EQ (written.note, c.description) << c.label;
        EXPECT_EQ (written.tags, juce::StringArray ({ "a", "b" })) << c.label;
        EXPECT_EQ (written.params, bank.snapshot.record.params) << c.label;
    }
}

TEST (PresetRenaming, FolderOutcomes)
{
    using Result = FolderEditOutcome::Result;
    struct Case
    {
        const char* label;
        bool create;
        juce::String name;
        Result result;
        juce::String message;
        juce::StringArray tree;
    };
    // Each case rebuilds Folders with Pads, holding a starred Sub preset, and an empty Bass. It
    // then either renames Pads or creates a folder in Folders. Renaming Pads to its own name
    // reports unchanged with an empty message. A taken, empty or escaping name is refused, and the
    // tree stays as before.
    const Case cases[] = {
        { "rename", false, "Keys", Result::done, "Folder renamed to \"Keys\".", { "Bass", "Keys", "Keys/Sub.J294Preset" } },
        { "rename to its own name", false, "Pads", Result::unchanged, "", { "Bass", "Pads", "Pads/Sub.J294Preset" } },
        { "rename onto a folder", false, "Bass", Result::refused, "\"Bass\" already exists.", { "Bass", "Pads", "Pads/Sub.J294Preset" } },
        { "rename to an empty name", false, "", Result::refused, "The name is empty.", { "Bass", "Pads", "Pads/Sub.J294Preset" } },
        { "rename out of the folder", false, "../Up", Result::refused, "Names cannot contain", { "Bass", "Pads", "Pads/Sub.J294Preset" } },
        { "create", true, "Keys", Result::done, "Folder \"Keys\" ready; Save will put presets in it.",
          { "Bass", "Keys", "Pads", "Pads/Sub.J294Preset" } },
        { "create over a folder", true, "Bass", Result::refused, "Folder \"Bass\" already exists.", { "Bass", "Pads", "Pads/Sub.J294Preset" } },
    };
    for (const auto& c : cases)
    {
        const auto folder = presetBankRoot().getChildFile ("Folders");
        folder.deleteRecursively();
        const auto pads = folder.getChildFile ("Pads");
        const auto sub = makeFile (pads, "Sub.J294Preset");
        folder.getChildFile ("Bass").createDirectory();
        ASSERT_TRUE (saveFavourites ({}));
        juce::String error;
        ASSERT_TRUE (toggleFavourite (sub, error)) << error;

        const auto outcome = c.create ? createBankFolder (folder, c.name) : renameBankFolder (pads, c.name);
        EXPECT_EQ (outcome.result, c.result) << c.label;
        EXPECT_TRUE (outcome.message.startsWith (c.message)) << c.label << ": " << outcome.message;
        EXPECT_EQ (listTree (folder), c.tree) << c.label;
        if (c.result == Result::done)
        {
            EXPECT_EQ (outcome.target, folder.getChildFile (c.name)) << c.label;
            // After a create, Sub is still in Pads; after a rename, the star must be found under
            // the new folder's name.
            EXPECT_TRUE (isFavourite (folder.getChildFile (c.create ? "Pads/Sub.J294Preset" : c.name + "/Sub.J294Preset")))
                << c.label << ": the star inside follows the folder";
        }
    }
}

TEST (PresetRenaming, NoFolderIsMadeOutsideTheBankOrWithoutAParent)
{
    const auto outside = scratchFolder ("outside");
    // An empty File and a folder outside the bank are refused alike, with the same message, and no
    // folder is created.
    for (const auto& parent : { juce::File(), outside })
    {
        const auto outcome = createBankFolder (parent, "Keys");
        EXPECT_EQ (outcome.result, FolderEditOutcome::Result::refused) << parent.getFullPathName();
        EXPECT_EQ (outcome.message, "Could not create that folder (permissions?)");
    }
    EXPECT_FALSE (outside.getChildFile ("Keys").exists());
}
