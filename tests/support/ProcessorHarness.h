#pragma once

#include "processor/VantroAudioProcessor.h"

#include <optional>

/** Reaches the skip engine's private state, so tests can read it and set up rare situations. */
struct VantroEngineProbe
{
    using P = VantroAudioProcessor;

    static juce::AudioBuffer<float>& historyBuffer (P& p) { return p.historyBuffer; }
    static juce::AudioBuffer<float>& loopBuffer (P& p) { return p.loopBuffer; }
    static int& historyLength (P& p) { return p.historyLength; }
    static int& writePosition (P& p) { return p.writePosition; }
    static int& samplesRecorded (P& p) { return p.samplesRecorded; }
    static int& loopLength (P& p) { return p.loopLength; }
    static int& readIndex (P& p) { return p.readIndex; }
    static double& readPosition (P& p) { return p.readPosition; }
    static double& currentSampleRate (P& p) { return p.currentSampleRate; }
    static bool& skipWasOn (P& p) { return p.skipWasOn; }
    static bool& loopActive (P& p) { return p.loopActive; }
    static float& wetGain (P& p) { return p.wetGain; }
    static float& fadeStep (P& p) { return p.fadeStep; }
    static int& repeatCount (P& p) { return p.repeatCount; }
    static int& repeatsUntilJump (P& p) { return p.repeatsUntilJump; }
    static int& samplesSinceTrigger (P& p) { return p.samplesSinceTrigger; }
    static float& clickValue (P& p) { return p.clickValue; }
    static float& clickAmplitude (P& p) { return p.clickAmplitude; }
    static double& wowPhase (P& p) { return p.wowPhase; }
    static double& flutterPhase (P& p) { return p.flutterPhase; }
    static std::array<float, 2>& tapeFilterState (P& p) { return p.tapeFilterState; }
    static juce::Random& random (P& p) { return p.random; }
};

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

    /** Samples fed so far; the ramp input names each sample by this count. */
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

    /** Sets a parameter by its raw (unnormalised) value, as a host's automation would. */
    void setRaw (const juce::String& id, float rawValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }

    float raw (const juce::String& id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    /** The ramp: channel 0 carries the sample's index, channel 1 its negative. */
    static float rampValue (int index, int channel) { return channel == 0 ? (float) index : -(float) index; }

    /** Processes numSamples of the ramp and returns the output. */
    juce::AudioBuffer<float> processRamp (int numSamples)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), numSamples);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, rampValue (samplesFed + i, channel));

        processor.processBlock (buffer, midi);
        samplesFed += numSamples;
        return buffer;
    }

    /** Processes a caller's buffer in place. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        processor.processBlock (buffer, midi);
        samplesFed += buffer.getNumSamples();
    }
};
