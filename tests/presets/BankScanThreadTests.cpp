// The scan thread's hand-over: on the message thread, with the generation it was started with, and
// never to a receiver that is gone or after a stop request.
#include "presets/BankScanThread.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
std::atomic<int> deliveries { 0 };

/** Stands in for the preset browser: a component that owns the thread and receives its results. */
class Receiver : public juce::Component, public BankIndexReceiver
{
public:
    void applyNewIndex (juce::int64 fingerprint, std::shared_ptr<BankIndex> index, int generation) override
    {
        ++deliveries;
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        lastFingerprint = fingerprint;
        lastIndex = std::move (index);
        lastGeneration = generation;
    }

    bool onMessageThread = false;
    juce::int64 lastFingerprint = -1;
    std::shared_ptr<BankIndex> lastIndex;
    int lastGeneration = -1;

    BankFingerprintThread thread { this };
};

/** Runs the message loop until a delivery arrived or the scan is certainly over and its message
    handled. */
void pumpUntilDelivered (int expected)
{
    for (int i = 0; i < 500 && deliveries.load() < expected; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void pumpPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

void writeBank (int presets)
{
    PresetData record;
    record.params["vn_j294_mix_s"] = 1.0f;
    for (int i = 0; i < presets; ++i)
        ASSERT_TRUE (writePresetFile (presetBankRoot().getChildFile ("Folder/P" + juce::String (i) + ".J294Preset"), record));
}
} // namespace

/** Counts deliveries from zero for each test, also when one process runs them all. */
class BankScanThread : public ::testing::Test
{
protected:
    void SetUp() override { deliveries = 0; }
};

TEST_F (BankScanThread, HandsTheIndexOverOnTheMessageThread)
{
    writeBank (5);
    Receiver receiver;
    EXPECT_EQ (receiver.thread.getThreadName(), "J294 preset bank poll");

    receiver.thread.generation = 7;
    receiver.thread.startThread();
    pumpUntilDelivered (1);

    ASSERT_EQ (deliveries.load(), 1);
    EXPECT_TRUE (receiver.onMessageThread);
    EXPECT_EQ (receiver.lastGeneration, 7);
    ASSERT_NE (receiver.lastIndex, nullptr);
    EXPECT_EQ (receiver.lastIndex->entries.size(), 5u);
    int noBudget = 0;
    EXPECT_EQ (receiver.lastFingerprint, scanBankFolder (presetBankRoot(), presetBankRoot(), nullptr, nullptr, nullptr, noBudget));

    // The next start gets the current index back as previous and reuses its entries.
    receiver.thread.waitForThreadToExit (-1);
    receiver.thread.previous = receiver.lastIndex;
    receiver.thread.generation = 8;
    const auto firstIndex = receiver.lastIndex;
    receiver.thread.startThread();
    pumpUntilDelivered (2);
    ASSERT_EQ (deliveries.load(), 2);
    EXPECT_EQ (receiver.lastGeneration, 8);
    EXPECT_NE (receiver.lastIndex, firstIndex);
    EXPECT_EQ (receiver.lastIndex->entries.size(), 5u);
}

TEST_F (BankScanThread, NothingArrivesAfterTheReceiverIsGone)
{
    writeBank (3);
    auto gone = std::make_unique<Receiver>();
    Receiver staying;
    gone->thread.startThread();
    staying.thread.startThread();
    // Both results are posted, neither delivered yet.
    gone->thread.waitForThreadToExit (-1);
    staying.thread.waitForThreadToExit (-1);

    gone.reset();
    pumpUntilDelivered (1);
    pumpPendingMessages();
    EXPECT_EQ (deliveries.load(), 1);
    EXPECT_NE (staying.lastIndex, nullptr);
}

TEST_F (BankScanThread, AStoppedScanPostsNothing)
{
    writeBank (3);
    Receiver receiver;
    receiver.thread.signalThreadShouldExit();
    receiver.thread.run();  // the body, as a stop request just after the start would meet it
    pumpPendingMessages();
    EXPECT_EQ (deliveries.load(), 0);
}

TEST_F (BankScanThread, AMissingBankRootHandsBackAnEmptyIndex)
{
    presetBankRoot().deleteRecursively();
    Receiver receiver;
    receiver.thread.generation = 3;
    receiver.thread.startThread();
    pumpUntilDelivered (1);
    ASSERT_EQ (deliveries.load(), 1);
    EXPECT_EQ (receiver.lastIndex, nullptr);
    EXPECT_EQ (receiver.lastFingerprint, 0);
    EXPECT_EQ (receiver.lastGeneration, 3);
}
