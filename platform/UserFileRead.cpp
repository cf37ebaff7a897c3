// Bounded, non-blocking reads of files in the user's folders.
#include "platform/UserFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace j294
{
namespace
{
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int descriptor) noexcept : fd (descriptor) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    int get() const noexcept { return fd; }

private:
    const int fd;
};

FileBytes withStatus (FileReadStatus status)
{
    FileBytes result;
    result.status = status;
    return result;
}
} // namespace

FileBytes readUserFile (const juce::File& file, juce::int64 maxBytes, Links links)
{
    if (file == juce::File() || maxBytes < 0)
        return withStatus (FileReadStatus::missing);

    const auto* path = file.getFullPathName().toRawUTF8();

    // Refused before opening: opening some devices has effects of its own. The descriptor is
    // checked again below, because the path can change between the two.
    struct stat info {};
    const int statResult = links == Links::follow ? ::stat (path, &info) : ::lstat (path, &info);
    if (statResult != 0)
        return withStatus (errno == ENOENT || errno == ENOTDIR ? FileReadStatus::missing : FileReadStatus::unreadable);
    if (! S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return withStatus (FileReadStatus::unreadable);

    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;

    int descriptor = -1;
    do
        descriptor = ::open (path, flags);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return withStatus (errno == ENOENT ? FileReadStatus::missing : FileReadStatus::unreadable);
    const ScopedDescriptor fd (descriptor);

    if (::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return withStatus (FileReadStatus::unreadable);

    // One byte beyond the limit tells a file that grew past it from one that ends at it.
    const auto capacity = (size_t) maxBytes + 1;
    FileBytes result;
    result.data.setSize (juce::jmin (capacity, (size_t) info.st_size + 1));

    size_t filled = 0;
    for (;;)
    {
        if (filled == result.data.getSize())
        {
            if (filled == capacity)
                return withStatus (FileReadStatus::unreadable);
            result.data.setSize (juce::jmin (capacity, filled * 2 + 4096), false);
        }

        const auto count = ::read (fd.get(), static_cast<char*> (result.data.getData()) + filled,
                                   result.data.getSize() - filled);
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return withStatus (FileReadStatus::unreadable);
        }
        if (count == 0)
            break;
        filled += (size_t) count;
    }

    result.data.setSize (filled);
    result.status = FileReadStatus::ok;
    return result;
}

bool somethingAt (const juce::File& file)
{
    if (file == juce::File())
        return false;
    struct stat info {};
    // Anything but "no such entry" counts as taken: a folder we may not search hides what is there.
    // A file where a folder of the path belongs leaves no room for anything at the path itself.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}
}
