// Where per-user configuration lives, following the freedesktop rule rather than JUCE 7's own.
#include "platform/UserFolders.h"

#include "platform/OutsideText.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace j294
{
juce::File userHomeFolder()
{
    // $HOME counts only when it is UTF-8 and starts with "/"; an unset, relative or non-UTF-8
    // value falls through to the account entry.
    if (const auto home = environmentText ("HOME"); home.has_value() && home->startsWithChar ('/'))
        return juce::File (*home);

    // sysconf gives -1 when the system sets no limit, so the buffer then takes 16384 bytes.
    const auto bufferSize = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer (bufferSize > 0 ? (size_t) bufferSize : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A zero result with found still null means the account has no entry.
    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        if (const auto home = textFromOutside (found->pw_dir); home.has_value() && home->startsWithChar ('/'))
            return juce::File (*home);
    // A default File when neither source gives an absolute UTF-8 path.
    return {};
}

juce::File userConfigFolder()
{
    // A relative or non-UTF-8 value is ignored, just like an unset one.
    if (const auto path = environmentText ("XDG_CONFIG_HOME"); path.has_value() && path->startsWithChar ('/'))
        return juce::File (*path);
    return userHomeFolder().getChildFile (".config");
}
}
