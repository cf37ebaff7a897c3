// Machine-wide choices shared by every instance: help line on/off, the goniometer's starting view.
#include "processor/GlobalSettings.h"
#include "platform/UserFolders.h"
#include "processor/ProductConstants.h"

#include <mutex>

std::atomic<int> scopeStyleSetting { 2 };
std::atomic<bool> tooltipsOnSetting { false };

namespace
{
std::once_flag scopeStyleOnce;
std::once_flag tooltipOnce;

int readIntSetting (const juce::String& key, int defaultValue)
{
    auto file = openGlobalSettings();
    return file != nullptr ? file->getIntValue (key, defaultValue) : defaultValue;
}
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
    return std::make_unique<juce::PropertiesFile> (globalSettingsOptions());
}

void loadScopeStyleSetting()
{
    const auto v = readIntSetting ("scope_style", 2);
    scopeStyleSetting.store (v == 0 || v == 2 ? v : 2);
}

void loadTooltipSetting()
{
    tooltipsOnSetting.store (readIntSetting ("tooltip_on", 0) == 1);
}

void loadGlobalSettingsOnce()
{
    std::call_once (tooltipOnce, loadTooltipSetting);
    std::call_once (scopeStyleOnce, loadScopeStyleSetting);
}

bool writeGlobalSetting (const juce::String& key, const juce::var& value)
{
    auto file = openGlobalSettings();
    file->setValue (key, value);
    return file->save();
}

bool isTooltipOn()
{
    return tooltipsOnSetting.load();
}
