// Turning a row of the preset column into the plug-in's sound, and stepping through the current view.
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"
#include "ui/browser/VNBankBrowser.h"

namespace
{
/** The last row whose path is exactly path; -1 for none (an empty path matches nothing). */
int lastRowWithPath (const juce::StringArray& rowPaths, const juce::String& path)
{
    if (path.isEmpty())
        return -1;
    for (int row = rowPaths.size(); --row >= 0;)
        if (rowPaths[row] == path)
            return row;
    return -1;
}
} // namespace

bool VNBankBrowser::loadPresetRow (int row, bool closeAfter)
{
    juce::String failure;
    const auto loaded = loadPresetRow (row, closeAfter, failure);
    if (failure.isNotEmpty())
        setStatus (failure);
    return loaded;
}

bool VNBankBrowser::loadPresetRow (int row, bool closeAfter, juce::String& failure)
{
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
        return false;

    const juce::File file (rowPaths[row]);
    // Noted before the read: a write by someone else in between must count as a change on disk.
    const auto stamp = stampOf (file);

    PresetData record;
    if (! readPresetFile (file, record))
    {
        failure = file.existsAsFile() ? juce::String ("Could not read that file.")
                                      : juce::String ("That preset moved or vanished; ") + "nothing was loaded" + ".";
        return false;
    }

    loadedName = sanitiseDisplayText (file.getFileNameWithoutExtension());
    processor.applyPresetRecord (record, loadedName);
    processor.setCurrentPresetRecord (file, loadedName, stamp);
    // An unfinished save or edit is abandoned by loading another preset.
    closeSavePanel();

    presetList.selectRow (row);
    rememberStepNeighbours (row);

    if (onPresetLoaded)
        onPresetLoaded (loadedName);
    if (const auto description = sanitiseDisplayText (record.note); description.isNotEmpty() && onMessage)
        onMessage (description);

    if (closeAfter)
        setBrowserVisible (false);
    return true;
}

void VNBankBrowser::stepPreset (int direction)
{
    // A hidden browser lists what is on disk now; showing it takes the fingerprint afresh.
    if (! isVisible())
        rebuildListing();

    const auto rows = rowPaths.size();
    if (rows == 0)
    {
        const auto what = viewMode == ViewMode::Folder      ? juce::String ("this folder is empty")
                          : viewMode == ViewMode::Favorites ? juce::String ("Favorites is empty")
                                                            : juce::String ("Search is empty");
        setStatus ("Nothing to step through: " + what + ". Open the browser and pick a folder.");
        return;
    }

    const auto wrap = [rows] (int row) { return row < 0 ? rows - 1 : (row >= rows ? 0 : row); };

    // The loaded preset's row: by its file, else by its name (a restored state may name a preset
    // whose file is elsewhere). With several matches the later row counts.
    int anchor = -1;
    if (const auto current = processor.getCurrentPresetFile(); current != juce::File())
        anchor = lastRowWithPath (rowPaths, current.getFullPathName());
    if (anchor < 0)
    {
        if (const auto name = sanitiseDisplayText (loadedName); name.isNotEmpty())
            for (int row = 0; row < rows; ++row)
                if (sanitiseDisplayText (juce::File (rowPaths[row]).getFileNameWithoutExtension()) == name)
                    anchor = row;
    }

    int target = 0;
    if (anchor >= 0)
    {
        rememberStepNeighbours (anchor);
        target = wrap (anchor + direction);
    }
    else if (stepViewKey.isEmpty() || stepViewKey != viewKey())
    {
        target = direction <= 0 ? rows - 1 : 0;
    }
    else
    {
        // The loaded preset left the view: continue beside where it was.
        const auto previousRow = lastRowWithPath (rowPaths, stepPrevious);
        const auto nextRow = lastRowWithPath (rowPaths, stepNext);
        if (direction <= 0)
            target = previousRow >= 0 ? previousRow : (nextRow >= 0 ? wrap (nextRow - 1) : rows - 1);
        else
            target = nextRow >= 0 ? nextRow : wrap (previousRow + 1);
    }

    // An unreadable preset must not hold the arrows on one row: go on in the same direction, at most
    // once round the view, and keep the first failure on show.
    const auto step = direction > 0 ? 1 : -1;
    juce::String firstFailure;
    for (int tries = 0; tries < rows; ++tries, target = wrap (target + step))
    {
        juce::String failure;
        if (loadPresetRow (target, false, failure))
            break;
        if (firstFailure.isEmpty())
            firstFailure = failure;
    }
    if (firstFailure.isNotEmpty())
        setStatus (firstFailure);
}

void VNBankBrowser::followLoadedPresetInto (const juce::File& oldFolder, const juce::File& newFolder)
{
    processor.moveLoadedPresetRecord (oldFolder, newFolder);
}
