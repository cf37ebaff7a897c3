// The controller map in memory: the mappable list, learning, controller messages, queries and removal.
#include "MidiTestSupport.h"

using namespace j294test;
using namespace ParameterIds;

namespace
{
class ControllerMap : public MapTest
{
};
} // namespace

// The map indexes the nine automatable parameters in the order listed here. The info-dump
// parameter is not in the list, so it has index -1 and cannot be armed.
TEST_F (ControllerMap, MappableListIsTheAutomatableParametersInHostOrder)
{
    const juce::String* expected[] = { &depthId, &driveId, &sagId, &biasId, &mismatchId,
                                       &inputId, &trimId,  &mixId, &bypassId };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (map.indexOfParameter (*expected[i]), i) << *expected[i];

    EXPECT_EQ (map.indexOfParameter (infoDumpId), -1);
    EXPECT_FALSE (map.armLearn (infoDumpId));
    // An upper-cased copy of the drive ID must not match.
    EXPECT_EQ (map.indexOfParameter ("VN_J294_DRIVE_S"), -1) << "IDs compare case-sensitively";
}

// With no mapping files present, a new map has no bindings and is not dirty. Nothing is armed
// (index -1) and learn mode is off.
TEST_F (ControllerMap, FreshInstanceWithoutFilesMapsNothing)
{
    EXPECT_TRUE (map.listMappings().empty());
    for (const auto& id : processor.parameterIds)
        EXPECT_EQ (map.ccForParameter (id), -1) << id;
    EXPECT_FALSE (map.dirty);
    EXPECT_EQ (map.armedIndex, -1);
    EXPECT_FALSE (map.learnActive);
}

TEST_F (ControllerMap, ArmedParameterLearnsTheNextControllerAndIsMovedByIt)
{
    ValueRecorder drive (parameter (driveId));
    ASSERT_TRUE (map.armLearn (driveId));
    EXPECT_TRUE (map.isArmed (driveId));
    EXPECT_FALSE (map.isArmed (sagId));

    // Control Change 7 at 127 on channel 10: the channel never reaches the map.
    juce::MidiBuffer block;
    // Channel 10 is used on purpose. A binding is keyed by controller number alone, so learning
    // works from any channel.
    block.addEvent (juce::MidiMessage::controllerEvent (10, 7, 127), 0);
    map.handleControlChanges (block);

    EXPECT_EQ (map.listMappings(), (Mappings { { 7, driveId } }));
    EXPECT_EQ (map.ccForParameter (driveId), 7);
    EXPECT_EQ (parameter (driveId).getValue(), 1.0f);
    // ValueRecorder collects every value the parameter receives. A single entry shows that
    // learning and playing happen in the same call, and the value is not applied twice.
    EXPECT_EQ (drive.values, (std::vector<float> { 1.0f })) << "the learning message already moves the parameter";
    EXPECT_TRUE (map.dirty);
    EXPECT_EQ (map.armedIndex, -1);
    EXPECT_FALSE (map.isArmed (driveId));

    // The arming was consumed: the next controller only plays whatever it drives (nothing here).
    map.dirty = false;
    map.handleControllerMessage (8, 0);
    EXPECT_EQ (map.listMappings(), (Mappings { { 7, driveId } }));
    EXPECT_FALSE (map.dirty);
    EXPECT_EQ (drive.values.size(), 1u);
}

// The divisor is 127, not 128: 64 becomes 64/127 ≈ 0.504 rather than 0.5, and 1 becomes 1/127.
// Playing a bound controller never sets dirty.
TEST_F (ControllerMap, ControllerValueIsHandedOverAsValueOver127)
{
    bind ({ { 7, driveId }, { 64, bypassId } });
    ValueRecorder drive (parameter (driveId));

    for (const int value : { 0, 64, 127, 1 })
        map.handleControllerMessage (7, value);

    EXPECT_EQ (drive.values, (std::vector<float> { 0.0f, 64.0f / 127.0f, 1.0f, 1.0f / 127.0f }));
    EXPECT_FALSE (map.dirty) << "playing a controller changes no binding";

    // A switch goes through the same path: the parameter itself decides what on means.
    map.handleControllerMessage (64, 127);
    EXPECT_EQ (parameter (bypassId).getValue(), 1.0f);
    map.handleControllerMessage (64, 0);
    EXPECT_EQ (parameter (bypassId).getValue(), 0.0f);
}

// Drive starts on controllers 7 and 9. Learning controller 20 for Drive drops both earlier
// bindings, while Mix on 30 is left alone.
TEST_F (ControllerMap, RelearningReleasesEveryEarlierControllerOfTheParameter)
{
    bind ({ { 7, driveId }, { 9, driveId }, { 30, mixId } });

    ASSERT_TRUE (map.armLearn (driveId));
    map.handleControllerMessage (20, 0);

    EXPECT_EQ (map.listMappings(), (Mappings { { 20, driveId }, { 30, mixId } }));
    EXPECT_TRUE (map.dirty);
}

// Drive's recorder stays empty. The controller is handed to Sag, and only Sag gets the value, so
// the old binding is not played on the way.
TEST_F (ControllerMap, LearningStealsTheControllerFromAnotherParameter)
{
    bind ({ { 7, driveId } });
    ValueRecorder drive (parameter (driveId));

    ASSERT_TRUE (map.armLearn (sagId));
    map.handleControllerMessage (7, 127);

    EXPECT_EQ (map.listMappings(), (Mappings { { 7, sagId } }));
    EXPECT_EQ (map.ccForParameter (driveId), -1);
    EXPECT_EQ (parameter (sagId).getValue(), 1.0f);
    EXPECT_TRUE (drive.values.empty());
}

// Both range ends, 0 and 127, are bound. Any wrap or clamp of the out-of-range numbers, including
// INT_MAX, would therefore show up as a value on Drive or Mix.
TEST_F (ControllerMap, ControllerNumbersOutsideTheRangeChangeNothing)
{
    bind ({ { 0, driveId }, { 127, mixId } });
    ValueRecorder drive (parameter (driveId));
    ValueRecorder mix (parameter (mixId));
    ASSERT_TRUE (map.armLearn (sagId));

    for (const int cc : { 128, 200, -1, -128, 255, 0x7fffffff })
        map.handleControllerMessage (cc, 127);

    EXPECT_TRUE (map.isArmed (sagId)) << "an invalid controller does not even consume the arming";
    EXPECT_EQ (map.listMappings(), (Mappings { { 0, driveId }, { 127, mixId } }));
    EXPECT_FALSE (map.dirty);
    EXPECT_TRUE (drive.values.empty());
    EXPECT_TRUE (mix.values.empty());
}

// Failed arming attempts, for an unknown ID or a non-mappable one, return false and keep the
// earlier arming in place.
TEST_F (ControllerMap, ArmingUnknownParameterFailsAndKeepsTheEarlierArming)
{
    ASSERT_TRUE (map.armLearn (driveId));
    EXPECT_FALSE (map.armLearn ("vn_j294_nothing_s"));
    EXPECT_FALSE (map.armLearn (infoDumpId));
    EXPECT_TRUE (map.isArmed (driveId));
    EXPECT_FALSE (map.isArmed ("vn_j294_nothing_s"));

    // Arming another parameter replaces the first.
    ASSERT_TRUE (map.armLearn (mixId));
    EXPECT_FALSE (map.isArmed (driveId));
    map.handleControllerMessage (3, 0);
    EXPECT_EQ (map.listMappings(), (Mappings { { 3, mixId } }));
}

TEST_F (ControllerMap, DisarmedParameterLearnsNothingAndTheControllerPlaysItsBinding)
{
    // What the editor does when learn mode is switched off while a parameter is armed.
    bind ({ { 7, driveId } });
    // Switching learn mode off also clears armedIndex. A later controller then plays its existing
    // binding instead of being learned by the formerly armed Sag.
    map.learnActive = true;
    ASSERT_TRUE (map.armLearn (sagId));
    map.learnActive = false;
    map.armedIndex.exchange (-1);

    map.handleControllerMessage (7, 127);

    EXPECT_EQ (map.listMappings(), (Mappings { { 7, driveId } }));
    EXPECT_EQ (parameter (driveId).getValue(), 1.0f);
    EXPECT_FALSE (map.dirty);
}

// Of the seven events, only the two control changes reach Drive, including the one on channel 16.
// The note, aftertouch, pitch wheel and program change that reuse number 7 are skipped. So is the
// sysex message, even though its payload bytes resemble a controller message.
TEST_F (ControllerMap, OnlyThreeByteControlChangesOfTheBlockReachTheMap)
{
    bind ({ { 7, driveId } });
    ValueRecorder drive (parameter (driveId));

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 7, (juce::uint8) 100), 0);
    block.addEvent (juce::MidiMessage::aftertouchChange (1, 7, 50), 1);
    block.addEvent (juce::MidiMessage::pitchWheel (1, 0x3fff), 2);
    block.addEvent (juce::MidiMessage::programChange (1, 7), 3);
    block.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 4);
    block.addEvent (juce::MidiMessage::controllerEvent (16, 7, 20), 5);
    const juce::uint8 sysex[] = { 0xb0, 7, 30 };
    block.addEvent (juce::MidiMessage::createSysExMessage (sysex, 3), 6);

    map.handleControlChanges (block);

    EXPECT_EQ (drive.values, (std::vector<float> { 10.0f / 127.0f, 20.0f / 127.0f }));
}

// Drive is bound to 90 and 3. ccForParameter reports the lowest, 3, and listMappings is sorted by
// controller number whatever the bind order.
TEST_F (ControllerMap, LowestControllerIsReportedAndRemovalTakesThemAll)
{
    bind ({ { 90, driveId }, { 3, driveId }, { 50, mixId } });

    EXPECT_EQ (map.ccForParameter (driveId), 3);
    EXPECT_EQ (map.listMappings(), (Mappings { { 3, driveId }, { 50, mixId }, { 90, driveId } }));

    map.removeParameter (driveId);
    EXPECT_EQ (map.listMappings(), (Mappings { { 50, mixId } }));
    EXPECT_EQ (map.ccForParameter (driveId), -1);
    EXPECT_TRUE (map.dirty);
}

// removeController takes both the controller and the parameter it should drive. Here it removes
// only that one pair.
TEST_F (ControllerMap, RemovingOneControllerKeepsTheParametersOtherControllers)
{
    bind ({ { 90, driveId }, { 3, driveId }, { 50, mixId } });

    EXPECT_TRUE (map.removeController (90, driveId));
    EXPECT_EQ (map.listMappings(), (Mappings { { 3, driveId }, { 50, mixId } }));
    EXPECT_TRUE (map.dirty);
}

// Each case misses the single pair (7, Sag) through a wrong parameter, wrong controller,
// out-of-range number or unknown ID. All of them return false and leave dirty unset.
TEST_F (ControllerMap, RemovingAControllerThatNoLongerDrivesTheParameterChangesNothing)
{
    bind ({ { 7, sagId } }); // say controller 7 was learned by Sag after a row showed it on Drive

    struct Case { int cc; juce::String id; };
    for (const auto& c : { Case { 7, driveId }, Case { 8, sagId }, Case { -1, sagId }, Case { 128, sagId },
                           Case { 7, "vn_j294_nothing_s" } })
    {
        EXPECT_FALSE (map.removeController (c.cc, c.id)) << c.cc << " " << c.id;
    }
    EXPECT_EQ (map.listMappings(), (Mappings { { 7, sagId } }));
    EXPECT_FALSE (map.dirty);
}

// dirty is set only when a removal or clear actually dropped a binding. On a clean map,
// saveCurrentIfDirty returns false and creates no Current file.
TEST_F (ControllerMap, RemovalAndClearingMarkChangesOnlyWhenSomethingWasBound)
{
    bind ({ { 50, mixId } });

    map.removeParameter (driveId); // bound to nothing
    map.removeParameter ("vn_j294_nothing_s");
    EXPECT_FALSE (map.dirty);
    EXPECT_EQ (map.listMappings(), (Mappings { { 50, mixId } }));

    map.clearAll();
    EXPECT_TRUE (map.dirty);
    EXPECT_TRUE (map.listMappings().empty());

    map.dirty = false;
    map.clearAll(); // already empty
    EXPECT_FALSE (map.dirty);
    EXPECT_FALSE (map.saveCurrentIfDirty());
    EXPECT_FALSE (currentMapFile().exists()) << "nothing changed, so nothing is written";
}
