// Bank scan and search costs on a bank of 10,000 presets in 200 folders (warm file cache).
#include "presets/BankIndex.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/SearchFolding.h"
#include "support/BenchMain.h"
#include "tools/support/ToolSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sys/resource.h>

namespace
{
constexpr int folderCount = 200;
constexpr int presetsPerFolder = 50;

const char* const adjectives[] = { "Warm", "Dark", "Bright", "Soft", "Hard", "Wide", "Thin", "Fat" };
const char* const nouns[] = { "Pad", "Lead", "Bass", "Drums", "Vocal", "Keys", "Strings", "Guitar" };

/** The benchmark bank, built once in a temporary folder and removed at exit. */
class Bank
{
public:
    Bank()
    {
        root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("bank");
        root.createDirectory();
        for (int f = 0; f < folderCount; ++f)
        {
            const auto folder = root.getChildFile ("Folder " + juce::String (f));
            folder.createDirectory();
            for (int p = 0; p < presetsPerFolder; ++p)
            {
                const int n = f * presetsPerFolder + p;
                PresetData record;
                record.note = juce::String (adjectives[n % 8]) + " " + nouns[(n / 8) % 8] + " number " + juce::String (n)
                              + " for transmitter colour";
                record.tags = { adjectives[(n / 3) % 8], nouns[(n / 5) % 8] };
                record.params["vn_j294_drive_s"] = (float) (n % 100);
                record.params["vn_j294_mix_s"] = 1.0f;
                writePresetFile (folder.getChildFile (juce::String (adjectives[n % 8]) + " " + nouns[(n / 7) % 8] + " "
                                                      + juce::String (n) + ".J294Preset"),
                                 record);
            }
        }
    }

    ~Bank() { j294tools::removeTree (root); }

    /** An index with every file read, built by repeated budget-limited scans. */
    std::shared_ptr<BankIndex> fullIndex() const
    {
        std::shared_ptr<BankIndex> index;
        do
        {
            auto next = std::make_shared<BankIndex>();
            rebuildIndex (root, nullptr, *next, index.get(), BankScan::readBudget);
            index = next;
        } while (index->unreadCount > 0);
        return index;
    }

    juce::File root;
};

Bank& bank()
{
    static Bank instance;
    return instance;
}

/** Splits a benchmark's time into user and kernel time per iteration: the walk's system calls are
    kernel time that no change to the index building can save. */
class UserAndSystemTime
{
public:
    UserAndSystemTime() { ::getrusage (RUSAGE_THREAD, &start); }

    void report (benchmark::State& state) const
    {
        rusage end {};
        ::getrusage (RUSAGE_THREAD, &end);
        const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
        const auto iterations = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
        state.counters["user_ms"] = (ms (end.ru_utime) - ms (start.ru_utime)) / iterations;
        state.counters["system_ms"] = (ms (end.ru_stime) - ms (start.ru_stime)) / iterations;
    }

private:
    rusage start {};
};

void BM_FirstScan (benchmark::State& state)
{
    for (auto _ : state)
    {
        BankIndex index;
        rebuildIndex (bank().root, nullptr, index, nullptr, BankScan::readBudget);
        benchmark::DoNotOptimize (index.entries.data());
        state.counters["unread"] = index.unreadCount;
    }
}

void BM_FullIndexByRepeatedScans (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto index = bank().fullIndex();
        benchmark::DoNotOptimize (index.get());
        state.counters["entries"] = (double) index->entries.size();
    }
}

void BM_RescanNothingChanged (benchmark::State& state)
{
    const auto previous = bank().fullIndex();
    const UserAndSystemTime times;
    for (auto _ : state)
    {
        BankIndex index;
        rebuildIndex (bank().root, nullptr, index, previous.get(), BankScan::readBudget);
        benchmark::DoNotOptimize (index.entries.data());
    }
    times.report (state);
}

void BM_FingerprintOnly (benchmark::State& state)
{
    const UserAndSystemTime times;
    for (auto _ : state)
    {
        int noBudget = 0;
        benchmark::DoNotOptimize (scanBankFolder (bank().root, bank().root, nullptr, nullptr, nullptr, noBudget));
    }
    times.report (state);
}

void BM_TwoWordSearch (benchmark::State& state)
{
    const auto index = bank().fullIndex();
    int hits = 0;
    for (auto _ : state)
    {
        const auto words = splitSearchTokens ("warm bass");
        hits = 0;
        for (const auto& entry : index->entries)
        {
            bool all = true;
            for (const auto& word : words)
                all = all && matchesSearchToken (word, entry.searchText, entry.foldedTags);
            hits += all ? 1 : 0;
        }
        benchmark::DoNotOptimize (hits);
    }
    state.counters["hits"] = hits;
}

/** The count behind a folder's menu and its delete question, for a folder of 50 presets that also
    holds a link to /usr: the link is one entry, never a walk of the system's files. */
void BM_FolderMenuCountBesideALinkToALargeTree (benchmark::State& state)
{
    const auto folder = bank().root.getChildFile ("Folder 0");
    const auto link = folder.getChildFile ("usr");
    juce::File ("/usr").createSymbolicLink (link, true);
    FolderContents contents;
    for (auto _ : state)
    {
        contents = countFolderContents (folder);
        benchmark::DoNotOptimize (contents.presets);
    }
    link.deleteFile();
    state.counters["presets"] = contents.presets;
    state.counters["others"] = contents.otherFiles;
}

/** The same count for the whole bank of 10,000 presets, the largest folder a menu could ask about. */
void BM_FolderMenuCountOfTheWholeBank (benchmark::State& state)
{
    FolderContents contents;
    for (auto _ : state)
    {
        contents = countFolderContents (bank().root);
        benchmark::DoNotOptimize (contents.presets);
    }
    state.counters["presets"] = contents.presets;
}

void BM_FoldSearchText (benchmark::State& state)
{
    const juce::String text (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x80\x93 Warm Pad 42 Folder 7 A soft \xc3\x86ther pad for the transmitter Warm Pad"));
    for (auto _ : state)
        benchmark::DoNotOptimize (foldForSearch (text));
}
} // namespace

BENCHMARK (BM_FirstScan)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullIndexByRepeatedScans)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_RescanNothingChanged)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FingerprintOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TwoWordSearch)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FoldSearchText)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FolderMenuCountBesideALinkToALargeTree)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FolderMenuCountOfTheWholeBank)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Writing presets establishes the bank root, inside the private home runWithJuce provides.
    return j294bench::runWithJuce (argc, argv, [] { bank(); });
}
