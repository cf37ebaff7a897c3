// The background bank scan: one run builds one new BankIndex and hands it to its receiver on the
// message thread. The preset browser owns one and names it VNBankBrowser::FingerprintThread.
#pragma once

#include "presets/BankIndex.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the browser implements to receive a finished scan (on the message thread). index is empty
    when the bank root is no folder; fingerprint is then 0. */
class BankIndexReceiver
{
public:
    virtual ~BankIndexReceiver() = default;
    virtual void applyNewIndex (juce::int64 fingerprint, std::shared_ptr<BankIndex> index, int generation) = 0;
};

/** Scans the bank once per start. The owner sets previous and generation before each start; the
    result goes back through juce::MessageManager::callAsync, guarded by a weak reference to the
    owner, so a result that arrives after the owner is gone is dropped. */
class BankFingerprintThread : public juce::Thread
{
public:
    /** owner: a juce::Component that is also a BankIndexReceiver, and owns this thread. */
    template <typename Owner>
    explicit BankFingerprintThread (Owner* owner)
        : juce::Thread ("J294 preset bank poll"),
          receiver (owner),
          browserRef (owner)
    {
    }

    ~BankFingerprintThread() override;

    void run() override;

    /** Asks a running scan to stop and waits for it. The walk polls threadShouldExit between
        entries, so this returns promptly; the thread is never killed, which could leave a lock of
        the C library or the allocator held for good. */
    void stopScan();

    /** The owner's current index, passed back so unchanged entries are reused; may be empty. */
    std::shared_ptr<const BankIndex> previous;
    /** Returned with the result, so the owner can tell which start it answers. */
    int generation = 0;

private:
    BankIndexReceiver* const receiver;
    /** The owner as a component, made on the message thread; copies of it cross to the scan thread. */
    const juce::WeakReference<juce::Component> browserRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankFingerprintThread)
};
