// Writes and moves that survive a power cut: data synced before it replaces anything, and the folder
// synced after a name changed in it. After a failure errno tells why (the cleanup keeps it).
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace j294
{
/** What a replacing write achieved. */
struct DurableWrite
{
    enum class Outcome
    {
        failed,           // nothing at the path changed
        saved,            // the new bytes stand at the path, and the disk confirmed the rename
        savedUnconfirmed  // the new bytes stand at the path, but the folder's sync failed
    };

    Outcome outcome = Outcome::failed;
    /** For a write refused before anything was written because of what stands at the path (a link
        that leads nowhere or to no file): plain words for a message. Empty otherwise; errno then
        tells why a write failed. */
    juce::String reason;
    /** Refused because a folder on the way from the folder it had to stay in is a link now (reason
        says so too). */
    bool throughFolderLink = false;
    /** Unconfirmed because the folder could not be opened for its sync (the process may not read
        it): the disk was never asked. */
    bool syncNotMade = false;

    /** True when the new bytes stand at the path: the caller follows the new file from here on. */
    explicit operator bool() const noexcept { return outcome != Outcome::failed; }

    /** False when the new file is in place but the disk did not confirm that its name will survive a
        power cut. */
    bool confirmed() const noexcept { return outcome == Outcome::saved; }
};

/** A folder opened below root one name at a time, following no link on the way: a folder that has
    become a link (wherever it leads) is not entered, so what is done through the descriptor stays
    where the folder's path says. root itself may be a link. A folder that is not root or below it by
    its path is opened as its path leads. The descriptor is a path descriptor (O_PATH), which needs
    only the right to enter each folder on the way. Without a root, the folder is opened as its path
    leads. */
class FolderWithin
{
public:
    enum class Status
    {
        open,
        throughLink,  // a folder on the way (or the folder itself) is a link
        failed        // error() tells why
    };

    FolderWithin (const juce::File& root, const juce::File& folder);
    /** The same for paths given as bytes, which need not be UTF-8 (a folder below a moved one). */
    FolderWithin (const std::string& root, const std::string& folder);
    ~FolderWithin();
    FolderWithin (const FolderWithin&) = delete;
    FolderWithin& operator= (const FolderWithin&) = delete;

    int descriptor() const noexcept { return fd; }
    Status status() const noexcept { return state; }
    bool isOpen() const noexcept { return state == Status::open; }
    /** errno of the step that failed (ELOOP for a link); 0 when open. */
    int error() const noexcept { return failure; }
    /** True when open; else false, and a write's result says why: throughFolderLink and its reason
        for a link, errno otherwise. */
    bool admits (DurableWrite& result) const;

    /** Walks from the root to the folder again, as the constructor did: open when that walk still
        reaches the very folder held (by device and inode), throughLink when it meets a link now, and
        failed when the folder is gone or another stands there (errno ESTALE). Another program may
        swap a folder while an operation waits on the disk: each change after such a wait asks here
        first, so it lands only in a folder that is still where the bank's walk leads. */
    Status reachedAgain() const;

    /** reachedAgain as admits tells it: true when still reached; else false with result's reason. */
    bool admitsAgain (DurableWrite& result) const;

private:
    int walk (Status& status, int& error) const;
    /** True when open; for a link, result gets its reason (errno tells the rest). */
    static bool admitted (Status status, DurableWrite& result);

    const std::string root, folder;
    int fd = -1;
    Status state = Status::failed;
    int failure = 0;
};

/** The real path of what relative leads to from the open folder (a descriptor of either kind; ""
    for the folder itself), every link on the way followed by the kernel in one lookup from that very
    folder, wherever it lies now; nothing when it leads nowhere. realpath(3) instead reads each link's
    text and goes on by names, so a folder swapped for a link on the way would send it elsewhere. */
std::optional<std::string> resolvedPathIn (int folder, const std::string& relative);

/** resolvedPathIn for a path: absolute, or relative to the working folder. Through a descriptor's own
    entry (/proc/self/fd/N/name) it looks up name in the very folder that descriptor holds. */
std::optional<std::string> resolvedPath (const std::string& path);

/** Plain words for a refusal by FolderWithin's throughLink, for a message. */
extern const char* const folderLinkReason;

/** Writes the bytes into a new file at temporary (which must not exist yet), syncs them to the disk
    and closes it. The file gets the usual mode for new files (0644 under the umask). False on any
    failure (short write, failed sync or close), with the file removed. */
bool writeNewFileDurably (const juce::File& temporary, const void* data, size_t size);

/** Replaces the file at target with the bytes. When target is a symbolic link, the file it finally
    leads to is replaced and the link stays; a link that leads nowhere, or to something that is not a
    regular file, is refused with a reason and nothing is written. With linksStayIn set, a link must
    also lead to a file inside that folder (where it really lies), else the write is refused with a
    reason; when that cannot be told (the folder's real path cannot be resolved), the write fails
    with errno and no reason. With linksStayIn set, the folder the write goes to is opened as
    FolderWithin opens it: target's own folder from linksStayIn, and for a link also the folder of the
    file it leads to, from linksStayIn's real path. A folder on the way that is a link now refuses the
    write (throughFolderLink), and so does one swapped while the bytes were synced, before they take
    the name (the temporary file goes again). The link is resolved once, and the write then works
    through a descriptor of the folder that resolution found: a link changed meanwhile cannot turn the
    write to another file. That descriptor needs no right to list the folder, so a folder the user may write and enter
    but not list takes the write; its sync then cannot be made, and the write is unconfirmed. The
    bytes are written and synced under a temporary name beside the file that is replaced, with that
    file's mode and group (where the process may not set the group, without the group's rights),
    renamed over it, and the folder is synced so that the rename itself survives. A failure before
    the rename (a failed sync of the data among them) leaves the old file exactly as it was. */
DurableWrite replaceFileDurably (const juce::File& target, const void* data, size_t size,
                                 const juce::File& linksStayIn = {});

/** Writes the bytes into a new file at target, never over anything: they are written and synced
    under a hidden temporary name beside it, which then takes target's name only while nothing stands
    there (failed with errno EEXIST otherwise), and the folder is synced. With within set, the folder
    is opened as FolderWithin opens it, and a folder on the way that is a link now refuses the write
    (throughFolderLink), also when it became one while the bytes were synced (the temporary file goes
    again). */
DurableWrite createFileDurably (const juce::File& target, const void* data, size_t size, const juce::File& within = {});

/** A fresh hidden name for an entry that is made before it takes its real name (".j294-" and eight
    hexadecimal digits): it fits whatever that name is, and no listing shows it. */
std::string temporaryEntryName();

/** A fresh hidden name beside target for a file that is written before it takes target's place: a
    short fixed prefix and random digits, so it fits whatever target's name is, and no listing shows it
    (it has no extension of any kind the plug-in lists). Nothing exists at the name when it is made. */
juce::File temporarySiblingOf (const juce::File& target);

/** temporarySiblingOf for a folder given as a path of bytes (which need not be UTF-8): the path of a
    fresh hidden name in it. */
std::string temporaryPathIn (const std::string& folder);

/** Syncs a folder's entries to the disk, so that a file created, renamed or moved in it survives a
    power cut. A file system that offers no sync of folders (it answers EINVAL, ENOTSUP or
    EOPNOTSUPP, as shared folders of virtual machines do) gives no more guarantee than that: the sync
    counts as done. */
bool syncFolder (const juce::File& folder);

/** syncFolder through a descriptor of the folder, of either kind (FolderWithin's among them). */
bool syncFolderThrough (int folder);

/** syncFolder for a folder given as a path of bytes. */
bool syncFolderAt (const std::string& folder);

/** Syncs a folder's entries through a descriptor of it of either kind after result's change in it
    (result's outcome is then saved or savedUnconfirmed): a sync the disk did not confirm makes result
    unconfirmed, and one that could not be asked for at all (the process may not read the folder)
    notes syncNotMade too. A file system without syncs of folders counts as synced. */
void syncFolderAfter (DurableWrite& result, int folder);

namespace durable_detail
{
/** The sync of an open file or folder (fsync); tests put a failing one here. */
extern int (*syncDescriptor) (int descriptor);
}
}
