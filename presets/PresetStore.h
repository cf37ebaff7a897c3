// Everything the preset store offers, for callers that use several parts of it.
#pragma once

#include "presets/BankIndex.h"
#include "presets/BankScanThread.h"
#include "presets/PresetBank.h"
#include "presets/PresetData.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"
#include "presets/SearchFolding.h"
#include "presets/Trash.h"
