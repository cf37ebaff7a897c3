// Moves that keep relative links leading where they did. Paths are handled as bytes here: a link's
// text, and the folders below a moved one, may hold names that are not UTF-8.
#include "presets/BankLinkMoves.h"

#include "platform/DirectoryReader.h"
#include "platform/DurableFiles.h"
#include "platform/OutsideText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Outcome = LinkKeepingMove::Outcome;

/** Which entry a path names. */
struct Identity
{
    dev_t device {};
    ino_t inode {};

    bool operator== (const Identity& other) const noexcept { return device == other.device && inode == other.inode; }
    bool operator!= (const Identity& other) const noexcept { return ! operator== (other); }
};

/** The entry at path itself; a link there is not followed. */
std::optional<Identity> entryAt (const std::string& path)
{
    struct stat info {};
    if (::lstat (path.c_str(), &info) != 0)
        return std::nullopt;
    return Identity { info.st_dev, info.st_ino };
}

/** The entry called name in the open folder itself; a link there is not followed. */
std::optional<Identity> entryIn (int folder, const std::string& name)
{
    struct stat info {};
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Identity { info.st_dev, info.st_ino };
}

/** What the entry called name in the open folder leads to, every link followed from that folder. */
std::optional<Identity> fileIn (int folder, const std::string& name)
{
    struct stat info {};
    if (::fstatat (folder, name.c_str(), &info, 0) != 0)
        return std::nullopt;
    return Identity { info.st_dev, info.st_ino };
}

/** A path that names the entry through the open folder's descriptor, wherever that folder lies now,
    for the calls that take only a path (resolving a link to its real path). */
std::string pathThrough (int folder, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string (folder) + "/" + name;
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

std::string join (const std::string& folder, const std::string& relative)
{
    if (relative.empty() || folder.empty())
        return folder + relative;
    return ! folder.empty() && folder.back() == '/' ? folder + relative : folder + "/" + relative;
}

std::vector<std::string> namesIn (const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < path.size())
    {
        const auto end = std::min (path.find ('/', start), path.size());
        if (end > start)
            names.push_back (path.substr (start, end - start));
        start = end + 1;
    }
    return names;
}

/** An absolute path with "." and ".." folded as its text reads, without asking the disk. */
std::string foldedPath (const std::string& absolute)
{
    std::vector<std::string> kept;
    for (auto& name : namesIn (absolute))
    {
        if (name == "..")
        {
            if (! kept.empty())
                kept.pop_back();
        }
        else if (name != ".")
        {
            kept.push_back (name);
        }
    }
    std::string path;
    for (const auto& name : kept)
        path += "/" + name;
    return path.empty() ? "/" : path;
}

/** The text that leads from folder to target, both absolute and folded: up to the folder they share,
    then down. */
std::string relativeText (const std::string& folder, const std::string& target)
{
    const auto from = namesIn (folder);
    const auto to = namesIn (target);
    size_t shared = 0;
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared])
        ++shared;

    std::string text;
    for (auto i = shared; i < from.size(); ++i)
        text += "../";
    for (auto i = shared; i < to.size(); ++i)
        text += to[i] + "/";
    if (text.empty())
        return ".";
    text.pop_back();
    return text;
}

/** The text of the link called name in the open folder; nothing when it is no link. */
std::optional<std::string> linkTextIn (int folder, const char* name)
{
    std::string text (PATH_MAX, '\0');
    const auto length = ::readlinkat (folder, name, text.data(), text.size());
    if (length < 0 || static_cast<size_t> (length) >= text.size())
        return std::nullopt;
    text.resize (static_cast<size_t> (length));
    return text;
}

bool isRelative (const std::string& text)
{
    return ! text.empty() && text.front() != '/';
}

bool liesIn (const std::string& path, const std::string& folder)
{
    return path == folder
           || (path.size() > folder.size() && path.compare (0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

/** path as it lies below newFolder when it lay below oldFolder, else path itself. */
std::string rebased (const std::string& path, const std::string& oldFolder, const std::string& newFolder)
{
    return liesIn (path, oldFolder) ? newFolder + path.substr (oldFolder.size()) : path;
}

/** The entry a relative link's text names. That is the first step of a chain of links, not its end:
    a link to a link still leads through that one after a move, and so follows it when it changes. */
struct LinkTarget
{
    /** Its path as the text reads from the link's folder, "." and ".." folded without asking the
        disk. This form keeps the names the text goes through, such as a link to a folder on the way. */
    std::string written;
    /** Its path with every link in its folder's path resolved (its own name kept). This form holds
        however the text went. */
    std::string physical;
    Identity entry;
    /** The file at the end of the chain, when it leads to one. */
    std::optional<Identity> file;
};

/** What a relative link with text names, lying in the open folder whose path is folder; nothing when
    it names nothing. The text is followed from that very folder, never from its path again. */
std::optional<LinkTarget> targetOf (const std::string& folder, int folderFd, const std::string& text)
{
    const auto entry = entryIn (folderFd, text);
    if (! entry.has_value())
        return std::nullopt;

    auto trimmed = text;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind ('/');
    const auto last = slash == std::string::npos ? trimmed : trimmed.substr (slash + 1);

    std::optional<std::string> physical;
    if (last == "." || last == "..")
        physical = j294::resolvedPathIn (folderFd, text);
    else if (const auto realFolder = j294::resolvedPathIn (folderFd, slash == std::string::npos ? std::string() : trimmed.substr (0, slash + 1)))
        physical = join (*realFolder, last);
    // The resolved form must name the very entry that the text names, or it is no form of it.
    if (! physical.has_value() || entryAt (*physical) != entry)
        return std::nullopt;
    return LinkTarget { foldedPath (join (folder, text)), *physical, *entry, fileIn (folderFd, text) };
}

/** A relative text that names target's entry from the open folder whose path is folder, checked on
    disk through that folder; nothing when no form does.

    The written form comes first, so a text that went through a link to a folder still does. Folding
    ".." by text is wrong where it follows a link to a folder (the system climbs from where that link
    leads, not from the link), and the check on disk sees that; the physical form, which climbs from
    the folder's real path to the target's real folder, is then taken. Built from paths without links,
    it reads the same on disk as in text, so it fails only when the entry changed meanwhile or the
    text would be longer than a link may hold. */
std::optional<std::string> textLeadingTo (const std::string& folder, int folderFd, const LinkTarget& target)
{
    std::vector<std::string> candidates { relativeText (foldedPath (folder), target.written) };
    if (const auto realFolder = j294::resolvedPathIn (folderFd, {}))
        candidates.push_back (relativeText (*realFolder, target.physical));

    for (const auto& text : candidates)
        if (text.size() < PATH_MAX && entryIn (folderFd, text) == target.entry)
            return text;
    return std::nullopt;
}

/** A new link with text in the open folder, under a hidden temporary name (as a save's, which no
    listing shows), kept only when it leads to target's file and, with mustBePreset, stands for a
    preset by the bank's link rule. Its name, or nothing; writeRefused then tells a folder that
    refused the write from a link that could not be made to lead there. */
std::optional<std::string> makeCheckedLink (int folder, const std::string& text, const LinkTarget& target,
                                             bool mustBePreset, bool& writeRefused)
{
    writeRefused = false;
    constexpr int attempts = 8;
    std::string temporary;
    for (int attempt = 1;; ++attempt)
    {
        temporary = j294::temporaryEntryName();
        if (::symlinkat (text.c_str(), folder, temporary.c_str()) == 0)
            break;
        if (errno != EEXIST || attempt == attempts)
        {
            writeRefused = errno != ENAMETOOLONG;
            return std::nullopt;
        }
    }

    auto leadsThere = fileIn (folder, temporary) == target.file;
    if (leadsThere && mustBePreset)
        leadsThere = BankLinks (presetBankRoot()).presetBehind (juce::File (pathThrough (folder, temporary))) != juce::File();
    if (! leadsThere)
    {
        ::unlinkat (folder, temporary.c_str(), 0);
        return std::nullopt;
    }
    return temporary;
}

/** Moves from to to exactly as it is, by moveWithoutReplace: a file, or a link whose text holds
    from the new place too. */
LinkKeepingMove movedAsItIs (const juce::File& from, const juce::File& to)
{
    const auto moved = moveWithoutReplace (from, to);
    return { moved ? Outcome::moved : Outcome::notMoved, 0, moved.throughFolderLink };
}

/** Removes the entry called name from the open folder when it is still the one given (a move's own
    link), and syncs the folder; an entry that took its place meanwhile is another's and stays. */
void removeOwnEntry (int folder, const std::string& name, const std::optional<Identity>& own)
{
    if (own.has_value() && entryIn (folder, name) == own && ::unlinkat (folder, name.c_str(), 0) == 0)
        j294::syncFolderThrough (folder);
}

/** A relative link below a folder about to move, with all that is read of it through the folder it
    lies in while the walk holds that folder open. */
struct FoundLink
{
    std::string below; // its folder's path below the moved folder, "" for that folder itself
    std::string name;
    std::string text;
    Identity entry;    // the link itself, which keeps its identity through the folder's move
    std::optional<LinkTarget> target; // what it names now; nothing when it names nothing
    bool folderTakesWrites = false;   // a link written anew there may be made and renamed
    bool wasPreset = false;           // it stands for a preset by the bank's link rule
};

/** Collects the relative links below the folder open in reader, whose path is folder, entering no
    link, the way the folder's contents are counted. False when the walk stopped at its limits or at a
    folder it could not open: links may then have been missed. */
bool findRelativeLinks (j294::DirectoryReader& reader, const std::string& folder, const std::string& below, int depth,
                        int& entriesLeft, const BankLinks& bankLinks, std::vector<FoundLink>& found)
{
    if (! reader.isOpen())
        return false;

    j294::DirectoryReader::Entry entry;
    while (reader.next (entry))
    {
        if (--entriesLeft < 0)
            return false;

        const std::string name (entry.rawName);
        if (entry.kind == j294::EntryKind::folder)
        {
            if (depth + 1 >= FolderContents::maxDepth)
                return false;
            j294::DirectoryReader sub (reader, entry.rawName);
            if (! findRelativeLinks (sub, join (folder, name), join (below, name), depth + 1, entriesLeft, bankLinks, found))
                return false;
        }
        else if (entry.kind == j294::EntryKind::link)
        {
            const auto fd = reader.descriptor();
            const auto text = linkTextIn (fd, entry.rawName);
            const auto self = entryIn (fd, name);
            if (! text.has_value() || ! isRelative (*text) || ! self.has_value())
                continue;
            const auto throughFolder = j294::textFromOutside (pathThrough (fd, name).c_str());
            found.push_back ({ below, name, *text, *self, targetOf (folder, fd, *text), ::faccessat (fd, ".", W_OK | X_OK, 0) == 0,
                               throughFolder.has_value() && bankLinks.presetBehind (juce::File (*throughFolder)) != juce::File() });
        }
    }
    return true;
}
} // namespace

LinkKeepingMove movePresetKeepingLink (const juce::File& from, const juce::File& to)
{
    const auto refused = [] (bool throughFolderLink) { return LinkKeepingMove { Outcome::notMoved, 0, throughFolderLink }; };

    // Both folders as the bank's walk reaches them, never through a folder that became a link.
    using Status = j294::FolderWithin::Status;
    const auto root = presetBankRoot();
    const j294::FolderWithin fromFolder (root, from.getParentDirectory());
    const j294::FolderWithin toFolder (root, to.getParentDirectory());
    if (! fromFolder.isOpen() || ! toFolder.isOpen())
        return refused (fromFolder.status() == Status::throughLink || toFolder.status() == Status::throughLink);

    const auto name = from.getFileName().toStdString();
    const auto newName = to.getFileName().toStdString();
    const auto text = linkTextIn (fromFolder.descriptor(), name.c_str());
    // A file, or a link by an absolute path, is the same wherever it lies: renamed, it stays as it was.
    if (! text.has_value() || ! isRelative (*text))
        return movedAsItIs (from, to);

    // What the link names, and every text it may get, is read through the two folders the walk holds.
    const auto target = targetOf (pathOf (from.getParentDirectory()), fromFolder.descriptor(), *text);
    if (! target.has_value() || ! target->file.has_value())
        return { Outcome::linksNotKept, 1 };

    // Into a folder from which the text names the same entry (a sibling at the same depth), the link
    // moves exactly as it is.
    if (entryIn (toFolder.descriptor(), *text) == target->entry)
        return movedAsItIs (from, to);

    const auto newText = textLeadingTo (pathOf (to.getParentDirectory()), toFolder.descriptor(), *target);
    if (! newText.has_value())
        return { Outcome::linksNotKept, 1 };

    const auto oldLink = entryIn (fromFolder.descriptor(), name);
    bool writeRefused = false;
    const auto wasPreset = BankLinks (root).presetBehind (juce::File (pathThrough (fromFolder.descriptor(), name))) != juce::File();
    const auto made = makeCheckedLink (toFolder.descriptor(), *newText, *target, wasPreset, writeRefused);
    if (! made.has_value())
        return writeRefused ? refused (false) : LinkKeepingMove { Outcome::linksNotKept, 1 };

    // The new link takes its name only now, and never over an entry that appeared meanwhile; the old
    // one goes after it. In between the preset is in both places, which a power cut may leave behind,
    // rather than in neither.
    if (! presetbank_detail::renameWithoutReplaceAt (toFolder.descriptor(), *made, toFolder.descriptor(), newName))
    {
        ::unlinkat (toFolder.descriptor(), made->c_str(), 0);
        return refused (false);
    }
    const auto newLink = entryIn (toFolder.descriptor(), newName);
    j294::syncFolderThrough (toFolder.descriptor());

    // The sync waited on the disk, and another program may have swapped a folder meanwhile: the old
    // link goes only while both folders are still where the walk leads and it is still the link that
    // moved. Else the new link goes again, and the preset stays where it was.
    const auto fromNow = fromFolder.reachedAgain(), toNow = toFolder.reachedAgain();
    if (fromNow != Status::open || toNow != Status::open || entryIn (fromFolder.descriptor(), name) != oldLink
        || ::unlinkat (fromFolder.descriptor(), name.c_str(), 0) != 0)
    {
        removeOwnEntry (toFolder.descriptor(), newName, newLink);
        return refused (fromNow == Status::throughLink || toNow == Status::throughLink);
    }
    j294::syncFolderThrough (fromFolder.descriptor());
    return { Outcome::moved };
}

LinkKeepingMove moveFolderKeepingLinks (const juce::File& from, const juce::File& to, int entryLimit)
{
    const auto rootPath = pathOf (presetBankRoot());
    const auto fromPath = foldedPath (pathOf (from));
    const auto toPath = foldedPath (pathOf (to));

    // The folder is listed through its parent as the bank's walk reaches it, and every folder below it
    // through the one above, never through a link: a folder that became a link is not the bank's, and
    // nothing below it is looked at or moved.
    const auto slash = fromPath.find_last_of ('/');
    const j294::FolderWithin parent (rootPath, slash == 0 ? std::string ("/") : fromPath.substr (0, slash));
    const auto name = fromPath.substr (slash + 1);
    j294::DirectoryReader reader (parent.descriptor(), name.c_str());
    // Refused as "no folder", the name was a link: one still, or a folder again already, swapped back
    // by the program that swapped it.
    const auto wasLink = [&]
    {
        struct stat info {};
        return ! reader.isOpen() && (reader.openError() == ENOTDIR || reader.openError() == ELOOP)
               && ::fstatat (parent.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
               && (S_ISLNK (info.st_mode) || S_ISDIR (info.st_mode));
    };
    if (parent.status() == j294::FolderWithin::Status::throughLink || wasLink())
        return { Outcome::notMoved, 0, true };

    std::vector<FoundLink> found;
    int entriesLeft = entryLimit;
    const BankLinks bankLinks (presetBankRoot());
    if (! findRelativeLinks (reader, fromPath, {}, 0, entriesLeft, bankLinks, found))
        return { Outcome::tooLargeToCheck };
    if (found.empty())
        return movedAsItIs (from, to);

    const auto realFrom = j294::resolvedPathIn (reader.descriptor(), {});
    const j294::FolderWithin toParent (rootPath, pathOf (to.getParentDirectory()));
    if (toParent.status() == j294::FolderWithin::Status::throughLink)
        return { Outcome::notMoved, 0, true };
    const auto realToParent = j294::resolvedPathIn (toParent.descriptor(), {});
    if (! realFrom.has_value() || ! realToParent.has_value())
        return { Outcome::linksNotKept, static_cast<int> (found.size()) };
    const auto realTo = join (*realToParent, to.getFileName().toStdString());

    struct Planned
    {
        FoundLink link;
        LinkTarget target; // as it lies once the folder has moved
        bool judgedToBreak = false;
    };
    std::vector<Planned> planned;
    int cannotKeep = 0;
    for (const auto& link : found)
    {
        // A link that leads nowhere now has nothing to keep.
        if (! link.target.has_value())
            continue;
        auto target = *link.target;
        target.written = rebased (target.written, fromPath, toPath);
        target.physical = rebased (target.physical, *realFrom, realTo);

        // Judged by its text before the move; the disk decides after it. A link that will need a new
        // text must lie in a folder that takes the write, and the text must fit in a link.
        const auto judgedToBreak = foldedPath (join (join (toPath, link.below), link.text)) != target.written;
        if (judgedToBreak
            && (! link.folderTakesWrites || relativeText (join (realTo, link.below), target.physical).size() >= PATH_MAX))
            ++cannotKeep;
        planned.push_back ({ link, target, judgedToBreak });
    }
    if (cannotKeep > 0)
        return { Outcome::linksNotKept, cannotKeep };

    auto result = movedAsItIs (from, to);
    if (result.outcome != Outcome::moved)
        return result;

    // A link written anew is a new entry: what a text must name is looked up through the links
    // replaced so far, so that a link leading to another link below the folder is judged rightly
    // whichever of them came first.
    std::map<std::pair<dev_t, ino_t>, Identity> replaced;
    const auto current = [&replaced] (Identity entry)
    {
        const auto known = replaced.find ({ entry.device, entry.inode });
        return known != replaced.end() ? known->second : entry;
    };

    // The move waited on the disk, and another program may have swapped a folder below it meanwhile:
    // each link's folder is reached anew by the walk, and a link is written anew only over the very
    // link that moved, never through a folder that is a link now.
    std::set<std::string> changedFolders;
    const auto keep = [&] (const Planned& plan)
    {
        const auto folderPath = join (toPath, plan.link.below);
        const j294::FolderWithin folder (rootPath, folderPath);
        if (! folder.isOpen())
        {
            result.throughFolderLink |= folder.status() == j294::FolderWithin::Status::throughLink;
            return false;
        }
        auto target = plan.target;
        target.entry = current (target.entry);
        if (entryIn (folder.descriptor(), plan.link.text) == target.entry)
            return true;

        const auto text = textLeadingTo (folderPath, folder.descriptor(), target);
        if (! text.has_value() || entryIn (folder.descriptor(), plan.link.name) != plan.link.entry)
            return false;
        bool writeRefused = false;
        const auto made = makeCheckedLink (folder.descriptor(), *text, target, plan.link.wasPreset, writeRefused);
        if (! made.has_value())
            return false;
        // Replacing is right here: what is replaced is the moved link itself, checked just before.
        if (entryIn (folder.descriptor(), plan.link.name) != plan.link.entry
            || ::renameat (folder.descriptor(), made->c_str(), folder.descriptor(), plan.link.name.c_str()) != 0)
        {
            ::unlinkat (folder.descriptor(), made->c_str(), 0);
            return false;
        }
        if (const auto fresh = entryIn (folder.descriptor(), plan.link.name))
            replaced[{ plan.link.entry.device, plan.link.entry.inode }] = *fresh;
        changedFolders.insert (folderPath);
        return true;
    };

    // The links judged to break first: a text that stays inside the folder may lead through one of
    // them, and holds again once that one is written anew.
    for (const auto judgedToBreak : { true, false })
        for (const auto& plan : planned)
            if (plan.judgedToBreak == judgedToBreak && ! keep (plan))
                ++result.links;

    for (const auto& folderPath : changedFolders)
        if (const j294::FolderWithin folder (rootPath, folderPath); folder.isOpen())
            j294::syncFolderThrough (folder.descriptor());
    return result;
}
