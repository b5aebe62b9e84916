#pragma once

#include "RawParameters.h"

#include <algorithm>
#include <cmath>
#include <optional>

/** A play head that reports a tempo, no tempo, or no position at all. */
struct FakePlayHead : public juce::AudioPlayHead
{
    std::optional<double> bpm;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;

        if (bpm)
            info.setBpm (*bpm);

        return info;
    }
};

/** Drives a processor the way a host does: prepare, set parameters, feed blocks. */
struct ProcessorHarness
{
    VantroAudioProcessor processor;
    FakePlayHead playHead;
    juce::MidiBuffer midi;

    /** Samples fed so far; a signal names each sample by this count. */
    int samplesFed = 0;

    ProcessorHarness() { processor.setPlayHead (&playHead); }

    void prepare (double sampleRate, int maximumBlockSize, int numChannels = 2)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
        samplesFed = 0;
    }

    //==============================================================================
    /** Sets a parameter by its raw (unnormalised) value, as a host's automation would. */
    void setRaw (juce::StringRef id, float rawValue) { setRawParameter (processor, id, rawValue); }

    float raw (juce::StringRef id) const { return rawParameter (processor, id); }

    /** The Free time mode with a loop of timeMs. */
    void setFree (float timeMs)
    {
        setRaw (ParameterIDs::timeMode, (float) VantroAudioProcessor::freeMode);
        setRaw (ParameterIDs::time, timeMs);
    }

    //==============================================================================
    /** The ramp: channel 0 carries the sample's index, channel 1 its negative. */
    static float rampValue (int index, int channel) { return channel == 0 ? (float) index : -(float) index; }

    static float silence (int, int) { return 0.0f; }

    /** A signal that is value in every sample. */
    static auto constant (float value)
    {
        return [value] (int, int) { return value; };
    }

    /** A block of numSamples of a signal, given by each sample's index and its channel, from the
        index firstIndex on. */
    template <typename Signal>
    static juce::AudioBuffer<float> signalBlock (int numChannels, int numSamples, int firstIndex, Signal&& signalAt)
    {
        juce::AudioBuffer<float> block (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, signalAt (firstIndex + i, channel));

        return block;
    }

    /** Processes the next numSamples of a signal, the index counted from prepare, in one block and
        returns the output. The block has the processor's channels unless numChannels says
        otherwise, as a careless host may send. */
    template <typename Signal>
    juce::AudioBuffer<float> processSignal (int numSamples, Signal&& signalAt, std::optional<int> numChannels = {})
    {
        auto block = signalBlock (numChannels.value_or (processor.getTotalNumInputChannels()), numSamples, samplesFed, signalAt);
        process (block);
        return block;
    }

    /** Feeds numSamples of a signal in blocks of at most blockSize; true when every output sample
        was a finite number. */
    template <typename Signal>
    bool feed (int numSamples, Signal&& signalAt, int blockSize = 512, std::optional<int> numChannels = {})
    {
        bool finite = true;

        for (int left = numSamples; left > 0; left -= blockSize)
        {
            const auto block = processSignal (std::min (left, blockSize), signalAt, numChannels);

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    finite = finite && std::isfinite (block.getSample (channel, i));
        }

        return finite;
    }

    juce::AudioBuffer<float> processRamp (int numSamples) { return processSignal (numSamples, rampValue); }

    juce::AudioBuffer<float> processSilence (int numSamples) { return processSignal (numSamples, silence); }

    /** A block of no samples: the block frame runs (parameters, edges, a trigger), nothing is recorded. */
    void processEmptyBlock() { processSilence (0); }

    /** Processes a caller's buffer in place. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        processor.processBlock (buffer, midi);
        samplesFed += buffer.getNumSamples();
    }
};
