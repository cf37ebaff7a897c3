// Small helpers shared by the preset-store tests: a scratch folder in the test's private home and
// quick file makers.
#pragma once

#include "support/TempHome.h"
#include "support/TreeListing.h"
#include "tools/support/ToolSupport.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace presettest
{
/** A fresh, empty folder inside the test process's temporary home. */
inline juce::File scratchFolder (const juce::String& name = "scratch")
{
    auto folder = juce::File (j294test::temporaryHome()).getChildFile (name);
    j294tools::removeTree (folder);
    folder.createDirectory();
    return folder;
}

inline juce::File makeFile (const juce::File& folder, const juce::String& relativePath, const juce::String& content = "x")
{
    auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
    return file;
}

/** Sets or clears an environment variable for the life of the object. */
class ScopedEnv
{
public:
    ScopedEnv (const char* nameToUse, const char* value) : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
        {
            hadValue = true;
            oldValue = old;
        }
        if (value == nullptr)
            ::unsetenv (name);
        else
            ::setenv (name, value, 1);
    }

    ~ScopedEnv()
    {
        if (hadValue)
            ::setenv (name, oldValue.c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    bool hadValue = false;
    std::string oldValue;
};

/** Names of every entry below folder (relative paths with "/"), sorted, hidden ones included; links
    are listed, not entered. */
inline juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : j294test::treeEntries (folder))
        names.add (entry.path);
    names.sort (false);
    return names;
}

/** Wraps text the way preset files hold it: "VC2!", little-endian length, text, zero byte. */
inline juce::MemoryBlock wrap (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace presettest
