// The preset browser on a bank of 10,000 presets in 200 folders (warm file cache): how long opening it
// holds the message thread, one search keystroke with the list update (also with the favourites star
// lit), and one step to the next preset with the browser open and closed.
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "processor/PluginProcessor.h"
#include "support/BenchMain.h"
#include "tools/support/BrowserScan.h"
#include "ui/browser/VNBankBrowser.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int folderCount = 200;
constexpr int presetsPerFolder = 50;

const char* const adjectives[] = { "Warm", "Dark", "Bright", "Soft", "Hard", "Wide", "Thin", "Fat" };
const char* const nouns[] = { "Pad", "Lead", "Bass", "Drums", "Vocal", "Keys", "Strings", "Guitar" };

/** Preset n of the bank, in folder n / presetsPerFolder. */
juce::File presetFile (int n)
{
    return presetBankRoot()
        .getChildFile ("Folder " + juce::String (n / presetsPerFolder))
        .getChildFile (juce::String (adjectives[n % 8]) + " " + nouns[(n / 7) % 8] + " " + juce::String (n)
                       + ProductNames::presetExtension);
}

void writeBank()
{
    for (int n = 0; n < folderCount * presetsPerFolder; ++n)
    {
        PresetData record;
        record.note = juce::String (adjectives[n % 8]) + " " + nouns[(n / 8) % 8] + " number " + juce::String (n);
        record.tags = { adjectives[(n / 3) % 8], nouns[(n / 5) % 8] };
        record.params[ParameterIds::driveId] = (float) (n % 24);
        writePresetFile (presetFile (n), record);
    }
}

struct Fixture
{
    Fixture()
    {
        browser.setBounds (0, 0, 720, 440);
        // A complete index, as the browser has it after its first few scans.
        while ((browser.bankIndex == nullptr || browser.bankIndex->unreadCount > 0)
               && j294tools::runScanToHandBack (browser))
        {
        }
    }

    PluginProcessor processor;
    VNBankBrowser browser { processor };
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_OpenBrowser (benchmark::State& state)
{
    auto& browser = fixture().browser;
    for (auto _ : state)
    {
        browser.setBrowserVisible (true);
        state.PauseTiming();
        browser.setBrowserVisible (false);
        browser.fingerprintThread.stopScan();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_OpenBrowser)->Unit (benchmark::kMillisecond);

/** One search keystroke per iteration: alternating queries, so every run changes the rows as typing does. */
void typeSearchKeystrokes (benchmark::State& state, VNBankBrowser& browser)
{
    const juce::String queries[] = { "warm pad", "warm pa" };
    int i = 0;
    for (auto _ : state)
    {
        browser.searchBox.setText (queries[i++ & 1], false);
        browser.runSearch();
        benchmark::DoNotOptimize (browser.matchCount);
    }
}

void BM_SearchKeystroke (benchmark::State& state)
{
    auto& browser = fixture().browser;
    typeSearchKeystrokes (state, browser);
    browser.leaveSearch();
}
BENCHMARK (BM_SearchKeystroke)->Unit (benchmark::kMicrosecond);

/** The same keystrokes with the star lit and state.range (0) favourites spread evenly over the bank. */
void BM_StarredSearchKeystroke (benchmark::State& state)
{
    auto& browser = fixture().browser;
    const auto favouriteCount = (int) state.range (0);
    const auto presetCount = folderCount * presetsPerFolder;
    juce::StringArray keys;
    for (int i = 0; i < favouriteCount; ++i)
        keys.add (bankKeyForFile (presetFile (i * presetCount / favouriteCount)));
    if (! saveFavourites (keys))
    {
        state.SkipWithError ("the favourites could not be saved");
        return;
    }
    browser.reloadFavourites();
    browser.favouritesOnly = true;

    typeSearchKeystrokes (state, browser);
    state.counters["matches"] = browser.matchCount;

    browser.leaveSearch();
    browser.favouritesOnly = false;
    saveFavourites ({});
    browser.reloadFavourites();
}
BENCHMARK (BM_StarredSearchKeystroke)->ArgName ("favourites")->Arg (20)->Arg (2000)->Unit (benchmark::kMicrosecond);

void BM_StepNext (benchmark::State& state)
{
    auto& browser = fixture().browser;
    const auto open = state.range (0) != 0;
    browser.showFolder (100);
    if (open)
        browser.setVisible (true);
    for (auto _ : state)
        browser.stepPreset (1);
    browser.setVisible (false);
    state.SetLabel (open ? "browser open" : "browser closed");
}
BENCHMARK (BM_StepNext)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return j294bench::runWithJuce (argc, argv, [] { writeBank(); });
}
