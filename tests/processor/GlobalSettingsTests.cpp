// The machine-wide settings file: location, defaults, value rules, once-per-process loading.
#include "presets/GlobalSettingsFile.h"
#include "processor/GlobalSettings.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File home()
{
    return juce::File (j294test::temporaryHome());
}

juce::File expectedFile (const juce::File& configRoot)
{
    return configRoot.getChildFile ("Velloran/J294 Tenvora/Settings/J294 Tenvora_Globals.settings");
}

void writeRaw (const juce::String& key, const juce::String& value)
{
    auto file = openGlobalSettings();
    file->setValue (key, value);
    ASSERT_TRUE (file->save());
}
} // namespace

// Runs with no settings file under the temporary home and expects the defaults: scope style 2 and
// tooltips off.
TEST (GlobalSettings, MissingFileGivesDefaultsAndCreatesNothing)
{
    loadGlobalSettingsOnce();
    EXPECT_EQ (scopeStyleSetting.load(), 2);
    EXPECT_FALSE (tooltipsOnSetting.load());
    // Checks the Settings folder, not just the file, so the test fails if loading created any part
    // of the path.
    EXPECT_FALSE (expectedFile (home().getChildFile (".config")).getParentDirectory().exists());
}

TEST (GlobalSettings, FileLocationFollowsXdgConfigHome)
{
    const j294test::ScratchFolder absolute ("absolute-config");
    const auto absolutePath = absolute.get().getFullPathName().toStdString();
    // Only an absolute XDG_CONFIG_HOME is used as the config root. Unset, empty and relative
    // values all fall back to .config under the home folder.
    const std::pair<const char*, juce::File> cases[] = {
        { nullptr, home().getChildFile (".config") },
        { "", home().getChildFile (".config") },
        { "relative/dir", home().getChildFile (".config") },
        { absolutePath.c_str(), absolute.get() },
    };
    for (const auto& [value, root] : cases)
    {
        // A null entry unsets the variable rather than setting it to an empty string, so the unset
        // case and the empty case are tested separately.
        if (value == nullptr)
            unsetenv ("XDG_CONFIG_HOME");
        else
            setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (globalSettingsOptions().getDefaultFile(), expectedFile (root)) << (value ? value : "(unset)");
    }
}

TEST (GlobalSettings, ScopeStyleValues)
{
    // Only 0 and 2 are kept as stored. The other numbers (1, 3 and -1) fall back to the default 2,
    // while "abc" ends as 0 rather than 2.
    const std::pair<const char*, int> table[] = { { "0", 0 }, { "2", 2 }, { "1", 2 }, { "3", 2 },
                                                  { "-1", 2 }, { "abc", 0 } };
    for (const auto& [stored, expected] : table)
    {
        // Each row rewrites the file and then calls the single-setting loader directly, so the
        // once-per-process guard does not stop the reread.
        writeRaw ("scope_style", stored);
        loadScopeStyleSetting();
        EXPECT_EQ (scopeStyleSetting.load(), expected) << stored;
    }
}

TEST (GlobalSettings, TooltipValues)
{
    // Only "1" turns tooltips on. Any other text, including the number 2, reads as off.
    const std::pair<const char*, bool> table[] = { { "1", true }, { "0", false }, { "2", false }, { "x", false } };
    for (const auto& [stored, expected] : table)
    {
        writeRaw ("tooltip_on", stored);
        loadTooltipSetting();
        EXPECT_EQ (tooltipsOnSetting.load(), expected) << stored;
        // isTooltipOn must report the same value that the loader stored in the atomic.
        EXPECT_EQ (isTooltipOn(), expected);
    }
}

TEST (GlobalSettings, WritersKeepOtherKeysAndLoadingHappensOncePerProcess)
{
    // The writer takes both integer and string values. Each write keeps the keys written before
    // it, which the checks below confirm.
    ASSERT_TRUE (writeGlobalSetting ("tooltip_on", 1));
    ASSERT_TRUE (writeGlobalSetting ("scope_style", 0));
    ASSERT_TRUE (writeGlobalSetting ("favourites", "Bass/One.J294Preset"));
    auto file = openGlobalSettings();
    EXPECT_EQ (file->getIntValue ("tooltip_on"), 1);
    EXPECT_EQ (file->getIntValue ("scope_style"), 0);
    EXPECT_EQ (file->getValue ("favourites"), "Bass/One.J294Preset");

    loadGlobalSettingsOnce();
    EXPECT_TRUE (tooltipsOnSetting.load());
    EXPECT_EQ (scopeStyleSetting.load(), 0);

    // A later change on disk is not read again in this process.
    ASSERT_TRUE (writeGlobalSetting ("tooltip_on", 0));
    // The second call returns without reading the file, so the atomic still holds true even though
    // the file now says 0.
    loadGlobalSettingsOnce();
    EXPECT_TRUE (tooltipsOnSetting.load());
}
