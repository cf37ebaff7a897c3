// The MIDI controller map: learning on the audio thread, queries and removals, and the mapping files.
#include "midi/MidiCcMap.h"
#include "platform/DurableFiles.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "platform/UserFolders.h"
#include "presets/PresetFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String midiVendorFolder { "Velloran MIDI" };
const juce::String mapTag { "map" };
const juce::String ccAttribute { "cc" };
const juce::String paramAttribute { "param" };
const juce::String damagedFileReason { "the file is damaged or not a mapping file" };

/** A controller number as a mapping file may hold it: a whole decimal number from 0 to 127, blanks
    around it allowed. Anything else gives -1, so that text such as "abc" (which getIntValue reads
    as 0) cannot bind Bank Select. */
int parseControllerNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
        return MidiCcMap::unmapped;

    int number = 0;
    for (auto c : trimmed)
    {
        number = number * 10 + static_cast<int> (c - '0');
        if (number >= MidiCcMap::numControllers)
            return MidiCcMap::unmapped;
    }
    return number;
}

/** Why a file could not be written or removed, from the system's error number, worded for the
    help line. */
juce::String writeFailureReason (int error)
{
    switch (error)
    {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "no permission to write in that folder";
        case 0: return "the system gave no reason";
        default: return juce::String (std::strerror (error)).toLowerCase();
    }
}

bool isDirectoryNotLink (const char* path)
{
    struct stat info {};
    return ::lstat (path, &info) == 0 && S_ISDIR (info.st_mode);
}
} // namespace

//==============================================================================
void migrateMidiMapFolder (const juce::String& relativePart, const juce::File& newFolder)
{
    const auto oldFolder = j294::userHomeFolder().getChildFile (relativePart);
    const auto oldParent = oldFolder.getParentDirectory();

    // Open the old parent without following a link, so that neither it nor the old folder inside it
    // can lead the move somewhere else, even if the folders change while we look at them.
    const int parentFd = ::open (oldParent.getFullPathName().toRawUTF8(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parentFd < 0)
        return;

    const auto oldName = oldFolder.getFileName();
    const auto newPath = newFolder.getFullPathName();

    struct stat info {};
    const bool oldIsFolder = ::fstatat (parentFd, oldName.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0
                          && S_ISDIR (info.st_mode);
    // lstat, so that even a dangling link at the new place counts as something that exists there.
    const bool newIsTaken = ::lstat (newPath.toRawUTF8(), &info) == 0 || errno != ENOENT;

    bool moved = false;
    if (oldIsFolder && ! newIsTaken && newFolder.getParentDirectory().createDirectory().wasOk())
        moved = ::renameat2 (parentFd, oldName.toRawUTF8(), AT_FDCWD, newPath.toRawUTF8(), RENAME_NOREPLACE) == 0;

    ::close (parentFd);

    // rmdir removes only an empty folder and never follows a link, so anything left stays.
    if (moved && isDirectoryNotLink (oldParent.getFullPathName().toRawUTF8()))
        ::rmdir (oldParent.getFullPathName().toRawUTF8());
}

namespace
{
// The earlier layout's folder is looked for once per process (per home, for one that changes it).
std::mutex migrationLock;
bool migrated = false;
} // namespace

juce::File midiMapFolder()
{
    const auto relativePart = midiVendorFolder + "/" + ProductNames::productName;
    const auto folder = j294::userConfigFolder().getChildFile (relativePart);

    const std::lock_guard<std::mutex> hold (migrationLock);
    if (! migrated)
    {
        migrateMidiMapFolder (relativePart, folder);
        migrated = true;
    }
    return folder;
}

namespace midimap_detail
{
void forgetMigration()
{
    const std::lock_guard<std::mutex> hold (migrationLock);
    migrated = false;
}
}

juce::File currentMapFile()
{
    return midiMapFolder().getChildFile ("Current" + MidiCcMap::fileExtension);
}

juce::File defaultMapFile()
{
    return midiMapFolder().getChildFile ("Default" + MidiCcMap::fileExtension);
}

juce::Result removeDefaultMapFile()
{
    const auto path = defaultMapFile().getFullPathName();
    if (::unlink (path.toRawUTF8()) == 0)
        return juce::Result::ok();
    const auto error = errno;
    return error == ENOENT ? juce::Result::ok() : juce::Result::fail (writeFailureReason (error));
}

//==============================================================================
MidiCcMap::MidiCcMap (juce::AudioProcessorValueTreeState* parameterTree)
    : apvts (parameterTree)
{
    for (auto& entry : entries)
        entry.store (unmapped);
}

bool MidiCcMap::isValidPosition (int position) const noexcept
{
    return position >= 0 && position < static_cast<int> (mappableParameters.size());
}

void MidiCcMap::initialise()
{
    mappableParameters.clear();
    mappableIds.clear();

    if (apvts != nullptr)
    {
        for (auto* parameter : apvts->processor.getParameters())
        {
            const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            if (withId == nullptr)
                continue;

            auto* treeParameter = apvts->getParameter (withId->paramID);
            if (treeParameter == nullptr || ! treeParameter->isAutomatable()
                || withId->paramID == ParameterIds::infoDumpId)
                continue;

            mappableParameters.push_back (treeParameter);
            mappableIds.push_back (withId->paramID);
        }
    }

    // A Current file that is missing, not XML or of a foreign kind falls back to the Default file.
    if (! loadFromFile (currentMapFile()))
        loadFromFile (defaultMapFile());

    // Bindings just read from a file need no writing back.
    dirty.store (false);
}

//==============================================================================
void MidiCcMap::handleControllerMessage (int cc, int value) noexcept
{
    if (static_cast<unsigned> (cc) >= static_cast<unsigned> (numControllers))
        return;

    const auto armed = armedIndex.exchange (unmapped);
    if (armed >= 0)
    {
        // Compare-and-exchange, so an entry the message thread has just given to another parameter
        // is left alone.
        for (auto& entry : entries)
        {
            auto expected = armed;
            entry.compare_exchange_strong (expected, unmapped);
        }
        entries[static_cast<size_t> (cc)].exchange (armed);
        dirty.exchange (true);
    }

    const auto position = entries[static_cast<size_t> (cc)].load();
    if (isValidPosition (position))
        mappableParameters[static_cast<size_t> (position)]->setValueNotifyingHost (static_cast<float> (value) / 127.0f);
}

void MidiCcMap::handleControlChanges (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        if (metadata.numBytes == 3 && (bytes[0] & 0xf0) == 0xb0)
            handleControllerMessage (bytes[1], bytes[2]);
    }
}

//==============================================================================
bool MidiCcMap::armLearn (const juce::String& parameterId)
{
    const auto position = indexOfParameter (parameterId);
    if (position < 0)
        return false;
    armedIndex.exchange (position);
    return true;
}

bool MidiCcMap::isArmed (const juce::String& parameterId) const
{
    const auto armed = armedIndex.load();
    return isValidPosition (armed) && mappableIds[static_cast<size_t> (armed)] == parameterId;
}

int MidiCcMap::indexOfParameter (const juce::String& parameterId) const
{
    for (size_t i = 0; i < mappableIds.size(); ++i)
        if (mappableIds[i] == parameterId)
            return static_cast<int> (i);
    return unmapped;
}

int MidiCcMap::ccForParameter (const juce::String& parameterId) const
{
    const auto position = indexOfParameter (parameterId);
    if (position < 0)
        return unmapped;

    for (int cc = 0; cc < numControllers; ++cc)
        if (entries[static_cast<size_t> (cc)].load() == position)
            return cc;
    return unmapped;
}

std::vector<std::pair<int, juce::String>> MidiCcMap::listMappings() const
{
    std::vector<std::pair<int, juce::String>> mappings;
    for (int cc = 0; cc < numControllers; ++cc)
    {
        const auto position = entries[static_cast<size_t> (cc)].load();
        if (isValidPosition (position))
            mappings.emplace_back (cc, mappableIds[static_cast<size_t> (position)]);
    }
    return mappings;
}

void MidiCcMap::removeParameter (const juce::String& parameterId)
{
    const auto position = indexOfParameter (parameterId);
    if (position < 0)
        return;

    bool changed = false;
    for (auto& entry : entries)
    {
        auto expected = position;
        changed |= entry.compare_exchange_strong (expected, unmapped);
    }
    if (changed)
        dirty.store (true);
}

bool MidiCcMap::removeController (int cc, const juce::String& parameterId)
{
    const auto position = indexOfParameter (parameterId);
    if (position < 0 || cc < 0 || cc >= numControllers)
        return false;

    // Compare-and-exchange, so a binding the audio thread has just learned on this controller stays.
    auto expected = position;
    if (! entries[static_cast<size_t> (cc)].compare_exchange_strong (expected, unmapped))
        return false;

    dirty.store (true);
    return true;
}

void MidiCcMap::clearAll()
{
    bool changed = false;
    for (auto& entry : entries)
        changed |= entry.exchange (unmapped) != unmapped;
    if (changed)
        dirty.store (true);
}

bool MidiCcMap::saveCurrentIfDirty()
{
    if (! dirty.exchange (false))
        return false;

    if (saveToFile (currentMapFile()))
        return true;

    // Keep the change pending, so the next housekeeping pass writes it instead of losing it.
    dirty.store (true);
    return false;
}

//==============================================================================
juce::XmlElement MidiCcMap::createXml() const
{
    juce::XmlElement root (rootTag);
    for (const auto& [cc, parameterId] : listMappings())
    {
        auto* child = root.createNewChildElement (mapTag);
        child->setAttribute (ccAttribute, cc);
        child->setAttribute (paramAttribute, parameterId);
    }
    return root;
}

juce::Result MidiCcMap::saveToFile (const juce::File& file) const
{
    // A folder in the way can never be replaced, and JUCE would spend half a second retrying the
    // replacement: the automatic save retries on every housekeeping pass, so refuse at once.
    if (file.isDirectory())
        return juce::Result::fail ("a folder of that name is in the way");
    if (! file.getParentDirectory().createDirectory().wasOk())
        return juce::Result::fail ("its folder cannot be created");

    // Written and synced under a hidden name beside the target before it replaces it, so a failed
    // write or a power cut leaves the earlier file as it was. A link is written where it leads.
    const auto text = createXml().toString();
    if (const auto written = j294::replaceFileDurably (file, text.toRawUTF8(), text.getNumBytesAsUTF8()); ! written)
        return juce::Result::fail (written.reason.isNotEmpty() ? written.reason : writeFailureReason (errno));
    return juce::Result::ok();
}

bool MidiCcMap::loadFromXml (const juce::XmlElement& root)
{
    // Tags are compared ignoring case, as hasTagName does (without its debug assertion).
    if (! root.getTagName().equalsIgnoreCase (rootTag))
        return false;

    for (auto& entry : entries)
        entry.exchange (unmapped);

    for (const auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (mapTag))
            continue;

        const auto cc = parseControllerNumber (child->getStringAttribute (ccAttribute));
        if (cc < 0)
            continue;

        const auto position = indexOfParameter (child->getStringAttribute (paramAttribute));
        if (position < 0)
            continue;

        entries[static_cast<size_t> (cc)].exchange (position);
    }

    dirty.store (true);
    return true;
}

juce::Result MidiCcMap::loadFromFile (const juce::File& file)
{
    // A mapping file can come from anywhere through the Load dialog: like preset files and host
    // states it is judged by size and nesting before JUCE's recursive parser sees it, so a crafted
    // file cannot overflow the host's stack or hang the parser. A link is followed (dialogs hand
    // over links, dotfile managers make them), but only to a regular file.
    const auto bytes = j294::readUserFile (file, PresetFileLimits::maxPresetFileBytes, j294::Links::follow);
    if (bytes.status == j294::FileReadStatus::missing)
        return juce::Result::fail ("the file is not there");
    if (! bytes.ok())
        return juce::Result::fail ("the file cannot be read");
    if (bytes.data.isEmpty())
        return juce::Result::fail ("the file is empty");
    const auto* text = static_cast<const char*> (bytes.data.getData());
    const auto length = static_cast<int> (bytes.data.getSize());
    if (xmlNestingDepth (text, length) > PresetFileLimits::maxXmlNesting)
        return juce::Result::fail (damagedFileReason);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, length));
    if (xml == nullptr)
        return juce::Result::fail (damagedFileReason);
    if (! loadFromXml (*xml))
        return juce::Result::fail ("it is not a MIDI mapping file");
    return juce::Result::ok();
}
