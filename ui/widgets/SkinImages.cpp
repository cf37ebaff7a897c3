// Skin picture lookup through the embedded resource table.
#include "ui/widgets/SkinImages.h"

#include "BinaryData.h"

#include <atomic>
#include <thread>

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

std::vector<juce::Image> decodeSkinInParallel()
{
    juce::StringArray files;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (const juce::String file (BinaryData::originalFilenames[i]); file.endsWithIgnoreCase (".png"))
            files.add (file);

    // The largest strips take most of the time, and a thread takes the next file when it is done.
    std::vector<juce::Image> images ((size_t) files.size());
    std::atomic<int> next { 0 };
    const auto decode = [&]
    {
        for (int i = next++; i < files.size(); i = next++)
            images[(size_t) i] = loadSkinImage (files[i]);
    };

    const auto workers = (int) juce::jlimit (1u, 8u, std::thread::hardware_concurrency()) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back (decode);
    decode();
    for (auto& thread : threads)
        thread.join();
    return images;
}

void setSkinImageSource (SkinImageSource source)
{
    skinImageSource() = std::move (source);
}
} // namespace LAFs
