// One picture of the whole skin: the panel assembled as the editor shows it, then every strip with
// sampled frames, for judging the artwork at a glance.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace skingen
{
juce::Image makeContactSheet (const std::map<juce::String, juce::Image>& images);
}
