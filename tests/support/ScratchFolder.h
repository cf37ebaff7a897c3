// A folder of a test's own under /tmp, for checks the unprivileged user makes (the private home is
// closed to others).
#pragma once

#include "tools/support/ToolSupport.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace j294test
{
/** A fresh folder under /tmp whose name no other process has (makeFreshFolder), which others may
    enter and list (0755). It goes when the object goes, with everything in it and nothing outside it
    (removeTree), so a test's clean-up never reaches another test's folder. */
class ScratchFolder
{
public:
    /** name: a short word that tells whose folder it is. */
    explicit ScratchFolder (const char* name)
    {
        if (const auto made = j294tools::makeFreshFolder (name); ! made.empty() && ::chmod (made.c_str(), 0755) == 0)
            folder = juce::File (made);
    }

    ~ScratchFolder()
    {
        if (folder != juce::File())
            j294tools::removeTree (folder);
    }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    /** The folder; an empty File when none could be made. */
    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};
} // namespace j294test
