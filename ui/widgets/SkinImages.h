// Decodes the skin's embedded pictures by file name, with a replaceable source for tests and tools.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <thread>
#include <vector>

namespace LAFs
{
/** The embedded resource name of a skin file: every character that is not a letter, digit or
    underscore becomes an underscore ("J294_knob_big1.png" -> "J294_knob_big1_png"). */
juce::String skinResourceName (const juce::String& fileName);

/** Keeps the skin's decoded pictures shared while it lives: while any user exists, each embedded
    picture is decoded once and every window gets the same one. A few seconds after the last user
    went (at once without a message loop), the cache lets go of them all. One per editor. */
class SkinCacheUser
{
public:
    SkinCacheUser() noexcept;
    ~SkinCacheUser();
    SkinCacheUser (const SkinCacheUser&) = delete;
    SkinCacheUser& operator= (const SkinCacheUser&) = delete;
};

/** Lets go of the cached pictures, frames and resampled copies now, unless a user exists. */
void releaseUnusedSkinPictures();

/** The decoded picture of these embedded bytes, shared while a SkinCacheUser lives; an invalid image
    when there are none or they do not decode. */
juce::Image embeddedPicture (const void* data, int size);

/** The decoded picture of the skin file with this name, shared while a SkinCacheUser lives; an invalid
    image when it is not embedded or does not decode. */
juce::Image loadSkinImage (const juce::String& fileName);

/** Decodes every picture of the skin that cannot be decoded a frame at a time (see SkinFrames.h) at
    once, one thread per core, and returns them: while the result is held and a SkinCacheUser lives,
    loadSkinImage finds each of them in the shared cache. The strips that say where their frames start
    are left out: the widgets decode the few frames they draw.
    Message thread only: the workers only decode, and this thread fills the cache. */
std::vector<juce::Image> decodeSkinInParallel();

namespace skin_detail
{
/** One embedded picture's encoded bytes. */
struct EncodedPicture
{
    const void* data = nullptr;
    size_t size = 0;
};

using PictureDecoder = std::function<juce::Image (const EncodedPicture&)>;
using ThreadStarter = std::function<std::thread (std::function<void()>)>;

std::thread startStdThread (std::function<void()> work);

/** Whether a SkinCacheUser lives now. */
bool skinCacheInUse();

/** Whether pictures come from the embedded skin, not from a source a test or tool set. */
bool usesEmbeddedSkin();

/** Decodes the pictures on the calling thread and up to workerCount threads made by startThread, and
    returns them in order. A thread that cannot start leaves its share to the others; a decode that
    throws on a worker is done again on the calling thread; every thread is joined before returning. */
std::vector<juce::Image> decodeInParallel (const std::vector<EncodedPicture>& pictures, int workerCount,
                                           const PictureDecoder& decode, const ThreadStarter& startThread);
} // namespace skin_detail

/** Where loadSkinImage takes its pictures from. Tests and the screenshot tool use it to supply or
    withhold pictures; an empty function restores the embedded resources. Message thread only. */
using SkinImageSource = std::function<juce::Image (const juce::String& fileName)>;
void setSkinImageSource (SkinImageSource source);
} // namespace LAFs
