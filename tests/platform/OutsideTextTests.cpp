// Outside bytes into strings: which byte sequences count as UTF-8, the environment's folders when
// their variables hold other bytes, and reading folders whose entries have any names at all.
#include "platform/DirectoryReader.h"
#include "platform/OutsideText.h"
#include "platform/UserFolders.h"
#include "presets/PresetBank.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Sets an environment variable for the life of the object, then puts the old value back. */
class ScopedVariable
{
public:
    // The old value is copied before setenv changes the variable; a variable that was unset leaves
    // oldValue empty, so the destructor sets it to the empty string.
    ScopedVariable (const char* nameToUse, const char* value) : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
            oldValue = old;
        ::setenv (name, value, 1);
    }
    ~ScopedVariable() { ::setenv (name, oldValue.c_str(), 1); }

private:
    // Only the pointer is kept, so the name passed in must outlive the object; every caller here
    // passes a string literal.
    const char* name;
    std::string oldValue;
};

// The home folder comes from the password entry of the process's user id, so it does not depend on
// $HOME and is the expected answer whenever $HOME cannot be used.
juce::String accountHome()
{
    return juce::String (juce::CharPointer_UTF8 (::getpwuid (::getuid())->pw_dir));
}
} // namespace

// Each case is checked twice: isWellFormedUtf8 on the raw bytes with their length, then
// textFromOutside on the same bytes as a C string.
TEST (OutsideText, OnlyWellFormedUtf8BecomesAString)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        { "ASCII", "Plain name", true },
        { "empty", "", true },
        { "two-byte", "Caf\xc3\xa9", true },
        { "three-byte", "\xe2\x98\x85", true },
        { "four-byte", "\xf0\x9f\x8e\xb5", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "Latin-1", "Voil\xe0", false },
        { "Latin-1 before a letter", "\xe0" "a", false },
        { "CP1252", "Caf\xe9\x80", false },
        { "never in UTF-8", "\xc0\xc1", false },
        { "overlong zero", "\xc0\x80", false },
        { "overlong three-byte", "\xe0\x80\xaf", false },
        { "overlong four-byte", "\xf0\x8f\xbf\xbf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead byte above F4", "\xf5\x80\x80\x80", false },
        { "lone continuation", "\x80", false },
        { "cut off at the end", "ab\xe2\x82", false },
        { "0xFF", "\xff", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (j294::isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed);
        const auto text = j294::textFromOutside (c.bytes.c_str());
        // ASSERT ends this case when presence disagrees, so text is never dereferenced when it is
        // empty.
        ASSERT_EQ (text.has_value(), c.wellFormed);
        if (text.has_value())
        {
            // A well-formed byte sequence must come back from the string byte for byte, unchanged.
            EXPECT_EQ (std::string (text->toRawUTF8()), c.bytes);
        }
    }
    // A null pointer gives no string rather than an empty one.
    EXPECT_FALSE (j294::textFromOutside (nullptr).has_value());
}

// Each ill-formed sequence is removed and the characters around it are kept; the last case keeps
// its first complete character but drops a stray byte and a sequence cut off at the end.
TEST (OutsideText, MalformedBytesAreDroppedAndTheRestKept)
{
    const std::pair<std::string, std::string> cases[] = {
        { "Plain", "Plain" },
        { "Caf\xc3\xa9 \xe2\x98\x85", "Caf\xc3\xa9 \xe2\x98\x85" },
        { "Voil\xe0", "Voil" },
        { "\xe0" "abc", "abc" },
        { "Caf\xe9\x80s", "Cafs" },
        { "A\xc0\x80Z", "AZ" },
        { "S\xed\xa0\x80!", "S!" },
        { "\xf0\x9f\x8e\xb5\xff\xf0\x9f\x8e", "\xf0\x9f\x8e\xb5" },
    };
    for (const auto& [in, out] : cases)
    {
        // Built byte for byte, as JUCE builds the clipboard's text.
        const juce::String text (juce::CharPointer_UTF8 (in.data()), juce::CharPointer_UTF8 (in.data() + in.size()));
        EXPECT_EQ (std::string (j294::withoutMalformedUtf8 (text).toRawUTF8()), out) << in;
    }
}

// The ScopedVariables in each block are destroyed at its closing brace, newest first, so each
// block starts from the environment the test began with.
TEST (OutsideText, FoldersFromTheEnvironmentIgnoreBytesThatAreNotUtf8)
{
    const juce::File home (j294test::temporaryHome());
    {
        // The account's home stands in for a $HOME JUCE could not hold.
        const ScopedVariable badHome ("HOME", "/home/Voil\xe0");
        // A $HOME that is not UTF-8 is passed over for the account's home.
        EXPECT_EQ (j294::userHomeFolder().getFullPathName(), accountHome());
        const ScopedVariable relativeHome ("XDG_CONFIG_HOME", "relative/config");
        // A relative XDG_CONFIG_HOME is ignored, and with $HOME still unusable the config folder
        // falls back below the account's home.
        EXPECT_EQ (j294::userConfigFolder().getFullPathName(), accountHome() + "/.config");
    }
    {
        const ScopedVariable badData ("XDG_DATA_HOME", "/data/Caf\xe9\x80");
        // These expectations take the temporary home as the $HOME in effect: a data home that is
        // not UTF-8 falls back to .local/share below it.
        EXPECT_EQ (userDataHome(), home.getChildFile (".local/share"));
        const ScopedVariable badConfig ("XDG_CONFIG_HOME", "/config/\xc0\xc1");
        EXPECT_EQ (j294::userConfigFolder(), home.getChildFile (".config"));
    }
    {
        // "~" in the data home means the checked home, never JUCE's unchecked reading of $HOME.
        const ScopedVariable tilde ("XDG_DATA_HOME", "~/shared data");
        EXPECT_EQ (userDataHome(), home.getChildFile ("shared data"));
        const ScopedVariable badHome ("HOME", "/home/\xff");
        // With $HOME unusable as well, "~" expands to the account's home instead.
        EXPECT_EQ (userDataHome().getFullPathName(), accountHome() + "/shared data");
    }
}

TEST (DirectoryReader, EveryEntryWithItsKindAndItsNameOnlyWhenUtf8)
{
    const auto folder = juce::File (j294test::temporaryHome()).getChildFile ("reader");
    folder.createDirectory();
    const auto path = folder.getFullPathName().toStdString();
    // ASSERT_GE inside the lambda returns only from the lambda, so a failed open is reported and
    // the test carries on.
    const auto make = [&] (const std::string& name)
    {
        const int fd = ::open ((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0);
        ::close (fd);
    };
    make ("file");
    make (".hidden");
    make ("Voil\xe0");
    ::mkdir ((path + "/folder").c_str(), 0755);
    ::mkdir ((path + "/Caf\xe9\x80").c_str(), 0755);
    // A file inside the folder whose name is not UTF-8 gives the nested reader below something to
    // find.
    make ("Caf\xe9\x80/inside");
    ::symlink ("/usr", (path + "/link").c_str());
    ::mkfifo ((path + "/pipe").c_str(), 0644);

    // Keys are the raw bytes of each name, so entries whose names are not UTF-8 still get their
    // own key.
    std::map<std::string, std::pair<j294::EntryKind, bool>> seen;  // kind, has a name
    j294::DirectoryReader reader (folder);
    ASSERT_TRUE (reader.isOpen());
    j294::DirectoryReader::Entry entry;
    while (reader.next (entry))
    {
        seen[entry.rawName] = { entry.kind, entry.name().has_value() };
        if (std::string (entry.rawName) == "Caf\xe9\x80")
        {
            // A folder of such a name can still be read below its parent.
            j294::DirectoryReader inside (reader, entry.rawName);
            j294::DirectoryReader::Entry child;
            ASSERT_TRUE (inside.next (child));
            EXPECT_STREQ (child.rawName, "inside");
        }
        if (std::string (entry.rawName) == "link")
        {
            // A reader opened on the link, which points at a real folder, must fail rather than
            // follow it.
            EXPECT_FALSE (j294::DirectoryReader (reader, entry.rawName).isOpen()) << "a link is never entered";
        }
    }

    using K = j294::EntryKind;
    // The expected map has no "." or ".." entries, so the reader must skip them; a name that is
    // not UTF-8 still reports its kind, only with no name.
    const std::map<std::string, std::pair<K, bool>> expected {
        { "file", { K::file, true } },      { ".hidden", { K::file, true } },  { "Voil\xe0", { K::file, false } },
        { "folder", { K::folder, true } },  { "Caf\xe9\x80", { K::folder, false } },
        { "link", { K::link, true } },      { "pipe", { K::other, true } },
    };
    EXPECT_EQ (seen, expected);

    // A missing path and a path to a plain file both leave the reader unopened.
    EXPECT_FALSE (j294::DirectoryReader (folder.getChildFile ("missing")).isOpen());
    EXPECT_FALSE (j294::DirectoryReader (folder.getChildFile ("file")).isOpen());
}
