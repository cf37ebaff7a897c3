// Synced writes and folder syncs.
#include "platform/DurableFiles.h"
#include "platform/DirectoryReader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace j294
{
namespace durable_detail
{
int (*syncDescriptor) (int) = ::fsync;
}

namespace
{
bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        bytes += written;
        size -= (size_t) written;
    }
    return true;
}

/** A folder opened for the writes in it; closed when it goes. As a path descriptor (O_PATH) it needs
    no right to list the folder: creating, renaming and removing entries through it asks only for the
    rights those calls ask for by path, so a folder the user may write and enter but not list (a drop
    folder, mode 0333) takes a replacing write as it takes any other. */
struct OpenFolder
{
    enum class For
    {
        entries,  // openat, renameat, unlinkat and fstat through it
        sync      // fsync, which needs a folder opened for reading
    };

    OpenFolder (int at, const char* path, For use)
        : fd (::openat (at, path, (use == For::entries ? O_PATH : O_RDONLY) | O_DIRECTORY | O_CLOEXEC))
    {
    }
    OpenFolder (const std::string& path, For use) : OpenFolder (AT_FDCWD, path.c_str(), use) {}
    ~OpenFolder()
    {
        if (fd >= 0)
            ::close (fd);
    }
    OpenFolder (const OpenFolder&) = delete;
    OpenFolder& operator= (const OpenFolder&) = delete;

    const int fd;
};

/** Removes a temporary entry of the write's own after a failure, keeping errno: it tells why. */
void discard (int folder, const char* name)
{
    const auto error = errno;
    ::unlinkat (folder, name, 0);
    errno = error;
}

/** Creates the file name in the folder (which must not hold it), writes and syncs the bytes and
    closes it; on any failure removes it again, errno kept. With a model, the new file takes the
    model's group (where the process may set it) and mode before a byte is written: it starts private,
    so it is never readable by more people than the file it replaces. */
bool writeNewFile (int folder, const char* name, const void* data, size_t size, const struct stat* model)
{
    const int fd = ::openat (folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, model != nullptr ? 0600 : 0644);
    if (fd < 0)
        return false;

    if (model != nullptr)
    {
        // The group first: a change of group clears the set-id bits, which the mode then puts back.
        // Where the process may not give the file the old group, the file keeps the process's own,
        // and the old group's rights would go to that one: the file gets none for its group then.
        const auto groupKept = ::fchown (fd, (uid_t) -1, model->st_gid) == 0;
        const auto mode = model->st_mode & (groupKept ? 07777 : 07707);
        [[maybe_unused]] const auto modeKept = ::fchmod (fd, mode) == 0;
    }

    const auto written = writeAll (fd, data, size) && durable_detail::syncDescriptor (fd) == 0;
    const auto closed = ::close (fd) == 0;
    if (written && closed)
        return true;
    discard (folder, name);
    return false;
}

enum class FolderSync
{
    synced,
    failed,  // the disk was asked and did not confirm
    notMade  // the folder could not be opened for its sync (the process may not read it)
};

/** Syncs a folder's entries, given a descriptor of it of either kind; a file system without syncs of
    folders counts as synced. A folder the process may not read cannot be synced: the sync is never
    asked for. */
FolderSync syncFolderEntries (int folder)
{
    const OpenFolder readable (folder, ".", OpenFolder::For::sync);
    if (readable.fd < 0)
        return FolderSync::notMade;
    if (durable_detail::syncDescriptor (readable.fd) == 0)
        return FolderSync::synced;
    // These answers mean the file system has no sync for folders: a database on it gets no more
    // guarantee than the rename itself, and neither can this write.
    return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP ? FolderSync::synced : FolderSync::failed;
}

/** The names that lead from root to folder by their paths; none when folder is not root or below it. */
std::optional<std::vector<std::string>> namesBelow (const std::string& rootPath, const std::string& path)
{
    if (rootPath.empty() || path.empty())
        return std::nullopt;
    if (path == rootPath)
        return std::vector<std::string> {};

    const auto prefix = rootPath == "/" ? rootPath : rootPath + "/";
    if (path.size() <= prefix.size() || path.compare (0, prefix.size(), prefix) != 0)
        return std::nullopt;

    std::vector<std::string> names;
    for (auto start = prefix.size(); start <= path.size();)
    {
        auto end = path.find ('/', start);
        if (end == std::string::npos)
            end = path.size();
        names.push_back (path.substr (start, end - start));
        start = end + 1;
    }
    return names;
}

/** resolvedPathIn, with what the path leads to as info: both from one lookup. */
std::optional<std::string> resolvedIn (int folder, const std::string& relative, struct stat& info)
{
    const int fd = ::openat (folder, relative.empty() ? "." : relative.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The path the kernel holds for what it opened. An entry removed meanwhile has none (it reads as
    // the old path with " (deleted)" after it), and has no links left.
    std::string path (PATH_MAX, '\0');
    const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path.data(), path.size());
    const auto removed = ::fstat (fd, &info) != 0 || info.st_nlink == 0;
    const auto error = errno;
    ::close (fd);
    errno = error;
    if (length <= 0 || static_cast<size_t> (length) >= path.size() || removed || path.front() != '/')
        return std::nullopt;
    path.resize (static_cast<size_t> (length));
    return path;
}

/** Where a replacing write puts its bytes: the entry it was given, or the file a link there finally
    leads to. */
struct Destination
{
    /** True when the entry is a link: path is then the real path of the file it leads to. */
    bool throughLink = false;
    std::string path;
    /** The file that is replaced (its mode and group are taken over), when one stands there. */
    bool replacesFile = false;
    struct stat old {};
    /** False when the write must not go ahead: refusal says why, or else errno does. */
    bool usable = true;
    juce::String refusal;
};

/** What stands at the entry name of the open folder, looked at through the folder itself. A link
    there is followed by the kernel from that folder, and the file it leads to is told by the path the
    kernel holds for it: a folder swapped for a link and back around a lookup by path could otherwise
    show another entry than the one written. */
Destination destinationIn (int folder, const std::string& name)
{
    Destination destination;
    struct stat info {};
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return destination;  // nothing there yet; a name that cannot be looked at fails the write

    if (S_ISLNK (info.st_mode))
    {
        // Renaming over the link would turn it into a file of its own and leave the file it shares
        // unchanged: the write goes to where the link leads, in that file's own folder.
        const auto resolved = resolvedIn (folder, name, info);
        if (! resolved.has_value())
        {
            destination.usable = false;
            if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
                destination.refusal = "it is a link that leads nowhere";
            return destination;
        }
        if (! S_ISREG (info.st_mode))
        {
            destination.usable = false;
            destination.refusal = "it is a link to something that is not a file";
            errno = EINVAL;
            return destination;
        }
        destination.path = *resolved;
        destination.throughLink = true;
    }

    if (S_ISREG (info.st_mode))
    {
        destination.replacesFile = true;
        destination.old = info;
    }
    return destination;
}
} // namespace

const char* const folderLinkReason = "a folder on the way is now a link";

FolderWithin::FolderWithin (const juce::File& rootToUse, const juce::File& folderToOpen)
    : FolderWithin (rootToUse.getFullPathName().toStdString(), folderToOpen.getFullPathName().toStdString())
{
}

FolderWithin::FolderWithin (const std::string& rootToUse, const std::string& folderToOpen)
    : root (rootToUse), folder (folderToOpen)
{
    fd = walk (state, failure);
}

FolderWithin::~FolderWithin()
{
    if (fd >= 0)
        ::close (fd);
}

int FolderWithin::walk (Status& status, int& error) const
{
    status = Status::failed;
    const auto names = namesBelow (root, folder);
    if (! names.has_value())
    {
        const int opened = directory_detail::openFolder (AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        status = opened >= 0 ? Status::open : Status::failed;
        error = opened >= 0 ? 0 : errno;
        return opened;
    }

    int current = directory_detail::openFolder (AT_FDCWD, root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
    {
        error = errno;
        return -1;
    }
    for (const auto& name : *names)
    {
        // A path that climbs out again is no path below root.
        if (name.empty() || name == "." || name == "..")
        {
            ::close (current);
            error = errno = EINVAL;
            return -1;
        }
        // O_NOFOLLOW with O_DIRECTORY: a link is never entered, whatever it leads to.
        const int next = directory_detail::openFolder (current, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
        {
            const auto cause = errno;
            struct stat info {};
            const auto isLink = ::fstatat (current, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode);
            ::close (current);
            status = isLink ? Status::throughLink : Status::failed;
            error = errno = isLink ? ELOOP : cause;
            return -1;
        }
        ::close (current);
        current = next;
    }
    status = Status::open;
    error = 0;
    return current;
}

FolderWithin::Status FolderWithin::reachedAgain() const
{
    if (state != Status::open)
        return state;

    Status again = Status::failed;
    int error = 0;
    const int fresh = walk (again, error);
    if (fresh < 0)
        return again;
    struct stat held {}, found {};
    const auto same = ::fstat (fd, &held) == 0 && ::fstat (fresh, &found) == 0
                      && held.st_dev == found.st_dev && held.st_ino == found.st_ino;
    ::close (fresh);
    if (! same)
        errno = ESTALE;
    return same ? Status::open : Status::failed;
}

bool FolderWithin::admits (DurableWrite& result) const
{
    if (state != Status::open)
        errno = failure;
    return admitted (state, result);
}

bool FolderWithin::admitsAgain (DurableWrite& result) const
{
    return admitted (reachedAgain(), result);
}

bool FolderWithin::admitted (Status status, DurableWrite& result)
{
    if (status == Status::throughLink)
    {
        result.reason = folderLinkReason;
        result.throughFolderLink = true;
    }
    return status == Status::open;
}

void syncFolderAfter (DurableWrite& result, int folder)
{
    switch (syncFolderEntries (folder))
    {
        case FolderSync::synced: return;
        case FolderSync::failed: result.outcome = DurableWrite::Outcome::savedUnconfirmed; return;
        case FolderSync::notMade:
            result.outcome = DurableWrite::Outcome::savedUnconfirmed;
            result.syncNotMade = true;
            return;
    }
}

std::string temporaryEntryName()
{
    // 14 bytes whatever the name it stands in for.
    char name[32];
    std::snprintf (name, sizeof (name), ".j294-%08x", (unsigned int) juce::Random().nextInt());
    return name;
}

std::string temporaryPathIn (const std::string& folder)
{
    return (folder == "/" ? folder : folder + "/") + temporaryEntryName();
}

bool syncFolderThrough (int folder)
{
    return syncFolderEntries (folder) == FolderSync::synced;
}

bool syncFolderAt (const std::string& folder)
{
    const OpenFolder open (folder, OpenFolder::For::entries);
    if (open.fd < 0)
        return false;
    return syncFolderEntries (open.fd) == FolderSync::synced;
}

std::optional<std::string> resolvedPathIn (int folder, const std::string& relative)
{
    struct stat info {};
    return resolvedIn (folder, relative, info);
}

std::optional<std::string> resolvedPath (const std::string& path)
{
    return path.empty() ? std::nullopt : resolvedPathIn (AT_FDCWD, path);
}

bool writeNewFileDurably (const juce::File& temporary, const void* data, size_t size)
{
    return writeNewFile (AT_FDCWD, temporary.getFullPathName().toRawUTF8(), data, size, nullptr);
}

namespace
{
std::string folderPart (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string namePart (const std::string& path)
{
    return path.substr (path.find_last_of ('/') + 1);
}

/** Writes the bytes under a fresh hidden name in the folder; false with errno on failure. */
bool writeTemporary (int folder, std::string& temporary, const void* data, size_t size, const struct stat* model)
{
    for (int attempt = 0;; ++attempt)
    {
        temporary = temporaryEntryName();
        if (writeNewFile (folder, temporary.c_str(), data, size, model))
            return true;
        // Another writer drew the same digits: draw again. Anything else is the write's failure.
        if (errno != EEXIST || attempt == 8)
            return false;
    }
}

/** Writes the bytes under a temporary name in the open folder and renames them over name there. With
    walkAgain, the new name is given only while the walk still reaches the folder after the bytes
    waited on the disk (else the temporary file goes again). */
DurableWrite replaceIn (const FolderWithin& folder, bool walkAgain, const std::string& name, const void* data, size_t size,
                        const struct stat* model)
{
    DurableWrite result;
    std::string temporary;
    if (! writeTemporary (folder.descriptor(), temporary, data, size, model))
        return result;

    if ((walkAgain && ! folder.admitsAgain (result))
        || ::renameat (folder.descriptor(), temporary.c_str(), folder.descriptor(), name.c_str()) != 0)
    {
        discard (folder.descriptor(), temporary.c_str());
        return result;
    }

    result.outcome = DurableWrite::Outcome::saved;
    syncFolderAfter (result, folder.descriptor());
    return result;
}
} // namespace

DurableWrite replaceFileDurably (const juce::File& target, const void* data, size_t size, const juce::File& linksStayIn)
{
    // The entry is looked at through its folder as the walk reaches it, and a link there is resolved
    // once: everything after works on the folder that resolution found, through its descriptor, so a
    // link changed meanwhile cannot send the bytes anywhere else.
    DurableWrite result;
    const auto walks = linksStayIn != juce::File();
    const FolderWithin linkFolder (linksStayIn, target.getParentDirectory());
    if (! linkFolder.admits (result))
        return result;

    const auto destination = destinationIn (linkFolder.descriptor(), target.getFileName().toStdString());
    if (! destination.usable)
    {
        result.reason = destination.refusal;
        return result;
    }
    const auto* model = destination.replacesFile ? &destination.old : nullptr;
    if (! destination.throughLink)
        return replaceIn (linkFolder, walks, target.getFileName().toStdString(), data, size, model);

    // Paths as bytes from here: what a link resolves to need not be UTF-8.
    std::string walkRoot;
    if (walks)
    {
        // The file the link leads to lies by its real path, which must lie below the real path of
        // the folder it has to stay in; its folder is then reached from there by the same walk, so a
        // folder on the way swapped since the link was resolved is met as a link.
        const auto realRoot = resolvedPath (linksStayIn.getFullPathName().toStdString());
        if (! realRoot.has_value())
            return result;
        walkRoot = *realRoot;
        const auto prefix = walkRoot == "/" ? walkRoot : walkRoot + "/";
        if (destination.path.compare (0, prefix.size(), prefix) != 0)
        {
            result.reason = "it is a link that leads out of its folder";
            errno = EACCES;
            return result;
        }
    }

    const FolderWithin folder (walkRoot, folderPart (destination.path));
    if (! folder.admits (result))
        return result;
    return replaceIn (folder, walks, namePart (destination.path), data, size, model);
}

DurableWrite createFileDurably (const juce::File& target, const void* data, size_t size, const juce::File& within)
{
    DurableWrite result;
    const auto name = target.getFileName().toStdString();
    const FolderWithin folder (within, target.getParentDirectory());
    if (! folder.admits (result))
        return result;

    std::string temporary;
    if (! writeTemporary (folder.descriptor(), temporary, data, size, nullptr))
        return result;

    // The new name is taken only while nothing stands there, and only in a folder the walk still
    // reaches after the bytes waited on the disk; where the file system has no such rename, a hard
    // link gives the same promise.
    const auto fd = folder.descriptor();
    if (within != juce::File() && ! folder.admitsAgain (result))
    {
        discard (fd, temporary.c_str());
        return result;
    }
    auto named = ::renameat2 (fd, temporary.c_str(), fd, name.c_str(), RENAME_NOREPLACE) == 0;
    if (! named)
    {
        if (errno == EINVAL || errno == ENOSYS)
            named = ::linkat (fd, temporary.c_str(), fd, name.c_str(), 0) == 0;
        discard (fd, temporary.c_str());
        if (! named)
            return result;
    }

    result.outcome = DurableWrite::Outcome::saved;
    syncFolderAfter (result, fd);
    return result;
}

juce::File temporarySiblingOf (const juce::File& target)
{
    const auto folder = target.getParentDirectory().getFullPathName().toStdString();
    for (;;)
    {
        const juce::File candidate (juce::String::fromUTF8 (temporaryPathIn (folder).c_str()));
        struct stat info {};
        if (::lstat (candidate.getFullPathName().toRawUTF8(), &info) != 0)
            return candidate;
    }
}

bool syncFolder (const juce::File& folder)
{
    return syncFolderAt (folder.getFullPathName().toStdString());
}
}
