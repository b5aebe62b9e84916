// processBlock in each state of the skip engine, beside the floors it is judged against: copying
// the block, and the maths that Record and Tape must call for every sample.

#include "BenchmarkFigures.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numChannels = 2;
    constexpr double holdSeconds = 4.0; // a long press; the Tape curves have reached their ends by then

    enum class Engine
    {
        idle,
        cd,
        record,
        tape
    };

    juce::AudioBuffer<float> noiseBlock (int numSamples)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> block (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

        return block;
    }

    void reportPerSample (benchmark::State& state, int numSamples)
    {
        state.counters[BenchmarkFigures::perSampleCounter] = benchmark::Counter ((double) numSamples,
                                                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // Fills the history, then presses "skip" (unless idle) and processes blocks in place; every
    // hold seconds it releases and presses again outside the timing, so the figure is that of a
    // press as a player makes it rather than of an hours-long one.
    void processBlock (benchmark::State& state, Engine engine)
    {
        const auto blockSize = (int) state.range (0);
        ProcessorHarness host;
        host.prepare (sampleRate, blockSize);
        const auto medium = engine == Engine::record ? VantroAudioProcessor::recordMedium
                            : engine == Engine::tape ? VantroAudioProcessor::tapeMedium
                                                     : VantroAudioProcessor::cdMedium;
        host.setRaw (ParameterIDs::media, (float) medium);
        host.setFree (125.0f);

        auto block = noiseBlock (blockSize);

        while (host.samplesFed < (int) (sampleRate * 2.5))
            host.process (block);

        const auto press = [&] {
            host.setRaw (ParameterIDs::skip, 0.0f);
            host.process (block);
            host.setRaw (ParameterIDs::skip, 1.0f);
        };

        if (engine != Engine::idle)
            press();

        const auto blocksPerHold = (int) (holdSeconds * sampleRate) / blockSize;
        int blocksHeld = 0;

        for (auto _ : state)
        {
            if (engine != Engine::idle && ++blocksHeld > blocksPerHold)
            {
                state.PauseTiming();
                press();
                blocksHeld = 1;
                state.ResumeTiming();
            }

            host.process (block);
            benchmark::ClobberMemory();
        }

        reportPerSample (state, blockSize);
    }

    // The floor of any effect that touches every sample: read each input sample, write it out.
    void copyBlock (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const auto input = noiseBlock (blockSize);
        juce::AudioBuffer<float> output (numChannels, blockSize);

        for (auto _ : state)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, 0, input, channel, 0, blockSize);

            benchmark::ClobberMemory();
        }

        reportPerSample (state, blockSize);
    }

    // Record's one `sin` per sample, with the phase advancing as the wow's does.
    void recordMaths (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const auto phaseStep = juce::MathConstants<double>::twoPi * 0.55 / sampleRate;
        double phase = 0.0, sum = 0.0;
        int samplesHeld = 0;

        for (auto _ : state)
        {
            if (samplesHeld + blockSize > (int) (holdSeconds * sampleRate))
                samplesHeld = 0, phase = 0.0;

            for (int i = 0; i < blockSize; ++i)
                sum += std::sin (phase += phaseStep);

            samplesHeld += blockSize;
            benchmark::DoNotOptimize (sum);
        }

        reportPerSample (state, blockSize);
    }

    // Tape's `exp` and two `sin` per sample and its `tanhf` per channel, with the arguments the
    // engine gives them: the slow-down's time since the press, wow and flutter phases, and noise
    // times the drive. The noise is longer than any block, so no branch inside the maths sees the
    // same arguments again block after block.
    void tapeMaths (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        constexpr int noiseLength = 1 << 16;
        const auto noise = noiseBlock (noiseLength);
        const auto wowStep = juce::MathConstants<double>::twoPi * 0.72 / sampleRate;
        const auto flutterStep = juce::MathConstants<double>::twoPi * 5.4 / sampleRate;
        double wow = 0.0, flutter = 0.0, sum = 0.0;
        float saturated = 0.0f;
        int samplesHeld = 0;

        for (auto _ : state)
        {
            if (samplesHeld + blockSize > (int) (holdSeconds * sampleRate))
                samplesHeld = 0, wow = 0.0, flutter = 0.0;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto played = samplesHeld + i;
                sum += std::exp ((played / sampleRate) * -6.0) + std::sin (wow += wowStep) + std::sin (flutter += flutterStep);

                for (int channel = 0; channel < numChannels; ++channel)
                    saturated += tanhf (1.35f * noise.getSample (channel, played % noiseLength));
            }

            samplesHeld += blockSize;
            benchmark::DoNotOptimize (sum);
            benchmark::DoNotOptimize (saturated);
        }

        reportPerSample (state, blockSize);
    }

    // What every block costs before its first sample: the denormal guard, the four parameter
    // reads by ID and the edge detection, measured with an empty block.
    void blockFrame (benchmark::State& state)
    {
        ProcessorHarness host;
        host.prepare (sampleRate, 512);
        juce::AudioBuffer<float> empty (numChannels, 0);

        for (auto _ : state)
        {
            host.process (empty);
            benchmark::ClobberMemory();
        }
    }

    // The block in which "skip" goes on with a full history and a 2 s loop to capture.
    void captureTwoSecondLoop (benchmark::State& state)
    {
        constexpr int blockSize = 64;
        ProcessorHarness host;
        host.prepare (sampleRate, blockSize);
        host.setFree (2000.0f);

        auto block = noiseBlock (blockSize);

        while (host.samplesFed < (int) (sampleRate * 2.5))
            host.process (block);

        for (auto _ : state)
        {
            state.PauseTiming();
            host.setRaw (ParameterIDs::skip, 0.0f);
            host.process (block);
            host.setRaw (ParameterIDs::skip, 1.0f);
            state.ResumeTiming();

            host.process (block);
            benchmark::ClobberMemory();
        }
    }
} // namespace

BENCHMARK_CAPTURE (processBlock, idle, Engine::idle)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK_CAPTURE (processBlock, cd, Engine::cd)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK_CAPTURE (processBlock, record, Engine::record)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK_CAPTURE (processBlock, tape, Engine::tape)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (copyBlock)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (recordMaths)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (tapeMaths)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (blockFrame);
BENCHMARK (captureTwoSecondLoop)->Unit (benchmark::kMicrosecond);
