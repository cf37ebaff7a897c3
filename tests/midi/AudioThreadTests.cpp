// The audio-thread side of the controller map allocates nothing, learning included.
#include "MidiTestSupport.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocations;
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Counted only on the thread that asks for it, so JUCE's own threads are left alone.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace j294test;
using namespace ParameterIds;

namespace
{
class AudioThreadSide : public MapTest
{
};
} // namespace

TEST_F (AudioThreadSide, ControlChangesAndLearningAllocateNothing)
{
    bind ({ { 7, driveId }, { 9, driveId }, { 64, bypassId } });
    juce::MidiBuffer block;
    block.ensureSize (256);
    for (int i = 0; i < 16; ++i)
        block.addEvent (juce::MidiMessage::controllerEvent (i + 1, i % 2 == 0 ? 7 : 64, i * 8), i);
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 20);
    ASSERT_TRUE (map.armLearn (mixId));

    countingAllocations = true;
    map.handleControllerMessage (20, 127); // learns
    map.handleControlChanges (block);      // plays
    map.handleControllerMessage (300, 1);  // ignored
    countingAllocations = false;

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (map.ccForParameter (mixId), 20);
    EXPECT_EQ (parameter (mixId).getValue(), 1.0f);
}
