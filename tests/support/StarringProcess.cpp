// A process of its own that stars presets as clicks on their stars do, for tests that race two
// processes on one settings file (two hosts open at once, or a host that runs each plug-in apart).
//
//   j294_starring_process FIRST COUNT
//
// It uses the home its environment names, waits until its standard input closes (so that two of
// them start at the same moment), then stars "Race/<n>.J294Preset" for n from FIRST to
// FIRST + COUNT - 1 through setFavourite, one after another. It exits 0 when every call said the
// preset is starred and gave no error, 1 otherwise, and 2 on wrong arguments.
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const auto first = std::atoi (argv[1]), count = std::atoi (argv[2]);
    if (first < 0 || count <= 0)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = presetBankRoot().getChildFile ("Race");

    char byte = 0;
    while (::read (STDIN_FILENO, &byte, 1) > 0)
    {
    }

    int failed = 0;
    for (int n = first; n < first + count; ++n)
    {
        juce::String error;
        if (! setFavourite (folder.getChildFile (juce::String (n) + ProductNames::presetExtension), true, error)
            || error.isNotEmpty())
            ++failed;
    }
    if (failed > 0)
        std::fprintf (stderr, "%d of %d presets were not starred\n", failed, count);
    return failed == 0 ? 0 : 1;
}
