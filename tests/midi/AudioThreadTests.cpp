// The audio-thread side of the controller map allocates nothing, learning included.
#include "MidiTestSupport.h"

#include "support/CountAllocations.h"

using namespace j294test;
using namespace ParameterIds;

namespace
{
class AudioThreadSide : public MapTest
{
};
} // namespace

// Everything the map could need is prepared before counting starts: bindings, a block with
// reserved room already filled, and an armed parameter. Only the three calls inside the counting
// scope are measured.
TEST_F (AudioThreadSide, ControlChangesAndLearningAllocateNothing)
{
    bind ({ { 7, driveId }, { 9, driveId }, { 64, bypassId } });
    juce::MidiBuffer block;
    block.ensureSize (256);
    for (int i = 0; i < 16; ++i)
        block.addEvent (juce::MidiMessage::controllerEvent (i + 1, i % 2 == 0 ? 7 : 64, i * 8), i);
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 20);
    ASSERT_TRUE (map.armLearn (mixId));

    int allocations = 0;
    {
        CountAllocations counting;
        map.handleControllerMessage (20, 127); // learns
        map.handleControlChanges (block);      // plays
        map.handleControllerMessage (300, 1);  // ignored
        allocations = counting.count();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (map.ccForParameter (mixId), 20);
    // Value 127 maps to 127/127 = 1.0, so the learning call also moved Mix in the same step.
    EXPECT_EQ (parameter (mixId).getValue(), 1.0f);
}
