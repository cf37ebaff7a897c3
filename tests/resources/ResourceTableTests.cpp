// The embedded resource table: every entry where it belongs, at its stated size, and the lookups.
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One row per embedded resource, in the order the resource list must hold them.
struct Entry
{
    const char* name;
    const char* fileName;
    // Fonts have no frames, which the image test uses to skip them.
    int width, height, frames; // 0 x 0 for the fonts
};

// The table's order, names and picture sizes; the fonts are DejaVu Sans in two weights.
const Entry table[] = {
    { "DejaVuSansBold_ttf", "DejaVuSansBold.ttf", 0, 0, 0 },
    { "DejaVuSans_ttf", "DejaVuSans.ttf", 0, 0, 0 },
    { "J294_button_MATCH_png", "J294_button_MATCH.png", 85, 168, 2 },
    { "J294_button_POWER_png", "J294_button_POWER.png", 85, 168, 2 },
    { "J294_knob_big1_png", "J294_knob_big1.png", 202, 27213, 141 },
    { "J294_knob_big2_png", "J294_knob_big2.png", 202, 27213, 141 },
    { "J294_knob_big3_png", "J294_knob_big3.png", 203, 27213, 141 },
    { "J294_knob_big4_png", "J294_knob_big4.png", 203, 27213, 141 },
    { "J294_knob_sml1_png", "J294_knob_sml1.png", 141, 19740, 141 },
    { "J294_knob_sml2_png", "J294_knob_sml2.png", 141, 19740, 141 },
    { "J294_knob_sml3_png", "J294_knob_sml3.png", 140, 19881, 141 },
    { "J294_knob_sml4_png", "J294_knob_sml4.png", 141, 19740, 141 },
    { "J294_led_GRN_png", "J294_led_GRN.png", 65, 130, 2 },
    { "J294_led_RED_png", "J294_led_RED.png", 66, 130, 2 },
    { "J294_meter_PK_IN_png", "J294_meter_PK_IN.png", 19, 2620, 20 },
    { "J294_meter_PK_IN_hold_png", "J294_meter_PK_IN_hold.png", 19, 2620, 20 },
    { "J294_meter_PK_OUT_png", "J294_meter_PK_OUT.png", 19, 2620, 20 },
    { "J294_meter_PK_OUT_hold_png", "J294_meter_PK_OUT_hold.png", 19, 2620, 20 },
    { "J294_meter_corellation_png", "J294_meter_corellation.png", 323, 1340, 20 },
    { "J294_needle_SQ1_png", "J294_needle_SQ1.png", 166, 24252, 141 },
    { "J294_needle_SQ2_png", "J294_needle_SQ2.png", 166, 24252, 141 },
    { "J294_needle_VU_IN_png", "J294_needle_VU_IN.png", 364, 26508, 141 },
    { "J294_needle_VU_OUT_png", "J294_needle_VU_OUT.png", 364, 26508, 141 },
    { "J294_wheel_png", "J294_wheel.png", 72, 752, 16 },
    { "_J294_background_png", "_J294_background.png", 1820, 1010, 1 },
    { "J294_icon_arrow_next_2f_png", "J294_icon_arrow_next_2f.png", 39, 76, 2 },
    { "J294_icon_arrow_previous_2f_png", "J294_icon_arrow_previous_2f.png", 39, 76, 2 },
    { "J294_icon_menu_2f_png", "J294_icon_menu_2f.png", 62, 76, 2 },
    { "J294_icon_state_copy_4f_png", "J294_icon_state_copy_4f.png", 64, 152, 4 },
    { "J294_icon_state_switch_2f_png", "J294_icon_state_switch_2f.png", 96, 76, 2 },
    { "J294_icon_tips_2f_png", "J294_icon_tips_2f.png", 40, 76, 2 },
    { "J294_icon_bypass_2f_png", "J294_icon_bypass_2f.png", 60, 76, 2 },
};

// The standard eight-byte signature that every PNG file begins with.
constexpr unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

// PNG stores its integers big-endian; the bytes are read as unsigned so that a byte of 0x80 or
// more is not sign-extended, for example bytes 00 00 00 55 give 85.
unsigned readBigEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (unsigned) b[0] << 24 | (unsigned) b[1] << 16 | (unsigned) b[2] << 8 | (unsigned) b[3];
}
} // namespace

TEST (ResourceTable, ListsEveryEntryInOrder)
{
    // The count is checked first with ASSERT, so the loop below never indexes past the table.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (table));
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // STREQ compares the text, not the pointers.
        EXPECT_STREQ (BinaryData::namedResourceList[i], table[i].name) << i;
        EXPECT_STREQ (BinaryData::originalFilenames[i], table[i].fileName) << i;
    }
}

TEST (ResourceTable, EveryImageIsAPngOfItsStatedSizeThatDividesIntoItsFrames)
{
    for (const auto& entry : table)
    {
        if (entry.frames == 0)
            continue;
        SCOPED_TRACE (entry.name);

        int size = 0;
        const char* data = BinaryData::getNamedResource (entry.name, size);
        ASSERT_NE (data, nullptr);
        // 33 bytes cover the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data,
        // 4 CRC), so the reads at offsets 12 to 23 stay inside the data.
        ASSERT_GT (size, 33);
        EXPECT_EQ (std::memcmp (data, pngSignature, sizeof pngSignature), 0);

        // The IHDR chunk comes first; its width and height are what the widgets cut frames by.
        EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0);
        // Offset 12 is the chunk type, after the 8-byte signature and the 4-byte length; width and
        // height follow at 16 and 20.
        EXPECT_EQ (readBigEndian32 (data + 16), (unsigned) entry.width);
        EXPECT_EQ (readBigEndian32 (data + 20), (unsigned) entry.height);
        // The height must split evenly into frames: a big knob's 27213 rows over 141 frames is 193
        // rows each, and a peak meter's 2620 over 20 is 131.
        EXPECT_EQ (entry.height % entry.frames, 0);

        // And JUCE decodes it to the same size, as the widgets load it.
        const auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), entry.width);
        EXPECT_EQ (image.getHeight(), entry.height);
    }
}

TEST (ResourceTable, LookupByNameFileNameAndNonsense)
{
    int size = -1;
    const char* wheel = BinaryData::getNamedResource ("J294_wheel_png", size);
    ASSERT_NE (wheel, nullptr);
    EXPECT_GT (size, 0);
    EXPECT_EQ (std::memcmp (wheel, pngSignature, sizeof pngSignature), 0);
    // The lookup returns the generated symbol's own pointer and size.
    EXPECT_EQ (wheel, BinaryData::J294_wheel_png);
    EXPECT_EQ (size, BinaryData::J294_wheel_pngSize);

    const struct
    {
        const char* name;
    } misses[] = { { "J294_wheel.png" }, { "" }, { "j294_wheel_png" }, { "J294_wheel_pn" }, { "nonsense" } };
    for (const auto& miss : misses)
    {
        // Reset to -1 each time, so the check below shows the lookup itself wrote 0 on a miss.
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (miss.name, size), nullptr) << miss.name;
        EXPECT_EQ (size, 0) << miss.name;
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (miss.name), nullptr) << miss.name;
    }

    size = -1;
    // A null name is a miss too, and the size is still set to 0.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    // The original-filename lookup maps a resource name back to its file name, leading underscore
    // included.
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("J294_wheel_png"), "J294_wheel.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("_J294_background_png"), "_J294_background.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("DejaVuSans_ttf"), "DejaVuSans.ttf");
}

TEST (ResourceTable, EveryNameFindsItsOwnData)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        int size = 0;
        // Each name is looked up as the list spells it, so every listed entry must be backed by
        // data of nonzero size.
        const char* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        EXPECT_NE (data, nullptr) << BinaryData::namedResourceList[i];
        EXPECT_GT (size, 0) << BinaryData::namedResourceList[i];
    }
}
