// The machine-wide settings file: where it lives, and opening, reading and writing it safely.
#include "presets/GlobalSettingsFile.h"
#include "platform/DurableFiles.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "platform/UserFolders.h"
#include "presets/PresetFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
/** Room for a favourites list of tens of thousands of presets; the other keys are a few bytes. */
constexpr juce::int64 maxSettingsBytes = 4 << 20;
} // namespace

juce::PropertiesFile::Options globalSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = ProductNames::productName + "_Globals";
    options.filenameSuffix = "settings";
    // An absolute folder: JUCE would put a relative one under ~, and ignores $XDG_CONFIG_HOME.
    options.folderName = j294::userConfigFolder()
                             .getChildFile ("Velloran")
                             .getChildFile (ProductNames::productName)
                             .getChildFile ("Settings")
                             .getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 200;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openGlobalSettings()
{
    // JUCE's properties file reads whatever the path leads to, blocking on a pipe and parsing with
    // one level of recursion per level of nesting, so the file is judged here before it opens it.
    const auto options = globalSettingsOptions();
    const auto file = options.getDefaultFile();
    const auto bytes = j294::readUserFile (file, maxSettingsBytes, j294::Links::follow);
    // A link to nowhere is kept too: saving would put a file in its place.
    if (bytes.status == j294::FileReadStatus::unreadable
        || (bytes.status == j294::FileReadStatus::missing && j294::somethingAt (file)))
        return nullptr;
    if (bytes.ok()
        && xmlNestingDepth (static_cast<const char*> (bytes.data.getData()), (int) bytes.data.getSize())
               > PresetFileLimits::maxXmlNesting)
        return nullptr;

    return std::make_unique<juce::PropertiesFile> (options);
}

namespace
{
/** The settings document exactly as JUCE's properties file writes it (a value that parses as XML is
    kept as an element), so that either reads what the other wrote. */
juce::XmlElement settingsDocument (juce::PropertiesFile& settings)
{
    juce::XmlElement doc ("PROPERTIES");
    const auto& properties = settings.getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* value = doc.createNewChildElement ("VALUE");
        value->setAttribute ("name", properties.getAllKeys()[i]);
        if (auto asXml = juce::parseXML (properties.getAllValues()[i]))
            value->addChildElement (asXml.release());
        else
            value->setAttribute ("val", properties.getAllValues()[i]);
    }
    return doc;
}

/** Saves the settings through the synced replacement every other file of the plug-in uses. */
bool saveDurably (juce::PropertiesFile& settings)
{
    const auto file = settings.getFile();
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    const auto text = settingsDocument (settings).toString();
    // A settings file that is a link (kept by a dotfile manager) is written where it leads. Once the
    // new file is in place the setting is saved, even when the disk did not confirm the folder's sync.
    return static_cast<bool> (j294::replaceFileDurably (file, text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

/** The settings' inter-process lock, held while it lives: an advisory lock on a lock file beside the
    settings file. The locks belong to the open lock file itself (open file description locks), so two
    instances in one process exclude each other as two processes do, and a process that dies lets go.
    Taking the lock polls, since a blocking wait could not be bounded. A process that changes the
    settings again and again would then take the lock back each time before another's next look, so
    every taker first takes a turnstile, which it holds only while it waits for the lock itself: one
    coming back for the lock finds the turnstile held by the one waiting, and lets it go first. Past
    the deadline the lock is simply not held, and the change goes ahead as it would without it. */
class SettingsLock
{
public:
    explicit SettingsLock (const juce::File& settingsFile)
    {
        // The folder is made here, not by the save: two first writes of the settings lock too.
        if (! settingsFile.getParentDirectory().createDirectory().wasOk())
            return;
        const auto path = settingsFile.getFullPathName() + ".lock";
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        struct stat info {};
        if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (settingsLockWaitMs);
        if (waitFor (turnstileByte, deadline))
        {
            waitFor (settingsByte, deadline);
            setLock (turnstileByte, F_UNLCK);
        }
    }

    ~SettingsLock()
    {
        // Closing the only descriptor of the lock file lets go of its locks.
        if (fd >= 0)
            ::close (fd);
    }

    SettingsLock (const SettingsLock&) = delete;
    SettingsLock& operator= (const SettingsLock&) = delete;

private:
    static constexpr off_t turnstileByte = 0, settingsByte = 1;

    bool setLock (off_t byte, short type) const
    {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = byte;
        range.l_len = 1;
        return ::fcntl (fd, F_OFD_SETLK, &range) == 0;
    }

    /** False at the deadline, or at once where the file system keeps no such locks. */
    bool waitFor (off_t byte, std::chrono::steady_clock::time_point deadline) const
    {
        while (! setLock (byte, F_WRLCK))
        {
            if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    int fd = -1;
};
} // namespace

SettingsChange changeGlobalSettings (const std::function<bool (juce::PropertiesFile&)>& change)
{
    const SettingsLock lock (globalSettingsOptions().getDefaultFile());
    auto file = openGlobalSettings();
    if (file == nullptr)
        return SettingsChange::failed;

    auto outcome = SettingsChange::unchanged;
    if (change (*file))
        outcome = saveDurably (*file) ? SettingsChange::saved : SettingsChange::failed;
    // A change not saved must not be saved behind the caller's back when the object goes.
    file->setNeedsToBeSaved (false);
    return outcome;
}

bool writeGlobalSetting (const juce::String& key, const juce::var& value)
{
    return changeGlobalSettings ([&] (juce::PropertiesFile& settings)
                                 {
                                     settings.setValue (key, value);
                                     return true;
                                 })
           == SettingsChange::saved;
}
