// Bank location, seeding, counting, folder creation, non-replacing moves and temp-name recognition.
#include "presets/PresetBank.h"

#include "platform/DirectoryReader.h"
#include "platform/DurableFiles.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "platform/UserFolders.h"
#include "presets/PresetTexts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using j294::EntryKind;

namespace
{
juce::File dataHomeBelow (const juce::File& home)
{
    return home.getChildFile (".local").getChildFile ("share");
}

/** Walks every non-hidden file below folder, following links but entering each real folder (by device
    and inode) once. visit gets the file's path relative to folder as separate names. Names that are
    not UTF-8 are passed over: they cannot be named again through juce::File. */
void walkFilesOnce (const juce::File& folder,
                    const std::function<void (const juce::StringArray& relativeNames, const juce::File&)>& visit)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    juce::StringArray relative;

    std::function<void (const juce::File&)> walk = [&] (const juce::File& dir)
    {
        struct stat dirInfo {};
        if (::stat (dir.getFullPathName().toRawUTF8(), &dirInfo) != 0 || ! S_ISDIR (dirInfo.st_mode))
            return;
        if (! seen.insert ({ dirInfo.st_dev, dirInfo.st_ino }).second)
            return;

        j294::DirectoryReader reader (dir);
        j294::DirectoryReader::Entry entry;
        while (reader.next (entry))
        {
            if (entry.isHidden())
                continue;
            const auto name = entry.name();
            if (! name.has_value())
                continue;
            const auto child = childInFolder (dir, *name);
            if (child == juce::File())
                continue;

            struct stat info {};
            const bool isFolder = ::stat (child.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
            relative.add (*name);
            if (isFolder)
                walk (child);
            else
                visit (relative, child);
            relative.remove (relative.size() - 1);
        }
    };

    walk (folder);
}

bool hasPresetPattern (const juce::String& fileName)
{
    return fileName.endsWith (ProductNames::presetExtension);
}

/** The real path of an existing entry, links resolved by the kernel (so a path through a folder's
    descriptor, /proc/self/fd/N/name, is looked up in that very folder); empty when it cannot be
    resolved. */
juce::String realPathOf (const juce::String& path)
{
    const auto resolved = j294::resolvedPath (path.toStdString());
    // A link may lead to a path that is not UTF-8, which no juce::String can hold.
    return resolved.has_value() ? j294::textFromOutside (resolved->c_str()).value_or (juce::String()) : juce::String();
}

/** folder is root or lies below it, by its written path and by where its nearest existing ancestor
    really is. Path strings alone would let "root/../x" or a link inside the bank lead elsewhere, and
    createDirectory would then make folders there. */
bool liesInFolder (const juce::File& folder, const juce::File& root)
{
    const auto rootPath = root.getFullPathName();
    const auto path = folder.getFullPathName();
    if (rootPath.isEmpty() || path.isEmpty())
        return false;
    if (path != rootPath)
    {
        if (! path.startsWith (rootPath + "/"))
            return false;
        for (const auto& part : juce::StringArray::fromTokens (path.substring (rootPath.length() + 1), "/", {}))
            if (part.isEmpty() || part == "." || part == "..")
                return false;
    }

    auto existing = folder;
    struct stat info {};
    while (::lstat (existing.getFullPathName().toRawUTF8(), &info) != 0)
    {
        if (existing.getFullPathName() == rootPath)
            return false;
        existing = existing.getParentDirectory();
    }

    const auto realRoot = realPathOf (rootPath);
    const auto realExisting = realPathOf (existing.getFullPathName());
    if (realRoot.isEmpty() || realExisting.isEmpty())
        return false;
    return realExisting == realRoot || realExisting.startsWith (realRoot == "/" ? realRoot : realRoot + "/");
}

juce::Result createFolderBelow (const juce::File& root, const juce::File& folder);

/** Makes the bank root itself: the folders above it are not the bank's and are made as JUCE makes
    them; the root is made through its parent's descriptor. */
juce::Result createRootFolder (const juce::File& root)
{
    if (root.isDirectory())
        return juce::Result::ok();
    const auto parentFolder = root.getParentDirectory();
    if (const auto above = parentFolder.createDirectory(); above.failed())
        return above;
    const j294::FolderWithin parent ({}, parentFolder);
    const auto name = root.getFileName().toStdString();
    if (! parent.isOpen() || (::mkdirat (parent.descriptor(), name.c_str(), 0777) != 0 && errno != EEXIST))
        return juce::Result::fail (juce::String (std::strerror (errno)));
    return root.isDirectory() ? juce::Result::ok() : juce::Result::fail ("Something that is no folder stands there.");
}

void seedBank (const juce::File& root, const juce::Array<juce::File>& factoryFolders)
{
    juce::File source;
    for (const auto& candidate : factoryFolders)
    {
        if (candidate.isDirectory() && candidate.getFullPathName() != root.getFullPathName())
        {
            source = candidate;
            break;
        }
    }
    if (source == juce::File())
        return;

    walkFilesOnce (source, [&] (const juce::StringArray& relativeNames, const juce::File& file)
    {
        if (! hasPresetPattern (file.getFileName()))
            return;

        auto target = root;
        for (const auto& name : relativeNames)
            target = childInFolder (target, name);

        if (target == juce::File() || j294::somethingAt (target))
            return;
        // Every folder and file is made through the folder the bank's walk reaches, never by its
        // path: another program may swap a folder of the new bank for a link while this copies.
        if (createFolderBelow (root, target.getParentDirectory()).failed())
            return;
        juce::MemoryBlock bytes;
        if (file.loadFileAsData (bytes))
            j294::createFileDurably (target, bytes.getData(), bytes.getSize(), root);
    });
}
} // namespace

juce::File userDataHome()
{
    const auto home = j294::userHomeFolder();
    if (const auto path = j294::environmentText ("XDG_DATA_HOME"); path.has_value())
    {
        if (path->startsWithChar ('/'))
            return juce::File (*path);
        // JUCE would read "~" through the unchecked $HOME; the checked home stands in for it.
        if (*path == "~" || path->startsWith ("~/"))
            return juce::File (home.getFullPathName() + path->substring (1));
        if (path->startsWithChar ('~'))
            return juce::File (*path);
    }
    return dataHomeBelow (home);
}

juce::File userPresetFolder()
{
    return userDataHome()
        .getChildFile ("Velloran")
        .getChildFile (ProductNames::productName)
        .getChildFile ("Presets");
}

namespace
{
// The root is established once per process (per home, for a process that changes its home). The
// scan thread asks for it too, so it is guarded.
std::mutex establishedRootLock;
std::optional<juce::File> establishedRoot;
} // namespace

juce::File presetBankRoot()
{
    const std::lock_guard<std::mutex> hold (establishedRootLock);
    if (! establishedRoot.has_value())
        establishedRoot = presetbank_detail::establishBankRoot (userPresetFolder(), presetbank_detail::factoryPresetFolders());
    return *establishedRoot;
}

juce::File defaultPresetFile()
{
    return presetBankRoot().getChildFile ("Default" + ProductNames::presetExtension);
}

BankLinks::BankLinks (const juce::File& root)
{
    if (const auto real = realPathOf (root.getFullPathName()); real.isNotEmpty())
        realRootPrefix = real == "/" ? real : real + "/";
}

juce::File BankLinks::presetBehind (const juce::File& link) const
{
    if (realRootPrefix.isEmpty())
        return {};
    const auto target = realPathOf (link.getFullPathName());
    if (! target.startsWith (realRootPrefix))
        return {};
    struct stat info {};
    if (::stat (target.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};
    return juce::File (target);
}

namespace
{
bool endsWithPresetExtension (const char* rawName)
{
    const auto& extension = ProductNames::presetExtension;
    const auto nameBytes = std::strlen (rawName);
    const auto extensionBytes = extension.getNumBytesAsUTF8();
    return nameBytes > extensionBytes && std::strcmp (rawName + nameBytes - extensionBytes, extension.toRawUTF8()) == 0;
}

class ContentCount
{
public:
    ContentCount (const juce::File& folder, int entryLimit) : links (presetBankRoot()), limit (entryLimit)
    {
        j294::DirectoryReader reader (folder);
        walk (reader, folder.getFullPathName(), false, 0);
    }

    FolderContents contents;

private:
    const BankLinks links;
    const int limit;
    int entriesSeen = 0;

    /** path: the folder's path, or empty when a name on the way to it is not UTF-8. */
    void walk (j294::DirectoryReader& reader, const juce::String& path, bool insideHidden, int depth)
    {
        // Listing a folder needs its read right; looking at what it lists, as the bank's scan does,
        // its search right too. A visible entry of a folder without it is listed but cannot be shown,
        // so the count says so where the scan does: at such an entry, not for an empty folder.
        const auto searchable = ! reader.isOpen() || ::faccessat (reader.descriptor(), ".", X_OK, AT_EACCESS) == 0;

        j294::DirectoryReader::Entry entry;
        while (reader.next (entry))
        {
            if (++entriesSeen > limit)
            {
                contents.complete = false;
                return;
            }

            const auto hidden = insideHidden || entry.isHidden();
            const auto nameable = entry.hasUtf8Name();
            if (! searchable && ! hidden && nameable)
            {
                contents.unreadable = true;
                contents.complete = false;
            }
            const auto childPath = [&]
            {
                return path.isNotEmpty() && nameable ? path + "/" + *entry.name() : juce::String();
            };

            if (entry.kind == EntryKind::folder)
            {
                ++(hidden ? contents.hiddenItems : contents.visibleFolders);
                if (depth + 1 >= FolderContents::maxDepth)
                {
                    contents.complete = false;
                    continue;
                }
                // Opened below the folder's own descriptor, so a name in any bytes is entered.
                j294::DirectoryReader sub (reader, entry.rawName);
                walk (sub, childPath(), hidden, depth + 1);
                if (entriesSeen > limit)
                    return;
            }
            else if (hidden)
            {
                ++contents.hiddenItems;
            }
            else if (nameable && endsWithPresetExtension (entry.rawName)
                     && (entry.kind == EntryKind::file
                         || (entry.kind == EntryKind::link && path.isNotEmpty()
                             && links.presetBehind (juce::File (childPath())) != juce::File())))
            {
                ++contents.presets;
            }
            else
            {
                ++contents.otherFiles;
            }
        }

        if (reader.failed())
        {
            contents.unreadable = true;
            contents.complete = false;
        }
    }
};
} // namespace

FolderContents countFolderContents (const juce::File& folder, int entryLimit)
{
    return ContentCount (folder, entryLimit).contents;
}

void countPresetsInFolder (const juce::File& folder, int& presets, int& others)
{
    const auto contents = countFolderContents (folder);
    presets = contents.presets;
    others = contents.otherFiles;
}

juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    const BankLinks links (presetBankRoot());
    j294::DirectoryReader reader (folder);
    j294::DirectoryReader::Entry entry;
    while (reader.next (entry))
    {
        if (! endsWithPresetExtension (entry.rawName) || (entry.kind != EntryKind::file && entry.kind != EntryKind::link))
            continue;
        const auto name = entry.name();
        if (! name.has_value() || name->startsWith ("._"))
            continue;
        const auto file = childInFolder (folder, *name);
        if (file == juce::File() || isTempName (file.getFileNameWithoutExtension()))
            continue;
        if (entry.kind == EntryKind::link && links.presetBehind (file) == juce::File())
            continue;
        files.add (file);
    }
    return files;
}

bool hasVisibleEntries (const juce::File& folder)
{
    j294::DirectoryReader reader (folder);
    j294::DirectoryReader::Entry entry;
    while (reader.next (entry))
        if (! entry.isHidden())
            return true;
    return false;
}

juce::Result createFolderInBank (const juce::File& folder)
{
    return createFolderBelow (presetBankRoot(), folder);
}

namespace
{
juce::Result createFolderBelow (const juce::File& root, const juce::File& folder)
{
    if (folder == root)
        return createRootFolder (root);

    // Each missing folder is made through its parent's descriptor, reached from the root without
    // entering a link, so a folder swapped for a link cannot place the new one outside the bank.
    const auto parentFolder = folder.getParentDirectory();
    std::optional<j294::FolderWithin> parent;
    parent.emplace (root, parentFolder);
    if (parent->status() == j294::FolderWithin::Status::throughLink)
        return juce::Result::fail (folderLinkMessage);
    if (! liesInFolder (folder, root))
        return juce::Result::fail ("That folder is not inside the preset bank.");
    if (parent->status() == j294::FolderWithin::Status::failed && parent->error() == ENOENT)
    {
        if (const auto made = createFolderBelow (root, parentFolder); made.failed())
            return made;
        parent.emplace (root, parentFolder);
    }
    if (! parent->isOpen())
        return juce::Result::fail (parent->status() == j294::FolderWithin::Status::throughLink
                                       ? folderLinkMessage
                                       : juce::String (std::strerror (parent->error())));

    const auto name = folder.getFileName().toStdString();
    if (::mkdirat (parent->descriptor(), name.c_str(), 0777) == 0)
        return juce::Result::ok();
    const auto error = errno;
    struct stat info {};
    if (error == EEXIST && ::fstatat (parent->descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode))
        return juce::Result::ok();
    return juce::Result::fail (juce::String (std::strerror (error)));
}
} // namespace

bool folderOnTheWayIsLink (const juce::File& folder)
{
    return j294::FolderWithin (presetBankRoot(), folder).status() == j294::FolderWithin::Status::throughLink;
}

j294::DurableWrite moveWithoutReplace (const juce::File& from, const juce::File& to)
{
    using Outcome = j294::DurableWrite::Outcome;
    j294::DurableWrite result;
    const auto fromPath = from.getFullPathName();
    const auto toPath = to.getFullPathName();
    if (fromPath == toPath)
    {
        result.outcome = Outcome::saved;
        return result;
    }

    struct stat info {};
    if (::lstat (toPath.toRawUTF8(), &info) == 0)
        return result;

    // Both folders are reached from the bank root without entering a link (the one of an end outside
    // the bank by its path), and the move works through those descriptors: a folder swapped for a
    // link cannot lead the entry out of the bank, or anything else into it.
    const auto root = presetBankRoot();
    const j294::FolderWithin fromFolder (root, from.getParentDirectory());
    const j294::FolderWithin toFolder (root, to.getParentDirectory());
    if (! fromFolder.admits (result) || ! toFolder.admits (result))
        return result;

    const auto fromFd = fromFolder.descriptor(), toFd = toFolder.descriptor();
    if (! presetbank_detail::renameWithoutReplaceAt (fromFd, from.getFileName().toStdString(), toFd, to.getFileName().toStdString()))
        return result;

    // Both folders' entries changed: synced, the move survives a power cut. The move itself is done
    // whatever the syncs report, and the caller must follow it, so they cannot undo it; a failed sync
    // only leaves it unconfirmed.
    result.outcome = Outcome::saved;
    j294::syncFolderAfter (result, toFd);
    if (from.getParentDirectory() != to.getParentDirectory())
        j294::syncFolderAfter (result, fromFd);
    return result;
}

bool isTempName (const juce::String& name)
{
    if (! name.startsWithChar ('.'))
        return false;

    const auto position = name.lastIndexOf ("_temp");
    if (position <= 1)
        return false;

    const auto rest = name.substring (position + 5);
    if (rest.isEmpty() || rest.length() > 8)
        return false;

    return rest.containsOnly ("0123456789abcdef");
}

juce::File childInFolder (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar ('/')
        || folder.getFullPathName().isEmpty())
        return {};

    const auto& base = folder.getFullPathName();
    // Built from the folder's absolute path, so JUCE never reads the name as "~user" or as absolute.
    return juce::File (base == "/" ? base + name : base + "/" + name);
}

juce::File rebaseBelow (const juce::File& item, const juce::File& oldFolder, const juce::File& newFolder)
{
    auto result = newFolder;
    for (const auto& name : juce::StringArray::fromTokens (item.getRelativePathFrom (oldFolder), "/", {}))
    {
        result = childInFolder (result, name);
        if (result == juce::File())
            return {};
    }
    return result;
}

namespace presetbank_detail
{
void forgetBankRoot()
{
    const std::lock_guard<std::mutex> hold (establishedRootLock);
    establishedRoot.reset();
}

juce::File establishBankRoot (const juce::File& root, const juce::Array<juce::File>& factoryFolders)
{
    struct stat info {};
    const bool existed = ::lstat (root.getFullPathName().toRawUTF8(), &info) == 0;

    if (! existed)
        createRootFolder (root);

    if (! existed && root.isDirectory())
        seedBank (root, factoryFolders);

    return root;
}

juce::Array<juce::File> factoryPresetFolders()
{
    juce::Array<juce::File> folders;
    for (const char* base : { "/usr/local/share", "/usr/share" })
        folders.add (juce::File (base).getChildFile ("Velloran").getChildFile (ProductNames::productName).getChildFile ("Presets"));
    return folders;
}

bool renameWithoutReplaceAt (int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    return ::renameat2 (fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0
           || ((errno == EINVAL || errno == ENOSYS) && linkThenUnlinkAt (fromFolder, from, toFolder, to));
}

bool linkThenUnlinkAt (int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    struct stat info {};
    if (::fstatat (fromFolder, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR (info.st_mode))
        return false;

    // link() refuses an existing target, so nothing can be replaced here.
    if (::linkat (fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0)
        return false;

    // Each name goes only while it still names the entry that was linked: another program may have
    // put something else at either meanwhile.
    const auto stillTheEntry = [&info] (int folder, const std::string& name)
    {
        struct stat now {};
        return ::fstatat (folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == info.st_dev
               && now.st_ino == info.st_ino;
    };
    if (! stillTheEntry (fromFolder, from) || ::unlinkat (fromFolder, from.c_str(), 0) != 0)
    {
        if (stillTheEntry (toFolder, to))
            ::unlinkat (toFolder, to.c_str(), 0);
        return false;
    }
    return true;
}

bool linkThenUnlink (const juce::File& from, const juce::File& to)
{
    return linkThenUnlinkAt (AT_FDCWD, from.getFullPathName().toStdString(), AT_FDCWD, to.getFullPathName().toStdString());
}
} // namespace presetbank_detail
