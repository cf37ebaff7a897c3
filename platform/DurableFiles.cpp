// Synced writes and folder syncs.
#include "platform/DurableFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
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

/** Creates the file at path (which must not exist), writes and syncs the bytes and closes it; on any
    failure removes it again, errno kept. With a model, the new file takes the model's group (where the
    process may set it) and mode before a byte is written: it starts private, so it is never readable
    by more people than the file it replaces. */
bool writeNewFile (const std::string& path, const void* data, size_t size, const struct stat* model)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, model != nullptr ? 0600 : 0644);
    if (fd < 0)
        return false;

    if (model != nullptr)
    {
        // The group first: a change of group clears the set-id bits, which the mode then puts back.
        // A group the process is not in stays its own; the mode is the old file's either way.
        [[maybe_unused]] const auto groupKept = ::fchown (fd, (uid_t) -1, model->st_gid) == 0;
        [[maybe_unused]] const auto modeKept = ::fchmod (fd, model->st_mode & 07777) == 0;
    }

    const auto written = writeAll (fd, data, size) && durable_detail::syncDescriptor (fd) == 0;
    const auto closed = ::close (fd) == 0;
    if (written && closed)
        return true;
    const auto error = errno;
    ::unlink (path.c_str());
    errno = error;
    return false;
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

/** Where a replacing write puts its bytes: the path it was given, or the file a link there finally
    leads to. */
struct Destination
{
    std::string path;
    /** The file that is replaced (its mode and group are taken over), when one stands there. */
    bool replacesFile = false;
    struct stat old {};
    /** False when the write must not go ahead: refusal says why, or else errno does. */
    bool usable = true;
    juce::String refusal;
};

Destination destinationOf (const juce::File& target)
{
    Destination destination;
    destination.path = target.getFullPathName().toStdString();

    struct stat info {};
    if (::lstat (destination.path.c_str(), &info) != 0)
        return destination;  // nothing there yet; a path that cannot be looked at fails the write below

    if (S_ISLNK (info.st_mode))
    {
        // Renaming over the link would turn it into a file of its own and leave the file it shares
        // unchanged: the write goes to where the link leads, in that file's own folder.
        const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (destination.path.c_str(), nullptr), &std::free);
        if (resolved == nullptr || ::stat (resolved.get(), &info) != 0)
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
        destination.path = resolved.get();
    }

    if (S_ISREG (info.st_mode))
    {
        destination.replacesFile = true;
        destination.old = info;
    }
    return destination;
}
} // namespace

std::string temporaryPathIn (const std::string& folder)
{
    // ".j294-" and eight hexadecimal digits: 14 bytes whatever the name it stands in for.
    char name[32];
    std::snprintf (name, sizeof (name), ".j294-%08x", (unsigned int) juce::Random().nextInt());
    return (folder == "/" ? folder : folder + "/") + name;
}

bool syncFolderAt (const std::string& folder)
{
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto synced = durable_detail::syncDescriptor (fd) == 0;
    const auto error = errno;
    ::close (fd);
    if (synced)
        return true;
    // These answers mean the file system has no sync for folders: a database on it gets no more
    // guarantee than the rename itself, and neither can this write.
    if (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP)
        return true;
    errno = error;
    return false;
}

bool writeNewFileDurably (const juce::File& temporary, const void* data, size_t size)
{
    return writeNewFile (temporary.getFullPathName().toStdString(), data, size, nullptr);
}

DurableWrite replaceFileDurably (const juce::File& target, const void* data, size_t size)
{
    DurableWrite result;
    const auto destination = destinationOf (target);
    if (! destination.usable)
    {
        result.reason = destination.refusal;
        return result;
    }

    const auto folder = folderOf (destination.path);
    const auto* model = destination.replacesFile ? &destination.old : nullptr;
    std::string temporary;
    for (int attempt = 0;; ++attempt)
    {
        temporary = temporaryPathIn (folder);
        if (writeNewFile (temporary, data, size, model))
            break;
        // Another writer drew the same digits: draw again. Anything else is the write's failure.
        if (errno != EEXIST || attempt == 8)
            return result;
    }

    if (::rename (temporary.c_str(), destination.path.c_str()) != 0)
    {
        const auto error = errno;
        ::unlink (temporary.c_str());
        errno = error;
        return result;
    }

    result.outcome = syncFolderAt (folder) ? DurableWrite::Outcome::saved : DurableWrite::Outcome::savedUnconfirmed;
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
