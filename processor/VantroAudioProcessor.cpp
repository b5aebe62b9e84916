#include "processor/VantroAudioProcessor.h"

#include "editor/VantroAudioProcessorEditor.h"

#include <cmath>
#include <limits>

namespace
{
    // Note lengths of the Sync divisions, in quarter-note beats: 1/64 ... 1/4 with the triplets.
    constexpr double syncBeatLengths[] = { 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 1.0 };

    constexpr double historySeconds = 2.1;
    constexpr double releaseSeconds = 0.008;
    constexpr int minimumLoopSamples = 8;
    constexpr float minimumTimeMs = 10.0f;
    constexpr float maximumTimeMs = 2000.0f;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double recordWowRadiansPerSecond = twoPi * 0.55;
    constexpr double tapeWowRadiansPerSecond = twoPi * 0.72;
    constexpr double tapeFlutterRadiansPerSecond = twoPi * 5.4;

    constexpr float clickDecayPerSample = 0.82f;
    constexpr double tapeDarkeningSeconds = 0.8;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        return {
            std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "media", 1 },
                                                          "Media",
                                                          juce::StringArray { "CD", "Record", "Tape" },
                                                          0,
                                                          juce::AudioParameterChoiceAttributes {}),
            std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "timeMode", 1 },
                                                          "Time Mode",
                                                          juce::StringArray { "Sync", "Free", "Random" },
                                                          0,
                                                          juce::AudioParameterChoiceAttributes {}),
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "time", 1 },
                                                         "Time",
                                                         juce::NormalisableRange<float> (minimumTimeMs, maximumTimeMs, 1.0f, 0.4f),
                                                         125.0f,
                                                         juce::AudioParameterFloatAttributes {}.withLabel ("ms")),
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "skip", 1 },
                                                        "SKIP",
                                                        false,
                                                        juce::AudioParameterBoolAttributes {})
        };
    }

    // A raw choice value as an index 0..2: cut toward zero, then limited (NaN counts as 0).
    int choiceIndex (float rawValue) noexcept
    {
        if (! (rawValue >= 1.0f))
            return 0;

        return rawValue >= 2.0f ? 2 : 1;
    }

    // Limits a length in ms to 10..2000; a value that is not a number counts as the shortest.
    double limitedTimeMs (double timeMs) noexcept
    {
        if (! (timeMs >= minimumTimeMs))
            return minimumTimeMs;

        return timeMs > maximumTimeMs ? maximumTimeMs : timeMs;
    }
} // namespace

int syncDivisionIndex (float timeMs) noexcept
{
    const auto ratio = std::max (timeMs, 10.0f) / 10.0f;
    auto position = logf (ratio) / 5.2983174f; // ln 200

    if (! (position > 0.0f)) // negative, or not a number
        position = 0.0f;

    if (position > 1.0f)
        position = 1.0f;

    return juce::jlimit (0, 8, juce::roundToInt (8.0f * position));
}

//==============================================================================
VantroAudioProcessor::VantroAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "VANTRO_STATE", createParameterLayout())
{
}

VantroAudioProcessor::~VantroAudioProcessor() {}

//==============================================================================
void VantroAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that reports no usable rate still gets a working engine.
    currentSampleRate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;

    // Absurd rates or block sizes are capped so the buffers stay allocatable.
    constexpr int longestHistory = 1 << 24;
    const auto historyForRate = (int) std::min (std::ceil (currentSampleRate * historySeconds), (double) longestHistory);
    const auto historyForBlocks = (int) std::min ((juce::int64) std::max (maximumExpectedSamplesPerBlock, 0) * 4, (juce::int64) longestHistory);
    historyLength = std::max ({ historyForBlocks, historyForRate, 2 * minimumLoopSamples });

    const auto engineChannels = std::max (2, getTotalNumInputChannels());
    historyBuffer.setSize (engineChannels, historyLength);
    loopBuffer.setSize (engineChannels, historyLength);
    historyBuffer.clear();
    loopBuffer.clear();

    writePosition = 0;
    samplesRecorded = 0;
    loopLength = 0;
    readIndex = 0;
    repeatCount = 0;
    samplesSinceTrigger = 0;
    readPosition = 0.0;
    skipWasOn = false;
    loopActive = false;
    wetGain = 0.0f;
    clickValue = 0.0f;
    clickAmplitude = 0.0f;
    tapeFilterState = {};

    fadeStep = 1.0f / (float) std::max (currentSampleRate * releaseSeconds, 1.0);
}

void VantroAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto medium = choiceIndex (*apvts.getRawParameterValue ("media"));
    const auto timeMode = choiceIndex (*apvts.getRawParameterValue ("timeMode"));
    const float timeMs = *apvts.getRawParameterValue ("time");
    const bool skipOn = *apvts.getRawParameterValue ("skip") >= 0.5f;

    if (! skipOn && skipWasOn)
        loopActive = false;
    else if (skipOn && ! skipWasOn && samplesRecorded >= minimumLoopSamples)
        triggerLoop (timeMode, timeMs);

    skipWasOn = skipOn;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), historyBuffer.getNumChannels());
    const bool fading = ! loopActive;

    for (int i = 0; i < numSamples; ++i)
    {
        if (fading)
            wetGain = std::max (wetGain - fadeStep, 0.0f);

        const bool loopPlays = wetGain > 0.0f && loopLength >= 2;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            const auto dry = samples[i];
            historyBuffer.setSample (channel, writePosition, dry);

            if (loopPlays)
            {
                const auto wet = loopSample (channel, medium);
                samples[i] = dry + wetGain * (wet - dry);
            }
        }

        if (++writePosition >= historyLength)
            writePosition = 0;

        samplesRecorded = std::min (samplesRecorded + 1, historyLength);

        if (loopPlays)
        {
            advanceRead (medium);
            clickValue *= clickDecayPerSample;

            // Held at the top after ~13 hours of looping; the Tape curves reached their ends long before.
            if (samplesSinceTrigger < std::numeric_limits<int>::max())
                ++samplesSinceTrigger;
        }
    }
}

//==============================================================================
void VantroAudioProcessor::triggerLoop (int timeMode, float timeMs)
{
    const auto bpm = currentTempo();

    double lengthMs;

    if (timeMode == syncMode)
        lengthMs = (60000.0 / bpm) * syncBeatLengths[syncDivisionIndex (timeMs)];
    else if (timeMode == freeMode)
        lengthMs = limitedTimeMs (timeMs);
    else
        lengthMs = drawRandomLengthMs (timeMs);

    const auto lengthInSamples = juce::roundToInt ((lengthMs * currentSampleRate) / 1000.0);
    loopLength = lengthInSamples < minimumLoopSamples ? minimumLoopSamples
                                                      : std::min ({ lengthInSamples, historyLength - 1, samplesRecorded });

    captureLoop();

    const auto peak = loopBuffer.getMagnitude (0, loopLength);
    clickAmplitude = peak > 0.0001f ? std::min (peak * 0.06f, 0.035f) : 0.0f;

    readPosition = 0.0;
    readIndex = 0;
    samplesSinceTrigger = 0;
    clickValue = 0.0f;
    repeatCount = 0;
    repeatsUntilJump = 3 + random.nextInt (5);
    wowPhase = 0.0;
    flutterPhase = 0.0;
    tapeFilterState = {};
    loopActive = true;
    wetGain = 1.0f;
}

double VantroAudioProcessor::currentTempo() const
{
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm))
                    return juce::jlimit (20.0, 400.0, *bpm);

    return 120.0;
}

int VantroAudioProcessor::drawRandomLengthMs (float timeMs)
{
    const auto bound = juce::roundToInt (limitedTimeMs (timeMs));
    const auto previous = lastRandomMs.load();

    int lengthMs = 10;

    if (bound > 10)
    {
        if (previous < 10 || previous > bound)
        {
            lengthMs = 10 + random.nextInt (bound - 9);
        }
        else
        {
            // Draw from the range without the previous length, so two triggers never match.
            const auto draw = random.nextInt (bound - 10);
            lengthMs = draw + 10 < previous ? draw + 10 : draw + 11;
        }
    }

    lastRandomMs.store (lengthMs);
    return lengthMs;
}

void VantroAudioProcessor::captureLoop()
{
    // The loop is the loopLength samples that end just before writePosition.
    const auto start = (writePosition + historyLength - loopLength) % historyLength;
    const auto firstPart = std::min (historyLength - start, loopLength);
    const auto secondPart = loopLength - firstPart;

    for (int channel = 0; channel < loopBuffer.getNumChannels(); ++channel)
    {
        loopBuffer.copyFrom (channel, 0, historyBuffer, channel, start, firstPart);

        if (secondPart > 0)
            loopBuffer.copyFrom (channel, firstPart, historyBuffer, channel, 0, secondPart);
    }
}

float VantroAudioProcessor::loopSample (int channel, int medium)
{
    if (medium == cdMedium)
        return loopBuffer.getSample (channel, readIndex);

    auto position = readPosition;

    while (position < 0.0)
        position += loopLength;

    while (position >= loopLength)
        position -= loopLength;

    const auto index0 = (int) position;
    const auto index1 = (index0 + 1) % loopLength;
    const auto fraction = (float) (position - index0);
    const auto a = loopBuffer.getSample (channel, index0);
    const auto b = loopBuffer.getSample (channel, index1);
    auto sample = a + (b - a) * fraction;

    if (medium == recordMedium)
        return sample + clickValue;

    // Tape: over the first 0.8 s the low-pass closes and the drive into the saturation rises.
    const auto darkening = juce::jlimit (0.0f, 1.0f, (float) samplesSinceTrigger / (float) (currentSampleRate * tapeDarkeningSeconds));
    const auto coefficient = 0.42f + (0.18f - 0.42f) * darkening;
    auto& filterState = tapeFilterState[(size_t) std::min (channel, 1)]; // channels past the second share the last state
    filterState = filterState + coefficient * (sample - filterState);
    return std::tanh ((1.0f + 0.35f * darkening) * filterState);
}

void VantroAudioProcessor::advanceRead (int medium)
{
    if (medium == cdMedium)
    {
        if (++readIndex >= loopLength)
        {
            readIndex = 0;
            repeatCount = repeatCount < std::numeric_limits<int>::max() ? repeatCount + 1 : 0;

            if (--repeatsUntilJump <= 0)
            {
                const auto jumpRange = std::max (2, loopLength / 5);
                const auto offset = -jumpRange + random.nextInt (2 * jumpRange + 1);
                readIndex = (offset + loopLength) % loopLength;
                repeatsUntilJump = 3 + random.nextInt (5);
            }
        }

        readPosition = (double) readIndex;
        return;
    }

    double speed;

    if (medium == recordMedium)
    {
        wowPhase += recordWowRadiansPerSecond / currentSampleRate;
        speed = 1.0 + 0.0045 * std::sin (wowPhase);
    }
    else
    {
        wowPhase += tapeWowRadiansPerSecond / currentSampleRate;
        flutterPhase += tapeFlutterRadiansPerSecond / currentSampleRate;
        const auto slowDown = 1.0 - std::exp ((samplesSinceTrigger / currentSampleRate) * -6.0);
        speed = (1.0 + 0.016 * std::sin (wowPhase) + 0.004 * std::sin (flutterPhase)) * (1.0 + (0.68 - 1.0) * slowDown);
    }

    readPosition += std::max (speed, 0.05);

    if (readPosition >= loopLength)
    {
        readPosition = std::fmod (readPosition, (double) loopLength);

        // Past INT_MAX (odd) the count restarts at 0 (even), so the clicks keep alternating.
        repeatCount = repeatCount < std::numeric_limits<int>::max() ? repeatCount + 1 : 0;

        if (medium == recordMedium)
            clickValue = (repeatCount % 2 == 0) ? clickAmplitude : -clickAmplitude;
    }
}

//==============================================================================
juce::AudioProcessorEditor* VantroAudioProcessor::createEditor()
{
    return new VantroAudioProcessorEditor (*this);
}

//==============================================================================
void VantroAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    const std::unique_ptr<juce::XmlElement> xml (state.createXml());
    copyXmlToBinary (*xml, destData);
}

void VantroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Blocks that aren't ours or don't parse are ignored: the current values stay.
    if (const std::unique_ptr<juce::XmlElement> xml { getXmlFromBinary (data, sizeInBytes) })
        apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

//==============================================================================
bool VantroAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.getMainOutputChannelSet();
    const auto mainInput = layouts.getMainInputChannelSet();

    return mainOutput == mainInput
        && (mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantroAudioProcessor();
}
