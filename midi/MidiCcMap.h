// The MIDI controller map: Control Change numbers to host parameters, learning, and the mapping files.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

/** The per-user folder of the Current and Default mapping files
    ($XDG_CONFIG_HOME or ~/.config, then "Velloran MIDI/J294 Tenvora"). The first call in a process
    also moves the folder of the earlier layout from the home folder. The folder is not created. */
juce::File midiMapFolder();
/** "Current.j294midi" in the mapping folder: rewritten after every change, read first at start-up. */
juce::File currentMapFile();
/** "Default.j294midi" in the mapping folder: read at start-up when Current cannot be used. */
juce::File defaultMapFile();
/** Deletes the Default mapping file; ok when there is none. On failure the message says why, in
    words for the user. */
juce::Result removeDefaultMapFile();

/** Moves the folder `relativePart` of the home folder to `newFolder`, never replacing anything and
    never going through a symbolic link, then removes the old parent folder when it is left empty.
    Does nothing when there is no old folder or anything exists at `newFolder`. midiMapFolder runs
    it once per process; it is public so that the cases can be tested one by one. */
void migrateMidiMapFolder (const juce::String& relativePart, const juce::File& newFolder);

namespace midimap_detail
{
/** Makes the next midiMapFolder call look for the earlier layout's folder again, for a process whose
    home changed (the tests give every test a home of its own). */
void forgetMigration();
}

/** Binds MIDI controller numbers 0..127 to the processor's mappable parameters. One per processor.

    Only handleControllerMessage runs on the audio thread; everything else runs on the message
    thread. The two sides share nothing but atomics, so neither ever waits for the other. */
class MidiCcMap
{
public:
    static constexpr int numControllers = 128;
    static constexpr int unmapped = -1;
    static inline const juce::String fileExtension { ".j294midi" };
    static inline const juce::String rootTag { "J294MIDIMAP" };

    /** Holds the tree without owning it; nothing is mappable until initialise. */
    explicit MidiCcMap (juce::AudioProcessorValueTreeState* parameterTree);

    /** Builds the mappable list from the processor's parameters and loads the Current file, or else
        the Default file. Call once from the processor's constructor, before any audio callback. */
    void initialise();

    /** Audio thread: learns when a parameter is armed, then moves the controller's parameter to
        value / 127. Allocates nothing and takes no lock of its own. */
    void handleControllerMessage (int cc, int value) noexcept;

    /** Audio thread: hands every Control Change of the block (any channel) to
        handleControllerMessage, in buffer order. */
    void handleControlChanges (const juce::MidiBuffer& midi) noexcept;

    bool armLearn (const juce::String& parameterId);
    bool isArmed (const juce::String& parameterId) const;
    int indexOfParameter (const juce::String& parameterId) const;
    /** The lowest controller that drives the parameter, or -1. */
    int ccForParameter (const juce::String& parameterId) const;
    /** Every valid binding as (controller, parameter ID), in ascending controller order. */
    std::vector<std::pair<int, juce::String>> listMappings() const;
    void removeParameter (const juce::String& parameterId);
    /** Unbinds one controller, but only while it still drives the given parameter: a controller
        learned anew since the caller looked keeps its new binding. Returns whether it was unbound. */
    bool removeController (int cc, const juce::String& parameterId);
    void clearAll();

    /** Writes the Current file when the bindings changed since the last successful write. A failed
        write leaves the map marked as changed, so the next call tries again. Returns whether a
        write took place and succeeded. */
    bool saveCurrentIfDirty();

    /** Writes every binding into a mapping file. On failure the earlier file stays as it was and the
        message says why, in words for the user ("the disk is full"). */
    juce::Result saveToFile (const juce::File& file) const;
    /** Replaces every binding with those of a mapping document; false, changing nothing, when the
        root is not a mapping document. */
    bool loadFromXml (const juce::XmlElement& root);
    /** Replaces every binding with those of a mapping file. On failure nothing changes and the
        message says why, in words for the user ("it is not a MIDI mapping file"). */
    juce::Result loadFromFile (const juce::File& file);

    /** The editor's MIDI LEARN switch. The map itself never reads it. */
    std::atomic<bool> learnActive { false };

private:
    bool isValidPosition (int position) const noexcept;
    juce::XmlElement createXml() const;

    juce::AudioProcessorValueTreeState* apvts = nullptr;
    // Both lists are written only by initialise, before audio starts, and only read afterwards.
    std::vector<juce::RangedAudioParameter*> mappableParameters;
    std::vector<juce::String> mappableIds;
    // Entry cc holds the position in the mappable list of the parameter that controller cc drives.
    std::array<std::atomic<int>, numControllers> entries;

public:
    /** Position of the parameter waiting to learn a controller, or -1. The editor exchanges it with
        -1 to disarm when learn mode is switched off. */
    std::atomic<int> armedIndex { unmapped };
    /** The bindings changed since the last successful write of the Current file. */
    std::atomic<bool> dirty { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCcMap)
};
