// Running the preset browser's background scan to its hand-back from code that owns the message
// loop: the render tool, the tests and the benchmarks.
#pragma once

#include "ui/browser/VNBankBrowser.h"

namespace j294tools
{
/** Starts a scan (unless one runs) and runs the message loop until a new index has been handed
    back, for at most about five seconds. True when one was. */
inline bool runScanToHandBack (VNBankBrowser& browser)
{
    const auto before = browser.bankIndex;
    browser.startScan();
    for (int i = 0; i < 500 && (browser.fingerprintThread.isThreadRunning() || browser.bankIndex == before); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return browser.bankIndex != before;
}
} // namespace j294tools
