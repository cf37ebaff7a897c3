// Where per-user configuration lives, following the freedesktop rule rather than JUCE 7's own.
#include "platform/UserFolders.h"

#include <cstdlib>

namespace j294
{
juce::File userConfigFolder()
{
    if (const auto* value = std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto path = juce::String (juce::CharPointer_UTF8 (value));
        if (path.startsWithChar ('/'))
            return juce::File (path);
    }
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}
}
