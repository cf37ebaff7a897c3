// What the plug-in's code finds or reads once per process and ties to the home it found then: each
// test's fresh home starts without it, as a new process would.
#include "support/TempHome.h"

#include "midi/MidiCcMap.h"
#include "presets/PresetBank.h"
#include "processor/GlobalSettings.h"

namespace
{
[[maybe_unused]] const bool registered = []
{
    j294test::resetWithEachHome (presetbank_detail::forgetBankRoot);
    j294test::resetWithEachHome (globalsettings_detail::forgetLoadedSettings);
    j294test::resetWithEachHome (midimap_detail::forgetMigration);
    return true;
}();
} // namespace
