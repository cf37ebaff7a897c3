// Machine-wide choices shared by every instance: help line on/off, the goniometer's starting view.
#include "processor/GlobalSettings.h"
#include "presets/GlobalSettingsFile.h"

#include <mutex>

std::atomic<int> scopeStyleSetting { 2 };
std::atomic<bool> tooltipsOnSetting { false };

namespace
{
// Loaded once per process: later changes on disk reach a new process only. Guarded, since hosts
// create processors on more than one thread.
std::mutex loadLock;
bool loaded = false;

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
    const std::lock_guard<std::mutex> hold (loadLock);
    if (loaded)
        return;
    loadTooltipSetting();
    loadScopeStyleSetting();
    loaded = true;
}

namespace globalsettings_detail
{
void forgetLoadedSettings()
{
    const std::lock_guard<std::mutex> hold (loadLock);
    loaded = false;
    scopeStyleSetting.store (2);
    tooltipsOnSetting.store (false);
}
}

bool isTooltipOn()
{
    return tooltipsOnSetting.load();
}
