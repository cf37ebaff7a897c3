// referencerender: renders the engine's reference material through the processor for every case.
// "write" keeps the windows the processor tests compare against, "full" keeps complete renders, and
// "compare" measures two sets of complete renders (say, before and after an engine change) against
// the -120 dBFS bound.
#include "tools/support/ReferenceRender.h"
#include "tools/support/ToolSupport.h"

#include <cstdio>
#include <functional>

namespace
{
namespace ref = j294tools::reference;

// Prints the three command forms and returns 2, which main hands back for any unknown command or
// wrong argument count.
int usage()
{
    std::fprintf (stderr,
                  "usage: referencerender write FILE           render every case and store its windows in FILE\n"
                  "       referencerender full DIR             render every case completely into DIR/<case>.f64\n"
                  "       referencerender compare DIR_A DIR_B  largest difference of every case, against -120 dBFS\n"
                  "A complete render is raw little-endian float64 with its frames interleaved.\n");
    return 2;
}

// Relative paths are resolved against the working directory; getChildFile leaves an absolute path
// as it is.
juce::File argumentFile (const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** Renders every case in a private home and hands each render to `use`; stops at the first case
    `use` fails. */
bool renderEveryCase (const std::function<bool (const ref::Case&, const ref::Render&, int latency)>& use)
{
    // An empty File marks that the private home folder could not be made, so no case is rendered.
    const auto home = j294tools::usePrivateHome ("referencerender");
    if (home == juce::File())
    {
        std::fprintf (stderr, "could not make a private home folder\n");
        return false;
    }

    auto ok = true;
    {
        // The JUCE initialiser lives only for the loop, so it is shut down before the home tree is
        // removed.
        juce::ScopedJuceInitialiser_GUI juceInit;
        for (const auto& c : ref::allCases())
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            int latency = 0;
            const auto render = ref::renderCase (c, &latency);
            // `ok` holds only the latest case's result; because the loop stops at the first false,
            // a false return always means the last printed case failed.
            ok = use (c, render, latency);
            std::printf ("%-37s latency %3d  %5.2f s%s\n", c.name().c_str(), latency,
                         (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, ok ? "" : "  FAILED");
            if (! ok)
                break;
        }
    }
    // Reached after a failed case too, since a failure only breaks the loop, so the private home
    // is removed either way.
    j294tools::removeTree (home);
    return ok;
}

int writeStored (const juce::File& file)
{
    ref::StoredReference reference;
    const auto rendered = renderEveryCase ([&] (const ref::Case& c, const ref::Render& render, int latency)
    {
        // Window places come from the sample rate and the latency the render reported, so the
        // stored windows follow the processor's delayed output.
        reference.push_back (ref::storeWindows (c.name(), render, ref::windowPlacesFor (c.sampleRate, latency)));
        return true;
    });
    // Nothing is written unless every case rendered; a failed render and a failed write both end
    // in the same message.
    if (! rendered || ! ref::writeStoredFile (file, reference))
    {
        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s: %zu cases, %lld bytes\n", file.getFullPathName().toRawUTF8(), reference.size(),
                 static_cast<long long> (file.getSize()));
    return 0;
}

//==============================================================================
juce::File fullRenderFile (const juce::File& folder, const ref::Case& c)
{
    return folder.getChildFile (c.name() + ".f64");
}

bool writeFullRender (const juce::File& file, const ref::Render& render)
{
    // Deleted first because FileOutputStream appends to an existing file; a second run would
    // otherwise grow the file, and readFullRender would then reject it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    // Frames are interleaved: with two channels the order is frame 0 channel 0, frame 0 channel 1,
    // frame 1 channel 0, and so on. The frame count comes from the first channel.
    for (size_t frame = 0; frame < render.front().size(); ++frame)
        for (const auto& channel : render)
            out.writeDouble (channel[frame]);
    out.flush();
    return out.getStatus().wasOk();
}

/** Reads a complete render of the case: false unless the file holds exactly its frames and channels. */
bool readFullRender (const juce::File& file, const ref::Case& c, ref::Render& render)
{
    // The expected size comes from the material length and the case's sample rate, not from the
    // file.
    const auto frames = static_cast<size_t> (ref::frameAt (ref::materialSeconds, c.sampleRate));
    const auto channels = static_cast<size_t> (c.channels);
    const auto expectedBytes = frames * channels * sizeof (double);

    juce::FileInputStream stream (file);
    juce::MemoryBlock bytes;
    // Asking for one byte more than expected makes a longer file fail as well as a shorter one: 2
    // channels of 1000 frames need 16000 bytes, and a read limit of 16001 returns 16001 for a
    // longer file.
    if (! stream.openedOk()
        || stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (expectedBytes + 1)) != expectedBytes)
        return false;

    // readDouble reads the same little-endian layout that writeDouble wrote in writeFullRender.
    juce::MemoryInputStream in (bytes, false);
    render.assign (channels, std::vector<double> (frames));
    for (size_t frame = 0; frame < frames; ++frame)
        for (auto& channel : render)
            channel[frame] = in.readDouble();
    return true;
}

int writeFull (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "could not create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    // Latency is ignored here: a complete render is kept exactly as the processor produced it.
    const auto rendered = renderEveryCase ([&] (const ref::Case& c, const ref::Render& render, int)
    {
        return writeFullRender (fullRenderFile (folder, c), render);
    });
    return rendered ? 0 : 1;
}

int compare (const juce::File& folderA, const juce::File& folderB)
{
    const auto cases = ref::allCases();
    int failed = 0;
    ref::Difference worst;
    std::string worstCase;

    for (const auto& c : cases)
    {
        ref::Render a, b;
        // A case that cannot be read in either folder counts as failed and never becomes the worst
        // case.
        if (! readFullRender (fullRenderFile (folderA, c), c, a) || ! readFullRender (fullRenderFile (folderB, c), c, b))
        {
            std::printf ("%-37s missing, or not a complete render, in one of the folders\n", c.name().c_str());
            ++failed;
            continue;
        }

        ref::Difference difference;
        // Every sample pair of every channel goes to take together with its channel and frame
        // index.
        for (size_t ch = 0; ch < a.size(); ++ch)
            for (size_t frame = 0; frame < a[ch].size(); ++frame)
                difference.take (a[ch][frame], b[ch][frame], static_cast<int> (ch), static_cast<std::int64_t> (frame));

        std::printf ("%-37s %s%s\n", c.name().c_str(), difference.describe().toRawUTF8(),
                     difference.withinTolerance() ? "" : "  EXCEEDS -120 dBFS");
        if (! difference.withinTolerance())
            ++failed;
        // An empty worstCase makes the first readable case the starting worst, whatever its
        // largest value.
        if (worstCase.empty() || difference.largest > worst.largest)
        {
            worst = difference;
            worstCase = c.name();
        }
    }

    // The PASS line names the largest difference over all cases; on failure only the count is
    // printed.
    if (failed == 0)
        std::printf ("verdict: PASS, all %zu cases differ by less than -120 dBFS (largest %s in %s)\n",
                     cases.size(), worst.level().toRawUTF8(), worstCase.c_str());
    else
        std::printf ("verdict: FAIL, %d of %zu cases reach -120 dBFS or could not be read\n", failed, cases.size());
    return failed == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // With no arguments the command is empty, so main falls through to usage.
    const juce::String command (argc > 1 ? argv[1] : "");
    if (command == "write" && argc == 3)
        return writeStored (argumentFile (argv[2]));
    if (command == "full" && argc == 3)
        return writeFull (argumentFile (argv[2]));
    if (command == "compare" && argc == 4)
        return compare (argumentFile (argv[2]), argumentFile (argv[3]));
    return usage();
}
