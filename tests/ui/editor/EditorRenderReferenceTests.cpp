// The whole window against renders stored before the skin's pictures moved to frames decoded on demand:
// what the user sees stays what it was, in both looks, at rest and busy, at both sizes.
#include "tools/support/EditorRenders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct RenderCase
{
    bool skinned;
    int width;
    bool busy;
};

/** How far a render is from its reference: channel differences of every pixel. */
struct Difference
{
    double meanLevels = 0.0;       // mean of every channel's absolute difference, in 8-bit levels
    double shareOverLimit = 0.0;   // share of pixels with a channel more than visibleLevels apart
    int largestLevels = 0;
    static constexpr int visibleLevels = 24;
};

Difference compare (const juce::Image& actual, const juce::Image& reference)
{
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r (reference, juce::Image::BitmapData::readOnly);
    Difference difference;
    long long total = 0, over = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto pa = a.getPixelColour (x, y), pr = r.getPixelColour (x, y);
            const int channels[] = { std::abs (pa.getRed() - pr.getRed()), std::abs (pa.getGreen() - pr.getGreen()),
                                     std::abs (pa.getBlue() - pr.getBlue()), std::abs (pa.getAlpha() - pr.getAlpha()) };
            int largest = 0;
            for (auto c : channels)
            {
                total += c;
                largest = std::max (largest, c);
            }
            over += largest > Difference::visibleLevels ? 1 : 0;
            difference.largestLevels = std::max (difference.largestLevels, largest);
        }
    const auto pixels = static_cast<double> (actual.getWidth()) * actual.getHeight();
    difference.meanLevels = static_cast<double> (total) / (4.0 * pixels);
    difference.shareOverLimit = static_cast<double> (over) / pixels;
    return difference;
}

// A readable and stable test name part (the struct's padding bytes would otherwise be printed).
[[maybe_unused]] void PrintTo (const RenderCase& c, std::ostream* out)
{
    *out << (c.skinned ? "skinned " : "vector ") << c.width << (c.busy ? " busy" : " rest");
}

class EditorRenderReference : public ::testing::TestWithParam<RenderCase>
{
};
} // namespace

// The tolerance: the mean channel difference stays under half a level, and at most 0.5 % of the
// pixels differ visibly (more than 24 levels in a channel: a needle or a goniometer trace a pixel
// away). The stored renders are tests/data/renders; see the README there.
TEST_P (EditorRenderReference, MatchesTheStoredRender)
{
    const auto [skinned, width, busy] = GetParam();
    const auto name = j294tools::editorRenderName (skinned, width, busy);
    const auto reference = juce::ImageFileFormat::loadFrom (juce::File (J294_TEST_DATA_DIR).getChildFile ("renders").getChildFile (name));
    ASSERT_TRUE (reference.isValid()) << name;

    PluginProcessor processor;
    processor.prepareToPlay (j294tools::editorRenderRate, j294tools::editorRenderBlock);
    j294tools::setUpBusyProcessor (processor);
    const auto actual = j294tools::renderEditorWindow (processor, skinned, width, busy);
    LAFs::setSkinImageSource ({});
    ASSERT_TRUE (actual.isValid()) << name;
    ASSERT_EQ (actual.getBounds(), reference.getBounds()) << name;

    const auto difference = compare (actual, reference);
    const auto message = [&]
    {
        // Keep the render for a person to compare with the reference.
        const auto kept = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("j294-render-" + name);
        kept.deleteFile();
        juce::FileOutputStream out (kept);
        juce::PNGImageFormat().writeImageToStream (actual, out);
        return name + ": mean " + juce::String (difference.meanLevels, 3) + " levels, "
               + juce::String (100.0 * difference.shareOverLimit, 3) + " % of pixels visibly apart, largest "
               + juce::String (difference.largestLevels) + "; render kept in " + kept.getFullPathName();
    };
    EXPECT_LT (difference.meanLevels, 0.5) << message();
    EXPECT_LE (difference.shareOverLimit, 0.005) << message();
}

INSTANTIATE_TEST_SUITE_P (BothLooksBothSizes, EditorRenderReference,
                          ::testing::Values (RenderCase { true, 910, false }, RenderCase { true, 910, true },
                                             RenderCase { true, 1820, false }, RenderCase { true, 1820, true },
                                             RenderCase { false, 910, false }, RenderCase { false, 910, true },
                                             RenderCase { false, 1820, false }, RenderCase { false, 1820, true }),
                          [] (const auto& testCase)
                          {
                              return std::string (testCase.param.skinned ? "skinned" : "vector") + std::to_string (testCase.param.width)
                                     + (testCase.param.busy ? "busy" : "rest");
                          });
