// The byte-parsing half of the preset file format: unwrapping, the nesting guard, and turning the
// document into a PresetData. Needs juce_core only, so the fuzz target builds it on its own.
#include "presets/PresetFile.h"

#include "platform/NumberText.h"
#include "platform/OutsideText.h"
#include "platform/ProductConstants.h"
#include "presets/PresetRules.h"

#include <cmath>
#include <vector>

namespace
{
/** "VC2!" read as a little-endian 32-bit number: JUCE's AudioProcessor state wrapping. */
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr size_t stateHeaderBytes = 8;

using CharPtr = juce::String::CharPointerType;

/** Walks a text along the exact paths of JUCE 7's XmlDocument parser without building anything and
    without recursing deeper than the limit, and reports the deepest element level the parser would
    reach. Every member mirrors the parser function of the same name; keep them in step with
    juce_XmlDocument.cpp when JUCE changes. */
class NestingProbe
{
public:
    explicit NestingProbe (int limitToUse) : limit (limitToUse) {}

    int deepestLevel (const juce::String& text)
    {
        input = text.getCharPointer();
        searchBudget = searchStepsPerCharacter * ((juce::int64) text.getNumBytesAsUTF8() + 1);
        if (input.isEmpty())
            return 0;

        if (! parseHeader())
            return 0;

        // Entities declared in a DTD expand into element text that no scan of the file can count.
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return limit + 1;

        readNextElement (true, 1);
        return refused ? limit + 1 : deepest;
    }

private:
    CharPtr input { nullptr };
    bool outOfData = false;
    bool refused = false;
    int deepest = 0;
    const int limit;

    /** The parser searches ahead for ';', '>', "-->" and "?>"; a text full of unterminated entities
        makes it search to the end again and again, which takes hours on a megabyte. The probe counts
        the characters those searches pass and refuses a text that costs far more than any real one. */
    static constexpr juce::int64 searchStepsPerCharacter = 128;
    juce::int64 searchBudget = 0;

    template <typename Needle>
    int search (CharPtr from, Needle needle)
    {
        const auto index = from.indexOf (needle);
        searchBudget -= index >= 0 ? index : (int) from.length();
        if (searchBudget < 0)
            refused = true;
        return index;
    }

    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
        if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static CharPtr findEndOfToken (CharPtr p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;
        return p;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    bool parseHeader()
    {
        skipNextWhiteSpace();
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
            if (headerEnd.isEmpty())
                return false;
            input = headerEnd + 2;
            skipNextWhiteSpace();
        }
        return true;
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }
            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    auto closeComment = search (input, juce::CharPointer_ASCII ("-->"));
                    if (closeComment < 0)
                    {
                        outOfData = true;
                        break;
                    }
                    input += closeComment + 3;
                    continue;
                }
                if (input[1] == '?')
                {
                    input += 2;
                    auto closeBracket = search (input, juce::CharPointer_ASCII ("?>"));
                    if (closeBracket < 0)
                    {
                        outOfData = true;
                        break;
                    }
                    input += closeBracket + 2;
                    continue;
                }
            }
            break;
        }
    }

    void readQuotedString()
    {
        auto quote = readNextChar();
        while (! outOfData && ! refused)
        {
            auto c = readNextChar();
            if (c == quote)
                break;
            --input;

            if (c == '&')
            {
                readEntity();
            }
            else
            {
                for (;;)
                {
                    auto character = *input;
                    if (character == quote)
                    {
                        ++input;
                        return;
                    }
                    if (character == '&')
                        break;
                    if (character == 0)
                    {
                        outOfData = true;
                        break;
                    }
                    ++input;
                }
            }
        }
    }

    /** The entity's replacement text, as far as it matters here: only a text of two or more
        characters beginning with '<' is parsed as elements. Without a DTD an unknown entity's
        replacement is its own name. */
    juce::String readEntity()
    {
        ++input;
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0) { input += 4; return "&"; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0) { input += 5; return "\""; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0) { input += 5; return "'"; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0) { input += 3; return "<"; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0) { input += 3; return ">"; }

        if (*input == '#')
        {
            ++input;
            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;
                while (input[0] != ';')
                {
                    if (input[0] == 0)
                    {
                        // The parser would step past the end of the text here.
                        refused = true;
                        return {};
                    }
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                        break;
                    ++input;
                }
                ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                int numChars = 0;
                for (;;)
                {
                    const auto firstChar = input[0];
                    if (firstChar == 0)
                        return {};
                    if (firstChar == ';')
                        break;
                    if (++numChars > 12)
                        break;
                    ++input;
                }
                ++input;
            }
            else
            {
                return "&";
            }
            return "#";
        }

        auto entityNameStart = input;
        auto closingSemiColon = search (input, (juce::juce_wchar) ';');
        if (closingSemiColon < 0)
        {
            outOfData = true;
            return "&";
        }
        input += closingSemiColon + 1;
        return juce::String (entityNameStart, (size_t) closingSemiColon);
    }

    /** level: the level of the element that starts here (the root is level 1). */
    bool readNextElement (bool alsoParseSubElements, int level)
    {
        skipNextWhiteSpace();
        if (outOfData || refused)
            return false;

        if (*input != '<')
            return false;

        ++input;
        auto endOfToken = findEndOfToken (input);
        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);
            if (endOfToken == input)
                return false;
        }

        // The parser creates the element here, and for a level too deep it would recurse on.
        deepest = juce::jmax (deepest, level);
        if (level > limit)
        {
            refused = true;
            return false;
        }
        input = endOfToken;

        for (;;)
        {
            skipNextWhiteSpace();
            auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                break;
            }

            if (c == '>')
            {
                ++input;
                if (alsoParseSubElements)
                    readChildElements (level);
                break;
            }

            if (isIdentifierChar (c))
            {
                auto attNameEnd = findEndOfToken (input);
                if (attNameEnd != input)
                {
                    input = attNameEnd;
                    skipNextWhiteSpace();

                    if (readNextChar() == '=')
                    {
                        skipNextWhiteSpace();
                        auto nextChar = *input;
                        if (nextChar == '"' || nextChar == '\'')
                        {
                            readQuotedString();
                            if (refused)
                                return false;
                            continue;
                        }
                    }
                    else
                    {
                        return true;
                    }
                }
            }
            break;
        }
        return ! refused;
    }

    void readChildElements (int parentLevel)
    {
        for (;;)
        {
            if (refused)
                return;

            auto preWhitespaceInput = input;
            skipNextWhiteSpace();
            if (outOfData)
                break;

            if (*input == '<')
            {
                auto c1 = input[1];
                if (c1 == '/')
                {
                    auto closeTag = search (input, (juce::juce_wchar) '>');
                    if (closeTag >= 0)
                        input += closeTag + 1;
                    break;
                }

                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    for (;;)
                    {
                        auto c0 = *input;
                        if (c0 == 0)
                        {
                            outOfData = true;
                            break;
                        }
                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }
                        ++input;
                    }
                }
                else if (! readNextElement (true, parentLevel + 1))
                {
                    break;
                }
            }
            else
            {
                input = preWhitespaceInput;
                // A processing instruction between an element's text and its next tag ("<?x?>text")
                // is skipped as white space but read as the end of the text, so the parser comes
                // back to the same place for ever: JUCE's own parser never returns from such a text.
                if (*input == '<' && input[1] == '?')
                {
                    refused = true;
                    return;
                }
                for (;;)
                {
                    auto c = *input;
                    if (c == '<')
                    {
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            auto closeComment = search (input, juce::CharPointer_ASCII ("-->"));
                            if (closeComment < 0)
                            {
                                outOfData = true;
                                return;
                            }
                            input += closeComment + 3;
                            continue;
                        }
                        break;
                    }

                    if (c == 0)
                    {
                        outOfData = true;
                        return;
                    }

                    if (c == '&')
                    {
                        const auto entity = readEntity();
                        if (refused)
                            return;
                        if (entity.startsWithChar ('<') && entity[1] != 0)
                        {
                            auto oldInput = input;
                            auto oldOutOfData = outOfData;
                            input = entity.getCharPointer();
                            outOfData = false;

                            while (readNextElement (true, parentLevel + 1))
                            {
                            }

                            input = oldInput;
                            outOfData = oldOutOfData;
                            if (refused)
                                return;
                        }
                    }
                    else
                    {
                        for (;; ++input)
                        {
                            auto nextChar = *input;
                            if (nextChar == '\r')
                            {
                                nextChar = '\n';
                                if (input[1] == '\n')
                                    continue;
                            }
                            if (nextChar == '<' || nextChar == '&')
                                break;
                            if (nextChar == 0)
                            {
                                outOfData = true;
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
};

/** Where JUCE's state wrapping holds its XML text, as AudioProcessor::getXmlFromBinary finds it:
    false unless the data is longer than the header, the magic matches and the stored length is above
    0; the text is the stored length or what the data holds, whichever is less. */
bool findWrappedText (const void* data, size_t size, const char*& text, size_t& length)
{
    if (data == nullptr || size <= stateHeaderBytes)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return false;

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return false;

    text = bytes + stateHeaderBytes;
    length = juce::jmin (size - stateHeaderBytes, (size_t) storedLength);
    return true;
}

/** The text as JUCE's parser gets it, copied with a terminating zero so that nothing reads past it. */
juce::String toParserText (const char* text, size_t length)
{
    std::vector<char> copy (text, text + length);
    copy.push_back (0);
    return juce::String::fromUTF8 (copy.data(), (int) length);
}

int nestingOf (const juce::String& text)
{
    return NestingProbe (PresetFileLimits::maxXmlNesting).deepestLevel (text);
}

bool hasTag (const juce::XmlElement& element, const juce::String& tag)
{
    // Tag names compare ignoring case, like XmlElement::hasTagName, minus its debug assertion.
    return element.getTagName().equalsIgnoreCase (tag);
}
} // namespace

int xmlNestingDepth (const char* text, int length)
{
    if (text == nullptr || length < 2)
        return 0;

    const char* xml = text;
    auto xmlLength = (size_t) length;
    const bool wrapped = (size_t) length > stateHeaderBytes && juce::ByteOrder::littleEndianInt (text) == stateMagic;
    if (wrapped && ! findWrappedText (text, (size_t) length, xml, xmlLength))
        return 0;

    if (! j294::isWellFormedUtf8 (xml, xmlLength))
        return PresetFileLimits::maxXmlNesting + 1;

    return nestingOf (toParserText (xml, xmlLength));
}

std::unique_ptr<juce::XmlElement> parsePresetBytes (const void* data, size_t size)
{
    if (size == 0 || size > (size_t) PresetFileLimits::maxPresetFileBytes)
        return nullptr;

    const char* xml = nullptr;
    size_t xmlLength = 0;
    if (! findWrappedText (data, size, xml, xmlLength)
        || ! j294::isWellFormedUtf8 (xml, xmlLength))
        return nullptr;

    const auto text = toParserText (xml, xmlLength);
    if (text.isEmpty() || nestingOf (text) > PresetFileLimits::maxXmlNesting)
        return nullptr;

    return juce::parseXML (text);
}

bool presetFromXml (const juce::XmlElement& root, const juce::String& name, PresetData& out)
{
    if (! hasTag (root, ProductNames::modelName))
        return false;

    PresetData record;
    record.fmt = root.getIntAttribute ("fmt", 1);
    record.name = name;

    for (auto* child : root.getChildIterator())
    {
        if (hasTag (*child, PresetFileTags::paramTag))
        {
            const auto id = child->getStringAttribute ("id");
            if (id.isEmpty() || ! child->hasAttribute ("value"))
                continue;

            // A value beyond float range would become an infinity, so it is judged after narrowing.
            const auto value = (float) j294::readDecimal (child->getStringAttribute ("value"));
            if (! std::isfinite (value))
                continue;

            record.params[id] = value;
        }
        else if (hasTag (*child, PresetFileTags::extraTag))
        {
            const auto id = child->getStringAttribute ("id");
            if (id == PresetExtraIds::note)
                record.note = child->getStringAttribute ("value");
            else if (id == PresetExtraIds::tags)
                record.tags = splitTags (child->getStringAttribute ("value"));
        }
    }

    out = std::move (record);
    return true;
}
