// Prints a digest of the processor's output over a fixed script of hosts, media, time modes,
// triggers, releases and block sizes. Run it before and after an optimisation of the engine: equal
// digests mean not a single output bit changed.

#include "EngineProbe.h"
#include "ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cinttypes>
#include <cstdio>

namespace
{
    // FNV-1a over raw bytes: any changed bit changes the digest.
    struct Digest
    {
        std::uint64_t value = 0xcbf29ce484222325ull;

        void add (const void* data, size_t numBytes)
        {
            for (auto* byte = static_cast<const unsigned char*> (data); numBytes-- > 0; ++byte)
                value = (value ^ *byte) * 0x100000001b3ull;
        }
    };

    using Processor = VantroAudioProcessor;

    constexpr auto cd = Processor::cdMedium, record = Processor::recordMedium, tape = Processor::tapeMedium;
    constexpr auto syncMode = Processor::syncMode, freeMode = Processor::freeMode, randomMode = Processor::randomMode;

    struct Step
    {
        Processor::Medium media;
        Processor::TimeMode timeMode;
        float timeMs;
        bool skip;
        double seconds;
    };

    // Holds, releases, a trigger during a release, medium switches while looping, long holds that
    // run the Tape curves to their ends, and captures that wrap around the end of the history.
    const Step script[] = {
        { cd, freeMode, 125.0f, false, 2.5 },
        { cd, freeMode, 125.0f, true, 1.0 },
        { record, freeMode, 125.0f, true, 0.5 },
        { tape, freeMode, 125.0f, true, 1.5 },
        { cd, freeMode, 125.0f, true, 0.7 },
        { cd, freeMode, 125.0f, false, 0.004 },
        { record, syncMode, 333.0f, true, 1.2 },
        { record, syncMode, 333.0f, false, 0.3 },
        { tape, randomMode, 900.0f, true, 3.0 },
        { tape, randomMode, 900.0f, false, 0.01 },
        { tape, randomMode, 40.0f, true, 0.8 },
        { cd, randomMode, 2000.0f, false, 0.2 },
        { cd, randomMode, 2000.0f, true, 2.2 },
        { record, freeMode, 10.0f, false, 0.1 },
        { record, freeMode, 10.0f, true, 0.6 },
        { tape, syncMode, 2000.0f, false, 0.05 },
        { tape, syncMode, 2000.0f, true, 2.0 },
    };

    const int blockSizes[] = { 512, 1, 64, 0, 333, 4096, 7, 128, 2048 };

    std::uint64_t runScript (double sampleRate, int numChannels, int maximumBlockSize)
    {
        ProcessorHarness host;
        host.playHead.bpm = 97.0;
        host.prepare (sampleRate, maximumBlockSize, numChannels);
        VantroEngineProbe::random (host.processor).setSeed (1234);

        juce::Random input (42);
        Digest digest;
        size_t nextBlockSize = 0;

        for (const auto& step : script)
        {
            host.setRaw (ParameterIDs::media, (float) step.media);
            host.setRaw (ParameterIDs::timeMode, (float) step.timeMode);
            host.setRaw (ParameterIDs::time, step.timeMs);
            host.setRaw (ParameterIDs::skip, step.skip ? 1.0f : 0.0f);

            for (auto remaining = (int) (step.seconds * sampleRate); remaining > 0;)
            {
                const auto blockSize = std::min (remaining, blockSizes[nextBlockSize++ % std::size (blockSizes)]);
                juce::AudioBuffer<float> buffer (numChannels, blockSize);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, input.nextFloat() * 2.0f - 1.0f);

                host.process (buffer);

                for (int channel = 0; channel < numChannels; ++channel)
                    digest.add (buffer.getReadPointer (channel), sizeof (float) * (size_t) blockSize);

                remaining -= std::max (blockSize, 1);
            }
        }

        return digest.value;
    }
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Digest total;

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto numChannels : { 1, 2 })
        {
            const auto digest = runScript (sampleRate, numChannels, 512);
            std::printf ("%6.0f Hz, %d channel(s): %016" PRIx64 "\n", sampleRate, numChannels, digest);
            total.add (&digest, sizeof (digest));
        }
    }

    std::printf ("all: %016" PRIx64 "\n", total.value);
    return 0;
}
