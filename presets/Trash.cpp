// The freedesktop home Trash: info record first, then a move that never replaces.
#include "presets/Trash.h"

#include "platform/DurableFiles.h"
#include "presets/PresetBank.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Each name in the Trash gets this many tries (the name, then ".2" up to ".1000"). */
constexpr int maxTrashNameTries = 1000;

/** The longest name most Linux file systems hold, in bytes. */
constexpr size_t maxNameBytes = 255;
const juce::String infoSuffix { ".trashinfo" };

/** The item's name in the Trash on the given try: its own name, with "." and the try's number from
    the second try on. A name too long to take the info record's suffix is cut at a character
    boundary until both fit; the record keeps the full original path, so restoring brings the whole
    name back, and a cut that meets another cut name moves on to the next number like any clash. */
juce::String trashEntryName (const juce::String& base, int attempt)
{
    const auto number = attempt == 1 ? juce::String() : "." + juce::String (attempt);
    const auto room = maxNameBytes - infoSuffix.getNumBytesAsUTF8() - number.getNumBytesAsUTF8();
    auto name = base;
    if (name.getNumBytesAsUTF8() > room)
    {
        const auto start = name.getCharPointer();
        auto end = start;
        for (auto next = start; ! next.isEmpty();)
        {
            ++next;
            if ((size_t) (next.getAddress() - start.getAddress()) > room)
                break;
            end = next;
        }
        name = juce::String (start, end);
    }
    return name + number;
}

bool makeFolder (const juce::File& folder)
{
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST;
}

bool existsOrIsLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool writeRecord (const juce::File& record, const std::string& content, bool& nameTaken)
{
    nameTaken = false;
    const auto path = record.getFullPathName().toStdString();
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        nameTaken = errno == EEXIST;
        return false;
    }

    // Synced before the item moves, so a power cut never leaves an item without its record.
    const auto written = ::write (fd, content.data(), content.size());
    const bool synced = j294::durable_detail::syncDescriptor (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (written != (ssize_t) content.size() || ! synced || ! closed)
    {
        ::unlink (path.c_str());
        return false;
    }
    return true;
}
} // namespace

juce::String percentEncodeTrashPath (const juce::String& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;
        const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
                          || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (keep)
        {
            encoded += (char) byte;
        }
        else
        {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return juce::String (encoded);
}

juce::String trashInfoContent (const juce::String& absolutePath, const juce::Time& deletionTime)
{
    return "[Trash Info]\nPath=" + percentEncodeTrashPath (absolutePath)
           + "\nDeletionDate=" + deletionTime.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
}

bool moveToTrash (const juce::File& item)
{
    // Nothing to move is no success: whoever asked would report a deletion that never happened.
    if (! existsOrIsLink (item))
        return false;

    const auto trash = userDataHome().getChildFile ("Trash");
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    if (! makeFolder (trash) || ! makeFolder (files) || ! makeFolder (info))
        return false;
    if (! files.isDirectory() || ! info.isDirectory())
        return false;

    const auto content = trashInfoContent (item.getFullPathName(), juce::Time::getCurrentTime()).toStdString();
    const auto base = item.getFileName();

    for (int attempt = 1; attempt <= maxTrashNameTries; ++attempt)
    {
        const auto name = trashEntryName (base, attempt);
        const auto record = childInFolder (info, name + infoSuffix);
        const auto destination = childInFolder (files, name);
        if (record == juce::File() || destination == juce::File())
            return false;

        bool nameTaken = false;
        if (! writeRecord (record, content, nameTaken))
        {
            if (nameTaken)
                continue;
            return false;
        }

        // A taken name is tried with the next number, even when it is the item itself (already in
        // the Trash), which moveWithoutReplace would count as moved.
        if (! existsOrIsLink (destination) && moveWithoutReplace (item, destination))
            return true;

        ::unlink (record.getFullPathName().toRawUTF8());
        if (! existsOrIsLink (destination))
            return false;
    }
    return false;
}
