// The bank scan thread: rebuild the index, post it to the message thread.
#include "presets/BankScanThread.h"

#include "presets/PresetBank.h"

BankFingerprintThread::~BankFingerprintThread()
{
    stopScan();
}

void BankFingerprintThread::stopScan()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void BankFingerprintThread::run()
{
    // Own references, so the owner may replace its index while the scan runs.
    const auto previousIndex = previous;
    const int scanGeneration = generation;

    auto index = std::make_shared<BankIndex>();
    const bool complete = rebuildIndex (presetBankRoot(), this, *index, previousIndex.get(), BankScan::readBudget);

    if (threadShouldExit())
        return;

    const auto fingerprint = complete ? index->fingerprint : (juce::int64) 0;
    if (! complete)
        index.reset();

    juce::MessageManager::callAsync ([target = browserRef, receiver = receiver, fingerprint, index, scanGeneration]
    {
        if (target.get() != nullptr)
            receiver->applyNewIndex (fingerprint, index, scanGeneration);
    });
}
