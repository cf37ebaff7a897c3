// Reading and writing preset files: the file side of the format (the byte parsing is in
// PresetFileParsing.cpp).
#include "presets/PresetFile.h"

#include "platform/DurableFiles.h"
#include "platform/NumberText.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "presets/PresetBank.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <sys/stat.h>

namespace
{
/** The editor's default width is stored only when it lies in the editor's own size range. */
constexpr int minStoredWidth = 455;
constexpr int maxStoredWidth = 2275;

const char* const widthOnlyNote = "Window size only - no startup sound is stored here yet. Save over this preset to set one.";

std::unique_ptr<juce::XmlElement> parsePresetRoot (const juce::File& file)
{
    auto root = parsePresetXml (file);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (ProductNames::modelName))
        return nullptr;
    return root;
}

juce::XmlElement* addExtra (juce::XmlElement& root, const juce::String& id, const juce::String& value)
{
    auto* extra = root.createNewChildElement (PresetFileTags::extraTag);
    extra->setAttribute ("id", id);
    extra->setAttribute ("value", value);
    return extra;
}

bool ensureParentFolder (const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    return parent.isDirectory() || createFolderInBank (parent).wasOk();
}
} // namespace

std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::File& file)
{
    // A link is read only where the bank's link rule lets it stand for a preset, and then its target
    // is read as the regular file it was found to be; every other link stays unreadable.
    auto source = file;
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
        if (const auto target = BankLinks (presetBankRoot()).presetBehind (file); target != juce::File())
            source = target;

    const auto bytes = j294::readUserFile (source, PresetFileLimits::maxPresetFileBytes, j294::Links::refuse);
    if (! bytes.ok() || bytes.data.isEmpty())
        return nullptr;

    return parsePresetBytes (bytes.data.getData(), bytes.data.getSize());
}

bool readPresetFile (const juce::File& file, PresetData& out)
{
    const auto root = parsePresetXml (file);
    return root != nullptr && presetFromXml (*root, file.getFileNameWithoutExtension(), out);
}

namespace
{
/** The document of a preset file for the record (the Default keeps its stored window width). */
juce::XmlElement presetDocument (const juce::File& file, const PresetData& record)
{
    juce::XmlElement root (ProductNames::modelName);
    root.setAttribute ("fmt", 1);

    for (const auto& [id, value] : record.params)
    {
        auto* param = root.createNewChildElement (PresetFileTags::paramTag);
        param->setAttribute ("id", id);
        param->setAttribute ("value", (double) value);
    }
    addExtra (root, PresetExtraIds::name, record.name);
    addExtra (root, PresetExtraIds::note, record.note);
    addExtra (root, PresetExtraIds::tags, normaliseTagList (record.tags));

    if (file == defaultPresetFile())
        if (const auto width = readDefaultWindowWidth(); width != 0)
            addExtra (root, StateKeys::widthKey, juce::String (width));
    return root;
}

/** The bytes of a preset file: the XML in JUCE's state wrapping. */
juce::MemoryBlock wrappedBytes (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}
} // namespace

j294::DurableWrite writePresetFile (const juce::File& file, const PresetData& record)
{
    const auto root = presetDocument (file, record);
    if (! ensureParentFolder (file))
        return {};

    return writeXmlSafely (file, root);
}

NewPresetWrite writeNewPresetFile (const juce::File& file, const PresetData& record)
{
    // Behind a folder swapped for a link nothing is the bank's, not even a file that takes the name.
    if (folderOnTheWayIsLink (file.getParentDirectory()))
        return NewPresetWrite::folderIsLink;
    if (j294::somethingAt (file))
        return NewPresetWrite::taken;
    const auto root = presetDocument (file, record);
    if (! ensureParentFolder (file))
        return NewPresetWrite::failed;

    // Through the folder reached from the bank root without a link, never over anything: a file that
    // appeared after the check above makes the name taken.
    const auto bytes = wrappedBytes (root);
    const auto written = j294::createFileDurably (file, bytes.getData(), bytes.getSize(), presetBankRoot());
    if (written.confirmed())
        return NewPresetWrite::written;
    if (written)
        return written.syncNotMade ? NewPresetWrite::writtenUnsynced : NewPresetWrite::writtenUnconfirmed;
    if (written.throughFolderLink)
        return NewPresetWrite::folderIsLink;
    return j294::somethingAt (file) ? NewPresetWrite::taken : NewPresetWrite::failed;
}

j294::DurableWrite writeXmlSafely (const juce::File& target, const juce::XmlElement& root)
{
    if (const auto problem = checkSaveTarget (target); problem.isNotEmpty())
    {
        j294::DurableWrite refused;
        refused.reason = problem;
        return refused;
    }

    // The write applies the bank's link rule again to what it resolves and then writes: a link changed
    // since the check above is refused as one that leads to no preset.
    const auto bytes = wrappedBytes (root);
    auto written = j294::replaceFileDurably (target, bytes.getData(), bytes.getSize(), presetBankRoot());
    if (! written && written.reason.isNotEmpty())
        written.reason = written.throughFolderLink ? folderLinkMessage : linkToNoPresetMessage (target);
    return written;
}

void setExtraValue (juce::XmlElement& root, const char* id, const juce::String& value)
{
    juce::XmlElement* first = nullptr;
    juce::Array<juce::XmlElement*> duplicates;

    for (auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (PresetFileTags::extraTag) || child->getStringAttribute ("id") != id)
            continue;
        if (first == nullptr)
            first = child;
        else
            duplicates.add (child);
    }

    for (auto* duplicate : duplicates)
        root.removeChildElement (duplicate, true);

    if (first != nullptr)
        first->setAttribute ("value", value);
    else
        addExtra (root, id, value);
}

j294::DurableWrite updatePresetMetadata (const juce::File& file, const juce::String& note, const juce::StringArray& tags)
{
    auto root = parsePresetRoot (file);
    if (root == nullptr)
        return {};

    setExtraValue (*root, PresetExtraIds::note, applyModeNote (note, false, 0));
    setExtraValue (*root, PresetExtraIds::tags, normaliseTagList (tags));
    return writeXmlSafely (file, *root);
}

int readDefaultWindowWidth()
{
    const auto root = parsePresetRoot (defaultPresetFile());
    if (root == nullptr)
        return 0;

    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (PresetFileTags::extraTag)
            || child->getStringAttribute ("id") != StateKeys::widthKey)
            continue;

        const auto value = j294::readDecimal (child->getStringAttribute ("value"));
        if (! std::isfinite (value))
            return 0;
        // Halves go to the even neighbour, as the width was always read.
        const auto width = std::nearbyint (value);
        return width >= minStoredWidth && width <= maxStoredWidth ? (int) width : 0;
    }
    return 0;
}

bool storeDefaultWindowWidth (int width)
{
    const auto file = defaultPresetFile();
    std::unique_ptr<juce::XmlElement> root;

    // Whatever stands there and cannot be read (a link to nowhere included) is the user's: never
    // replaced by a width-only Default.
    if (j294::somethingAt (file))
    {
        root = parsePresetRoot (file);
        if (root == nullptr)
            return false;
    }
    else
    {
        root = std::make_unique<juce::XmlElement> (ProductNames::modelName);
        root->setAttribute ("fmt", 1);
        addExtra (*root, PresetExtraIds::note, widthOnlyNote);
    }

    setExtraValue (*root, StateKeys::widthKey.toRawUTF8(), juce::String (width));

    if (! ensureParentFolder (file))
        return false;
    return static_cast<bool> (writeXmlSafely (file, *root));
}
