// Skin picture lookup through the embedded resource table.
#include "ui/widgets/SkinImages.h"

#include "BinaryData.h"
#include "ui/widgets/SkinFrames.h"

#include <atomic>
#if defined(__GLIBC__)
 #include <malloc.h>
#endif
#include <mutex>
#include <thread>
#include <unordered_map>

namespace LAFs
{
namespace
{
SkinImageSource& skinImageSource()
{
    static SkinImageSource source;
    return source;
}

/** The decoded pictures, by the address of their embedded bytes, while an editor holds a user and for
    a few seconds after the last one went. JUCE's own ImageCache is not used: its purge timer is still
    running when a module's JUCE is torn down, which may happen on a thread that is not its message
    thread by then. */
struct PictureCache
{
    std::mutex lock;
    int users = 0;
    std::unordered_map<const void*, juce::Image> pictures;
};

PictureCache& pictureCache()
{
    static PictureCache cache;
    return cache;
}

/** Lets the pictures go a while after the last window closed, so a window reopened meanwhile opens
    without decoding them again. Its timer is stopped before JUCE shuts down, on whatever thread. */
class DelayedRelease final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static constexpr int delayMs = 5000;

    static void schedule()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            releaseUnusedSkinPictures();
            return;
        }
        if (instance == nullptr)
            instance = new DelayedRelease();
        instance->startTimer (delayMs);
    }

    ~DelayedRelease() override
    {
        stopTimer();
        instance = nullptr;
        releaseUnusedSkinPictures();
    }

private:
    DelayedRelease() = default;

    void timerCallback() override
    {
        stopTimer();
        releaseUnusedSkinPictures();
    }

    static inline DelayedRelease* instance = nullptr;
};

/** The cached picture of these bytes; an invalid image when there is none. */
juce::Image cachedPicture (const void* data)
{
    auto& cache = pictureCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    const auto found = cache.pictures.find (data);
    return found != cache.pictures.end() ? found->second : juce::Image();
}

/** The cached picture of these bytes, or, while a user exists, the given one after caching it. */
juce::Image shareWhileUsed (const void* data, const juce::Image& decoded)
{
    auto& cache = pictureCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    if (cache.users == 0 || ! decoded.isValid())
        return decoded;
    return cache.pictures.try_emplace (data, decoded).first->second;
}
} // namespace

SkinCacheUser::SkinCacheUser() noexcept
{
    auto& cache = pictureCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    ++cache.users;
}

SkinCacheUser::~SkinCacheUser()
{
    bool last = false;
    {
        auto& cache = pictureCache();
        const std::lock_guard<std::mutex> guard (cache.lock);
        last = --cache.users == 0;
    }
    if (last)
        DelayedRelease::schedule();
}

void releaseUnusedSkinPictures()
{
    std::unordered_map<const void*, juce::Image> released;
    {
        auto& cache = pictureCache();
        const std::lock_guard<std::mutex> guard (cache.lock);
        if (cache.users != 0)
            return;
        released.swap (cache.pictures);
    }
    const auto anyReleased = skin_detail::releaseFrameCaches() > 0 || ! released.empty();
    released.clear();

#if defined(__GLIBC__)
    // Megabytes of pixels were just freed; hand them back to the system instead of keeping them in the
    // allocator for a window that may never open again.
    if (anyReleased)
        malloc_trim (0);
#endif
}

juce::Image embeddedPicture (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    if (auto cached = cachedPicture (data); cached.isValid())
        return cached;
    return shareWhileUsed (data, juce::ImageFileFormat::loadFrom (data, (size_t) size));
}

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
    return embeddedPicture (data, size);
}

namespace skin_detail
{
std::thread startStdThread (std::function<void()> work)
{
    return std::thread (std::move (work));
}

bool skinCacheInUse()
{
    auto& cache = pictureCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    return cache.users > 0;
}

bool usesEmbeddedSkin()
{
    return ! skinImageSource();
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

    // A window reopened while the pictures are still shared decodes none of them again.
    std::vector<juce::Image> images;
    std::vector<skin_detail::EncodedPicture> pictures;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (! juce::String (BinaryData::originalFilenames[i]).endsWithIgnoreCase (".png"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        if (data == nullptr || size <= 0 || skin_detail::readFrameIndex (data, (size_t) size).has_value())
            continue;
        if (auto cached = cachedPicture (data); cached.isValid())
            images.push_back (cached);
        else
            pictures.push_back ({ data, (size_t) size });
    }

    // The workers only decode; this thread fills the cache afterwards.
    const auto workers = (int) juce::jlimit (1u, 8u, std::thread::hardware_concurrency()) - 1;
    const auto decoded = skin_detail::decodeInParallel (
        pictures, workers, [] (const skin_detail::EncodedPicture& picture)
        { return juce::ImageFileFormat::loadFrom (picture.data, picture.size); },
        skin_detail::startStdThread);

    for (size_t i = 0; i < decoded.size(); ++i)
        images.push_back (shareWhileUsed (pictures[i].data, decoded[i]));
    return images;
}

void setSkinImageSource (SkinImageSource source)
{
    skinImageSource() = std::move (source);
    // Copies drawn from the pictures of the source before are not the pictures of this one.
    skin_detail::releaseFrameCaches();
}
} // namespace LAFs
