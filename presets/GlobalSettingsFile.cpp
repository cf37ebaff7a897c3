// The machine-wide settings file: where it lives, and opening, reading and writing it safely.
#include "presets/GlobalSettingsFile.h"
#include "platform/DurableFiles.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "platform/UserFolders.h"
#include "presets/PresetFile.h"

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
} // namespace

bool writeGlobalSetting (const juce::String& key, const juce::var& value)
{
    auto file = openGlobalSettings();
    if (file == nullptr)
        return false;
    file->setValue (key, value);
    const auto saved = saveDurably (*file);
    // A failed save must not be retried behind the caller's back when the object goes.
    file->setNeedsToBeSaved (false);
    return saved;
}
