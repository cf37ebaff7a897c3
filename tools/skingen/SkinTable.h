// The skin's images: file names, pixel sizes and stacked frame counts, in the resource table's order.
#pragma once

#include <array>

namespace skingen
{
struct ImageSpec
{
    const char* fileName;
    int width;
    int height; // the whole strip
    int frames; // stacked top to bottom, each height / frames pixels high
};

// The two fonts precede these in the resource table; they are copied, not drawn.
inline constexpr std::array<ImageSpec, 30> skinImages { {
    { "J294_button_MATCH.png", 85, 168, 2 },
    { "J294_button_POWER.png", 85, 168, 2 },
    { "J294_knob_big1.png", 202, 27213, 141 },
    { "J294_knob_big2.png", 202, 27213, 141 },
    { "J294_knob_big3.png", 203, 27213, 141 },
    { "J294_knob_big4.png", 203, 27213, 141 },
    { "J294_knob_sml1.png", 141, 19740, 141 },
    { "J294_knob_sml2.png", 141, 19740, 141 },
    { "J294_knob_sml3.png", 140, 19881, 141 },
    { "J294_knob_sml4.png", 141, 19740, 141 },
    { "J294_led_GRN.png", 65, 130, 2 },
    { "J294_led_RED.png", 66, 130, 2 },
    { "J294_meter_PK_IN.png", 19, 2620, 20 },
    { "J294_meter_PK_IN_hold.png", 19, 2620, 20 },
    { "J294_meter_PK_OUT.png", 19, 2620, 20 },
    { "J294_meter_PK_OUT_hold.png", 19, 2620, 20 },
    { "J294_meter_corellation.png", 323, 1340, 20 },
    { "J294_needle_SQ1.png", 166, 24252, 141 },
    { "J294_needle_SQ2.png", 166, 24252, 141 },
    { "J294_needle_VU_IN.png", 364, 26508, 141 },
    { "J294_needle_VU_OUT.png", 364, 26508, 141 },
    { "J294_wheel.png", 72, 752, 16 },
    { "_J294_background.png", 1820, 1010, 1 },
    { "J294_icon_arrow_next_2f.png", 39, 76, 2 },
    { "J294_icon_arrow_previous_2f.png", 39, 76, 2 },
    { "J294_icon_menu_2f.png", 62, 76, 2 },
    { "J294_icon_state_copy_4f.png", 64, 152, 4 },
    { "J294_icon_state_switch_2f.png", 96, 76, 2 },
    { "J294_icon_tips_2f.png", 40, 76, 2 },
    { "J294_icon_bypass_2f.png", 60, 76, 2 },
} };
}
