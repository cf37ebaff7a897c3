// Machine-wide choices shared by every instance: help line on/off, the goniometer's starting view.
#include "processor/GlobalSettings.h"
#include "presets/GlobalSettingsFile.h"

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

bool isTooltipOn()
{
    return tooltipsOnSetting.load();
}
