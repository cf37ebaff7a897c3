// Synced writes and folder syncs.
#include "platform/DurableFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
} // namespace

bool writeNewFileDurably (const juce::File& temporary, const void* data, size_t size)
{
    const auto path = temporary.getFullPathName().toStdString();
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    const auto written = writeAll (fd, data, size) && durable_detail::syncDescriptor (fd) == 0;
    const auto closed = ::close (fd) == 0;
    if (written && closed)
        return true;
    const auto error = errno;
    ::unlink (path.c_str());
    errno = error;
    return false;
}

bool replaceFileDurably (const juce::File& target, const juce::File& temporary, const void* data, size_t size)
{
    if (! writeNewFileDurably (temporary, data, size))
        return false;
    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto error = errno;
        ::unlink (temporary.getFullPathName().toRawUTF8());
        errno = error;
        return false;
    }
    return syncFolder (target.getParentDirectory());
}

bool replaceFileDurably (const juce::File& target, const void* data, size_t size)
{
    constexpr int sevenHexDigits = 0x10000000;
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + "_temp"
                                                  + juce::String::toHexString (juce::Random().nextInt (sevenHexDigits)));
    return replaceFileDurably (target, temporary, data, size);
}

bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto synced = durable_detail::syncDescriptor (fd) == 0;
    ::close (fd);
    return synced;
}
}
