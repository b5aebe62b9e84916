// Writes the process fuzzer's seed corpus into the folder given: an ordinary session in every
// medium and time mode (prepare at 44.1 kHz for 512, record noise, hold skip, release) at a few
// tempos and loop lengths, one of them mono at 48 kHz, and two sessions of a careless host (blocks
// longer than announced, no play head, state restored between blocks). All their samples are noise at half scale, so no seed holds a loop that
// could overflow: that is for the fuzzer to find.

#include "FuzzProcess.h"
#include "HostScript.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    using HostScript::Writer;

    void writeSeed (const juce::File& folder, const juce::String& name, const Writer& script)
    {
        folder.getChildFile (name).replaceWithData (script.bytes().data(), script.bytes().size());
    }

    /** A parameter's normalised value for a raw one, as a host's automation would send it. */
    float normalised (const VantroAudioProcessor& processor, const char* id, float rawValue)
    {
        return processor.apvts.getParameterRange (id).convertTo0to1 (rawValue);
    }
} // namespace

int main (int argc, char** argv)
{
    const auto folder = seedFolderFromArguments (argc, argv);
    keepJuceRunning();

    const VantroAudioProcessor processor;
    const char* const mediaNames[] = { "cd", "record", "tape" };
    const char* const timeModeNames[] = { "sync", "free", "random" };
    const double bpms[] = { 120.0, 140.0, 60.0 };
    const float timesMs[] = { 125.0f, 40.0f, 500.0f };

    for (int medium = 0; medium < 3; ++medium)
    {
        for (int timeMode = 0; timeMode < 3; ++timeMode)
        {
            const auto variant = (medium + timeMode) % 3;
            const bool mono = medium == 1 && timeMode == 1;
            const auto blockSize = mono ? 480 : 512;
            Writer session = mono ? Writer (48000.0, blockSize, 1) : Writer();
            session.setTempo (bpms[variant])
                .setParameter (ParameterIDs::media, normalised (processor, ParameterIDs::media, (float) medium))
                .setParameter (ParameterIDs::timeMode, normalised (processor, ParameterIDs::timeMode, (float) timeMode))
                .setParameter (ParameterIDs::time, normalised (processor, ParameterIDs::time, timesMs[variant]))
                .processBlocks (2, blockSize)
                .setParameter (ParameterIDs::skip, 1.0f)
                .processBlocks (4, blockSize)
                .setParameter (ParameterIDs::skip, 0.0f)
                .processBlock (blockSize);

            writeSeed (folder, juce::String (mediaNames[medium]) + "-" + timeModeNames[timeMode], session);
        }
    }

    // Rate 0 (the engine falls back to 44.1 kHz), 64 samples announced and 2048 sent, no play
    // head, a restore of its own state while the loop plays.
    writeSeed (folder,
               "careless-host",
               Writer (0.0, 64)
                   .setPlayHead (HostScript::noPlayHead)
                   .setParameter (ParameterIDs::media, normalised (processor, ParameterIDs::media, 1.0f))
                   .processBlock (2048)
                   .setParameter (ParameterIDs::skip, 1.0f)
                   .processBlock (2048)
                   .restoreState (0)
                   .processBlock (2048)
                   .setParameter (ParameterIDs::skip, 0.0f)
                   .processBlock (96));

    // Blocks longer than the whole history (a rate of 1 Hz and one sample announced hold 16), a
    // restore of a saved Tape state between blocks, and a prepare again for mono.
    writeSeed (folder,
               "tiny-history",
               Writer (1.0, 1)
                   .processBlock (100)
                   .setParameter (ParameterIDs::skip, 1.0f)
                   .processBlock (100)
                   .restoreState (3)
                   .processBlock (100)
                   .prepareAgain (1)
                   .processBlock (100));

    return 0;
}
