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

namespace skin_detail
{
std::thread startStdThread (std::function<void()> work)
{
    return std::thread (std::move (work));
}

std::vector<juce::Image> decodeInParallel (const std::vector<EncodedPicture>& pictures, int workerCount,
                                           const PictureDecoder& decode, const ThreadStarter& startThread)
{
    // The largest strips take most of the time, and a thread takes the next picture when it is done.
    // A picture whose decoding threw stays invalid here and is decoded again by the calling thread.
    const auto count = (int) pictures.size();
    std::vector<juce::Image> images (pictures.size());
    std::vector<char> threw (pictures.size(), 0);
    std::atomic<int> next { 0 };
    const auto decodeShare = [&]() noexcept
    {
        for (int i = next++; i < count; i = next++)
        {
            try
            {
                images[(size_t) i] = decode (pictures[(size_t) i]);
            }
            catch (...)
            {
                threw[(size_t) i] = 1;
            }
        }
    };

    {
        // Joined however this block is left, so no thread outlives the pictures it writes into.
        struct Joiner
        {
            std::vector<std::thread> threads;
            ~Joiner()
            {
                for (auto& thread : threads)
                    if (thread.joinable())
                        thread.join();
            }
        } workers;

        for (int i = 0; i < workerCount; ++i)
        {
            try
            {
                workers.threads.push_back (startThread (decodeShare));
            }
            catch (...)
            {
                break; // A worker that cannot start leaves its share to the others and this thread.
            }
        }
        decodeShare();
    }

    for (size_t i = 0; i < images.size(); ++i)
        if (threw[i] != 0)
            images[i] = decode (pictures[i]);
    return images;
}
} // namespace skin_detail

std::vector<juce::Image> decodeSkinInParallel()
{
    // Pictures supplied by a test or tool replace the embedded ones, so there is nothing to decode.
    if (skinImageSource())
        return {};

    std::vector<skin_detail::EncodedPicture> pictures;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (! juce::String (BinaryData::originalFilenames[i]).endsWithIgnoreCase (".png"))
            continue;
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size); data != nullptr && size > 0)
            pictures.push_back ({ data, (size_t) size });
    }

    // The workers only decode: the shared image cache starts a timer when it is first filled, and
    // JUCE timers belong to the message thread, so this thread fills the cache afterwards.
    const auto workers = (int) juce::jlimit (1u, 8u, std::thread::hardware_concurrency()) - 1;
    auto images = skin_detail::decodeInParallel (
        pictures, workers, [] (const skin_detail::EncodedPicture& picture)
        { return juce::ImageFileFormat::loadFrom (picture.data, picture.size); },
        skin_detail::startStdThread);

    for (size_t i = 0; i < images.size(); ++i)
    {
        // The key is the one ImageCache::getFromMemory looks the same bytes up by.
        const auto key = (juce::int64) (juce::pointer_sized_int) pictures[i].data;
        if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
            images[i] = cached;
        else
            juce::ImageCache::addImageToCache (images[i], key);
    }
    return images;
}

void setSkinImageSource (SkinImageSource source)
{
    skinImageSource() = std::move (source);
}
} // namespace LAFs
