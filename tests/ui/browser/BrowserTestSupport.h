// Helpers for the preset browser tests: presets written into the bank of the test's private home, a
// processor with a browser on it, and waiting for the background scan.
#pragma once

#include "support/AsNobody.h"
#include "support/TempHome.h"
#include "support/TreeListing.h"
#include "platform/ProductConstants.h"
#include "presets/BankIndex.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "processor/PluginProcessor.h"
#include "tools/support/BrowserScan.h"
#include "tools/support/ToolSupport.h"
#include "ui/browser/VNBankBrowser.h"
#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace browsertest
{
/** Writes a preset at a path relative to the bank root ("Bass/Sub/Deep"), extension added. */
inline juce::File writePreset (const juce::String& relativePath, const juce::String& note = {},
                               const juce::StringArray& tags = {}, float drive = 10.0f)
{
    PresetData record;
    record.note = note;
    record.tags = tags;
    record.params[ParameterIds::driveId] = drive;
    const auto file = presetBankRoot().getChildFile (relativePath + ProductNames::presetExtension);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (writePresetFile (file, record)) << relativePath;
    return file;
}

/** A file with the preset extension that is no preset. */
inline juce::File writeJunk (const juce::String& relativePath)
{
    const auto file = presetBankRoot().getChildFile (relativePath + ProductNames::presetExtension);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("not a preset");
    return file;
}

/** Empties the bank (the processor seeds it with its Default) and the favourites. */
inline void clearBank()
{
    j294tools::removeTree (presetBankRoot());
    presetBankRoot().createDirectory();
    saveFavourites ({});
}

/** Lets other users through the private home while it lives, so that a check run as the
    unprivileged user reaches the bank; its folders are open to others unless a test closes one. */
using j294test::HomeOpenToOthers;

inline juce::StringArray namesOf (const juce::StringArray& paths)
{
    juce::StringArray names;
    for (const auto& path : paths)
        names.add (juce::File (path).getFileNameWithoutExtension());
    return names;
}

inline void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

using j294test::treeBytes;

/** Where a person clicks a preset row, in the browser's coordinates: on its name, or on its star. */
inline juce::Point<float> rowPoint (VNBankBrowser& b, int row, bool onStar)
{
    const auto area = b.presetList.getRowPosition (row, true) + b.presetList.getPosition();
    const auto star = VNBankBrowser::starSquare (area.getHeight());
    return (onStar ? area.getTopLeft() + star.getCentre() : juce::Point<int> (area.getX() + 150, area.getCentreY())).toFloat();
}

/** A processor under the private home and a browser on it, 720 x 440, with a settable clock. */
struct BrowserFixture
{
    BrowserFixture() { clearBank(); }

    ~BrowserFixture()
    {
        browser.reset();
        // A scan's hand-back still queued must find nothing.
        dispatchFor (10);
    }

    VNBankBrowser& open()
    {
        browser = std::make_unique<VNBankBrowser> (processor);
        browser->clock = clock.function();
        browser->mousePosition = [this] { return mouse; };
        browser->setBounds (0, 0, 720, 440);
        return *browser;
    }

    /** Runs scans until one has been handed back. */
    void waitForScan() { ASSERT_TRUE (j294tools::runScanToHandBack (*browser)) << "no scan was handed back"; }

    int rowOf (const juce::String& name) const
    {
        return namesOf (browser->rowPaths).indexOf (name);
    }

    juce::String loadedFileName()
    {
        return processor.getCurrentPresetFile().getFileNameWithoutExtension();
    }

    float drive() { return processor.apvts.getRawParameterValue (ParameterIds::driveId)->load(); }

    widgettest::ManualClock clock;
    juce::Point<int> mouse { -100, -100 };
    PluginProcessor processor;
    std::unique_ptr<VNBankBrowser> browser;
};
} // namespace browsertest
