// Moving presets and folders that are or hold relative links: a relative link keeps leading to the
// same entry from its new folder, or nothing moves.
#include "PresetTestSupport.h"

#include "platform/ProductConstants.h"
#include "presets/BankLinkMoves.h"
#include "presets/PresetBank.h"
#include "support/AsNobody.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace presettest;
using Outcome = LinkKeepingMove::Outcome;

namespace
{
const juce::String ext = ProductNames::presetExtension;

juce::File bankPath (const juce::String& relative)
{
    return relative.isEmpty() ? presetBankRoot() : presetBankRoot().getChildFile (relative);
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

void makeLink (const juce::String& relative, const std::string& text)
{
    const auto link = bankPath (relative);
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (text.c_str(), pathOf (link).c_str()), 0) << relative;
}

std::optional<std::string> linkTextAt (const juce::File& link)
{
    char text[PATH_MAX];
    const auto length = ::readlink (pathOf (link).c_str(), text, sizeof (text));
    if (length < 0)
        return std::nullopt;
    return std::string (text, static_cast<size_t> (length));
}

bool isLink (const juce::File& entry)
{
    struct stat info {};
    return ::lstat (pathOf (entry).c_str(), &info) == 0 && S_ISLNK (info.st_mode);
}

bool exists (const juce::File& entry)
{
    struct stat info {};
    return ::lstat (pathOf (entry).c_str(), &info) == 0;
}

/** Device and inode of what path names: with follow, at the end of every link; else the entry itself. */
std::optional<std::pair<dev_t, ino_t>> identityOf (const std::string& path, bool follow)
{
    struct stat info {};
    if ((follow ? ::stat (path.c_str(), &info) : ::lstat (path.c_str(), &info)) != 0)
        return std::nullopt;
    return std::make_pair (info.st_dev, info.st_ino);
}

/** The entry a link's text names from the link's folder (the first step of a chain). */
std::optional<std::pair<dev_t, ino_t>> entryNamedBy (const juce::File& link)
{
    const auto text = linkTextAt (link);
    if (! text.has_value())
        return std::nullopt;
    const auto path = text->front() == '/' ? *text : pathOf (link.getParentDirectory()) + "/" + *text;
    return identityOf (path, false);
}

bool listedIn (const juce::File& folder, const juce::File& preset)
{
    return presetFilesIn (folder).contains (preset);
}

/** Leftovers of a move: hidden temporary links anywhere below the bank. */
juce::StringArray leftovers()
{
    juce::StringArray found;
    for (const auto& name : listTree (presetBankRoot()))
        if (name.contains ("/.j294-") || name.startsWith (".j294-"))
            found.add (name);
    return found;
}

/** A fresh bank: Shared/{Lead, Alias -> Lead, Sub/}, SharedLink -> Shared, and empty folders Mine/Sub,
    Other/Deep. */
void makeBank()
{
    j294tools::removeTree (presetBankRoot());
    presetBankRoot().createDirectory();
    makeFile (bankPath ("Shared"), "Lead" + ext, "lead");
    bankPath ("Shared/Sub").createDirectory();
    bankPath ("Mine/Sub").createDirectory();
    bankPath ("Other/Deep").createDirectory();
    makeLink ("Shared/Alias" + ext, "Lead" + ext.toStdString());
    makeLink ("SharedLink", "Shared");
}

/** Lets the unprivileged user reach the bank in the test's private home (made closed to others). */
void openHomeToOthers()
{
    ::chmod (j294test::temporaryHome(), 0755);
}
} // namespace

TEST (BankLinkMoves, AMovedRelativeLinkLeadsToTheSameEntryFromItsNewFolder)
{
    const auto lead = "Lead" + ext.toStdString();
    const auto alias = "Alias" + ext.toStdString();
    const struct
    {
        const char* name;
        juce::String from;
        std::string text;
        juce::String toFolder;
        std::string expectedText;
        juce::String namesEntry; // what the moved link's text names (a chain stays a chain)
    } cases[] = {
        { "into a sibling folder (the text still holds)", "Mine", "../Shared/" + lead, "Other", "../Shared/" + lead,
          "Shared/Lead" + ext },
        { "into a deeper folder", "Mine", "../Shared/" + lead, "Other/Deep", "../../Shared/" + lead, "Shared/Lead" + ext },
        { "into a shallower folder", "Mine/Sub", "../../Shared/" + lead, "Other", "../Shared/" + lead, "Shared/Lead" + ext },
        { "to the top of the bank", "Mine", "../Shared/" + lead, "", "Shared/" + lead, "Shared/Lead" + ext },
        { "into the folder of its file", "Mine/Sub", "../../Shared/" + lead, "Shared", lead, "Shared/Lead" + ext },
        { "a chain of two links", "Mine", "../Shared/" + alias, "Other/Deep", "../../Shared/" + alias, "Shared/Alias" + ext },
        { "through a link to a folder, which stays in the text", "Mine", "../SharedLink/" + lead, "Other/Deep",
          "../../SharedLink/" + lead, "Shared/Lead" + ext },
        { "with \".\" and \"..\" through real folders", "Mine", "./../Mine/../Shared/" + lead, "Other/Deep",
          "../../Shared/" + lead, "Shared/Lead" + ext },
        // "Via/.." climbs from where Via leads (Shared/Sub), not back to Mine: read as text, it would
        // name Mine/Lead.
        { "with \"..\" after a link to a folder", "Mine", "Via/../" + lead, "Other/Deep", "../../Shared/" + lead,
          "Shared/Lead" + ext },
    };

    for (const auto& c : cases)
    {
        makeBank();
        makeLink ("Mine/Via", "../Shared/Sub");
        const auto from = bankPath (c.from + "/Linked" + ext);
        makeLink (c.from + "/Linked" + ext, c.text);
        const auto leadFile = identityOf (pathOf (bankPath ("Shared/Lead" + ext)), true);
        ASSERT_EQ (identityOf (pathOf (from), true), leadFile) << c.name << ": the fixture's link";
        ASSERT_TRUE (listedIn (from.getParentDirectory(), from)) << c.name;

        const auto to = bankPath (c.toFolder).getChildFile ("Linked" + ext);
        const auto move = movePresetKeepingLink (from, to);

        EXPECT_EQ (move.outcome, Outcome::moved) << c.name;
        EXPECT_FALSE (exists (from)) << c.name;
        EXPECT_TRUE (isLink (to)) << c.name;
        EXPECT_EQ (linkTextAt (to).value_or ("<none>"), c.expectedText) << c.name;
        EXPECT_EQ (entryNamedBy (to), identityOf (pathOf (bankPath (c.namesEntry)), false)) << c.name;
        EXPECT_EQ (identityOf (pathOf (to), true), leadFile) << c.name;
        EXPECT_TRUE (listedIn (to.getParentDirectory(), to)) << c.name;
        EXPECT_EQ (to.loadFileAsString(), "lead") << c.name;
        EXPECT_TRUE (leftovers().isEmpty()) << c.name << ": " << leftovers().joinIntoString (", ");
    }
}

TEST (BankLinkMoves, FilesAndAbsoluteLinksAreRenamedAsTheyAre)
{
    makeBank();
    const auto absolute = pathOf (bankPath ("Shared/Lead" + ext));
    makeLink ("Mine/Absolute" + ext, absolute);
    makeFile (bankPath ("Mine"), "Plain" + ext, "plain");

    const auto link = bankPath ("Other/Deep/Absolute" + ext);
    EXPECT_EQ (movePresetKeepingLink (bankPath ("Mine/Absolute" + ext), link).outcome, Outcome::moved);
    EXPECT_EQ (linkTextAt (link), absolute);
    EXPECT_TRUE (listedIn (link.getParentDirectory(), link));

    const auto plain = bankPath ("Other/Deep/Plain" + ext);
    EXPECT_EQ (movePresetKeepingLink (bankPath ("Mine/Plain" + ext), plain).outcome, Outcome::moved);
    EXPECT_FALSE (isLink (plain));
    EXPECT_EQ (plain.loadFileAsString(), "plain");
    EXPECT_FALSE (exists (bankPath ("Mine/Plain" + ext)));

    // Never over an existing entry, link or not.
    makeFile (bankPath ("Other/Deep"), "Taken" + ext, "taken");
    makeLink ("Mine/Taken" + ext, "../Shared/Lead" + ext.toStdString());
    EXPECT_EQ (movePresetKeepingLink (bankPath ("Mine/Taken" + ext), bankPath ("Other/Deep/Taken" + ext)).outcome,
               Outcome::notMoved);
    EXPECT_EQ (bankPath ("Other/Deep/Taken" + ext).loadFileAsString(), "taken");
    EXPECT_TRUE (isLink (bankPath ("Mine/Taken" + ext)));
    EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
}

TEST (BankLinkMoves, ALinkThatCannotBeKeptMovesNothing)
{
    // The link lies beside its file at the end of long folder names, and the destination is deep
    // enough that a text climbing from there to the file no longer fits in a link.
    makeBank();
    const auto rootLength = static_cast<int> (pathOf (presetBankRoot()).size());
    const juce::String longName = juce::String::repeatedString ("f", 250);
    const int levels = (PATH_MAX - 1 - rootLength - 1 - (int) ("Lead" + ext).length() - 1) / (longName.length() + 1);
    juce::String far;
    for (int i = 0; i < levels; ++i)
        far += (far.isEmpty() ? "" : "/") + longName;
    const int climbs = (PATH_MAX - (int) far.length()) / 3 + 2;
    juce::String deep = "Other";
    for (int i = 0; i < climbs; ++i)
        deep += "/d";
    ASSERT_TRUE (bankPath (deep).createDirectory());
    makeFile (bankPath (far), "Lead" + ext, "far lead");
    makeLink (far + "/Near" + ext, "Lead" + ext.toStdString());
    const auto from = bankPath (far + "/Near" + ext);
    ASSERT_TRUE (listedIn (from.getParentDirectory(), from)) << "the fixture's link stands for a preset";
    const auto tree = listTree (presetBankRoot());

    const auto move = movePresetKeepingLink (from, bankPath (deep + "/Near" + ext));

    EXPECT_EQ (move.outcome, Outcome::linksNotKept);
    EXPECT_EQ (listTree (presetBankRoot()), tree);
    EXPECT_EQ (linkTextAt (from), "Lead" + ext.toStdString());
}

TEST (BankLinkMoves, AFolderThatRefusesTheWriteMovesNothing)
{
    // As an ordinary user: root may write anywhere. In the locked source folder the new link is made
    // and must be taken back, since the old one cannot be removed.
    openHomeToOthers();
    for (const bool lockDestination : { true, false })
    {
        makeBank();
        makeLink ("Mine/Linked" + ext, "../Shared/Lead" + ext.toStdString());
        ::chmod (pathOf (bankPath ("Mine")).c_str(), lockDestination ? 0777 : 0755);
        ::chmod (pathOf (bankPath ("Other/Deep")).c_str(), lockDestination ? 0755 : 0777);
        const auto tree = listTree (presetBankRoot());

        EXPECT_TRUE (j294test::passesAsNobody ([&] {
            return movePresetKeepingLink (bankPath ("Mine/Linked" + ext), bankPath ("Other/Deep/Linked" + ext)).outcome
                   == Outcome::notMoved;
        })) << lockDestination;
        EXPECT_EQ (listTree (presetBankRoot()), tree) << lockDestination;
        EXPECT_EQ (linkTextAt (bankPath ("Mine/Linked" + ext)), "../Shared/Lead" + ext.toStdString()) << lockDestination;
    }
}

namespace
{
/** Mine/Pack, holding links of every kind. */
void makePack()
{
    makeBank();
    const auto lead = "Lead" + ext.toStdString();
    makeFile (bankPath ("Mine/Pack"), "Own" + ext, "own");
    makeLink ("Mine/Pack/Out" + ext, "../../Shared/" + lead);
    makeLink ("Mine/Pack/Sub/Chain" + ext, "../../../Shared/Alias" + ext.toStdString());
    makeLink ("Mine/Pack/Folder", "../../Shared/Sub");
    makeLink ("Mine/Pack/In" + ext, "Own" + ext.toStdString());
    makeLink ("Mine/Pack/Sub/Back" + ext, "../../Pack/Own" + ext.toStdString());
    makeLink ("Mine/Pack/Absolute" + ext, pathOf (bankPath ("Shared/Lead" + ext)));
    makeLink ("Mine/Pack/Nowhere" + ext, "../Gone" + ext.toStdString());
}

const juce::StringArray packLinks { "Out.J294Preset", "Sub/Chain.J294Preset", "Folder", "In.J294Preset",
                                    "Sub/Back.J294Preset", "Absolute.J294Preset", "Nowhere.J294Preset" };
} // namespace

TEST (BankLinkMoves, AMovedFolderKeepsItsRelativeLinksLeadingWhereTheyDid)
{
    const struct
    {
        const char* name;
        juce::String toFolder;
        juce::StringArray rewritten; // the rest keep their text byte for byte
    } cases[] = {
        { "deeper", "Other/Deep", { "Out.J294Preset", "Sub/Chain.J294Preset", "Folder" } },
        { "to the top of the bank", "", { "Out.J294Preset", "Sub/Chain.J294Preset", "Folder" } },
        { "at the same depth, where every text still holds", "Other", {} },
    };

    for (const auto& c : cases)
    {
        makePack();
        const auto from = bankPath ("Mine/Pack");
        std::map<juce::String, std::optional<std::string>> textBefore;
        std::map<juce::String, std::optional<std::pair<dev_t, ino_t>>> entryBefore;
        for (const auto& link : packLinks)
        {
            textBefore[link] = linkTextAt (from.getChildFile (link));
            entryBefore[link] = entryNamedBy (from.getChildFile (link));
        }

        const auto to = bankPath (c.toFolder).getChildFile ("Pack");
        const auto move = moveFolderKeepingLinks (from, to);

        EXPECT_EQ (move.outcome, Outcome::moved) << c.name;
        EXPECT_EQ (move.links, 0) << c.name;
        EXPECT_FALSE (exists (from)) << c.name;
        for (const auto& link : packLinks)
        {
            const auto moved = to.getChildFile (link);
            EXPECT_TRUE (isLink (moved)) << c.name << ": " << link;
            EXPECT_EQ (entryNamedBy (moved), entryBefore[link]) << c.name << ": " << link;
            if (! c.rewritten.contains (link))
            {
                EXPECT_EQ (linkTextAt (moved), textBefore[link]) << c.name << ": " << link;
            }
            else
            {
                EXPECT_NE (linkTextAt (moved), textBefore[link]) << c.name << ": " << link;
            }
        }
        for (const auto& name : { "Out", "In", "Own", "Absolute" })
            EXPECT_TRUE (listedIn (to, to.getChildFile (name + ext))) << c.name << ": " << name;
        for (const auto& name : { "Chain", "Back" })
            EXPECT_TRUE (listedIn (to.getChildFile ("Sub"), to.getChildFile ("Sub").getChildFile (name + ext))) << c.name << ": " << name;
        EXPECT_TRUE (leftovers().isEmpty()) << c.name << ": " << leftovers().joinIntoString (", ");
    }
}

TEST (BankLinkMoves, AFolderWhoseLinksCannotAllBeCheckedOrKeptDoesNotMove)
{
    // Too many entries to look at within the limit.
    {
        makePack();
        const auto tree = listTree (presetBankRoot());
        EXPECT_EQ (moveFolderKeepingLinks (bankPath ("Mine/Pack"), bankPath ("Other/Deep/Pack"), 3).outcome,
                   Outcome::tooLargeToCheck);
        EXPECT_EQ (listTree (presetBankRoot()), tree);
    }
    // As an ordinary user: a link that must be written anew lies in a folder that refuses the write.
    openHomeToOthers();
    {
        makePack();
        makeLink ("Mine/Pack/Locked/Out" + ext, "../../../Shared/Lead" + ext.toStdString());
        for (const auto& folder : { "Mine", "Mine/Pack", "Mine/Pack/Sub", "Other/Deep" })
            ::chmod (pathOf (bankPath (folder)).c_str(), 0777);
        const auto tree = listTree (presetBankRoot());

        EXPECT_TRUE (j294test::passesAsNobody ([] {
            const auto move = moveFolderKeepingLinks (bankPath ("Mine/Pack"), bankPath ("Other/Deep/Pack"));
            return move.outcome == Outcome::linksNotKept && move.links == 1;
        }));
        EXPECT_EQ (listTree (presetBankRoot()), tree);
    }
}

TEST (BankLinkMoves, AFolderMoveSaysHowManyLinksItCouldNotKeepAfterTheMove)
{
    // Locked/Through goes through an absolute link into the moved folder, which is left as it is: its
    // text looks as if it held, and only on disk does it show that it needs writing anew, which the
    // locked folder refuses to an ordinary user.
    openHomeToOthers();
    makePack();
    makeLink ("Mine/Pack/Door", pathOf (bankPath ("Mine/Pack")));
    makeLink ("Mine/Pack/Locked/Through" + ext, "../Door/Own" + ext.toStdString());
    for (const auto& folder : { "Mine", "Mine/Pack", "Mine/Pack/Sub", "Other/Deep" })
        ::chmod (pathOf (bankPath (folder)).c_str(), 0777);

    EXPECT_TRUE (j294test::passesAsNobody ([] {
        const auto move = moveFolderKeepingLinks (bankPath ("Mine/Pack"), bankPath ("Other/Deep/Pack"));
        return move.outcome == Outcome::moved && move.links == 1;
    }));
    EXPECT_TRUE (bankPath ("Other/Deep/Pack/Own" + ext).existsAsFile());
    // The others were kept.
    EXPECT_EQ (identityOf (pathOf (bankPath ("Other/Deep/Pack/Out" + ext)), true),
               identityOf (pathOf (bankPath ("Shared/Lead" + ext)), true));
}
