// Closing the window while audio runs and the timer and posted calls are pending leaves nothing
// behind that points into the closed editor (the sanitizer build checks the memory).
#include "EditorTestSupport.h"

#include "tools/support/BusyProgramme.h"

#include <atomic>
#include <thread>

using editortest::EditorFixture;

TEST (EditorTeardown, WindowsOpenAndCloseWhileTheAudioThreadAndTheTimerRun)
{
    EditorFixture f;
    f.processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        j294tools::BusyProgramme programme;
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            programme.render (block, 256);
            f.processor.processBlock (block, midi);
        }
    });

    for (int round = 0; round < 5; ++round)
    {
        auto& editor = f.open();
        editor.clock = [] { return juce::Time::getMillisecondCounter(); };
        editortest::dispatchFor (120); // the real timer ticks a few times
        editor.setScaleFactor (1.25f); // a new scale leaves a nudge pending
        f.processor.neutraliseMask.store (0x04);
        f.close();
        EXPECT_EQ (f.processor.neutraliseMask.load(), 0);
        editortest::dispatchFor (40);
    }

    running = false;
    audio.join();
}
