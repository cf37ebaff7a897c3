// Skin picture lookup through the embedded resource table.
#include "ui/widgets/SkinImages.h"

#include "BinaryData.h"

namespace LAFs
{
namespace
{
SkinImageSource& skinImageSource()
{
    static SkinImageSource source;
    return source;
}
} // namespace

juce::String skinResourceName (const juce::String& fileName)
{
    juce::String name;
    for (auto c : fileName)
        name += (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_') ? c : juce::juce_wchar ('_');
    return name;
}

juce::Image loadSkinImage (const juce::String& fileName)
{
    if (auto& source = skinImageSource())
        return source (fileName);

    int size = 0;
    const auto* data = BinaryData::getNamedResource (skinResourceName (fileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

void setSkinImageSource (SkinImageSource source)
{
    skinImageSource() = std::move (source);
}
} // namespace LAFs
