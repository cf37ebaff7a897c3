// Machine-wide choices shared by every instance: help line on/off, the goniometer's starting view.
#pragma once

#include <atomic>

/** The goniometer view a new instance starts with: 0 or 2 once loaded (2 before). */
extern std::atomic<int> scopeStyleSetting;

/** Whether the editor's help line shows texts (false before loading). */
extern std::atomic<bool> tooltipsOnSetting;

/** Reads "scope_style" into scopeStyleSetting. */
void loadScopeStyleSetting();

/** Reads "tooltip_on" into tooltipsOnSetting. */
void loadTooltipSetting();

/** Runs each loader at most once per process, help line first (called by every processor). */
void loadGlobalSettingsOnce();

/** The help-line switch the editor and the preset browser consult. */
bool isTooltipOn();

namespace globalsettings_detail
{
/** Back to the state before loading: the next loadGlobalSettingsOnce reads the file again (for a
    process whose home changed, as the tests give every test a home of its own). */
void forgetLoadedSettings();
}
