#include "processor/VantroAudioProcessor.h"

#include "editor/VantroAudioProcessorEditor.h"
#include "processor/SavedStateText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    // Note lengths of the Sync divisions, in quarter-note beats: 1/64 ... 1/4 with the triplets.
    constexpr double syncBeatLengths[] = { 1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 1.0 };

    constexpr double historySeconds = 2.1;

    constexpr const char* stateType = "VANTRO_STATE";

    // Beyond these the engine's arithmetic breaks down: at a higher rate the 8 ms fade's step is too
    // small for a float to move the gain, at a lower one the Tape curves divide by zero.
    constexpr double lowestUsableSampleRate = 1.0;
    constexpr double highestUsableSampleRate = 10000000.0;

    constexpr double releaseSeconds = 0.008;
    constexpr int minimumLoopSamples = 8;
    constexpr float minimumTimeMs = 10.0f;
    constexpr float maximumTimeMs = 2000.0f;

    // CD: after 3 to 7 repeats, the wrap lands within a fifth of the loop around its start.
    constexpr int fewestRepeatsBeforeJump = 3;
    constexpr int repeatsBeforeJumpChoices = 5;
    constexpr int jumpRangeDivisor = 5;
    constexpr int smallestJumpRange = 2;

    // Record: a click at every wrap, alternating in sign, scaled to the loop's peak and decaying.
    constexpr float quietestClickingPeak = 0.0001f;
    constexpr float clickLevelPerPeak = 0.06f;
    constexpr float loudestClick = 0.035f;
    constexpr float clickDecayPerSample = 0.82f;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Record: a slow wobble of the read speed, +-0.45 %.
    constexpr double recordWowRadiansPerSecond = twoPi * 0.55;
    constexpr double recordWowDepth = 0.0045;

    // Tape: wow and flutter on a speed that slows down to 68 % (its distance to 68 % falls as e^(-6 t)).
    constexpr double tapeWowRadiansPerSecond = twoPi * 0.72;
    constexpr double tapeFlutterRadiansPerSecond = twoPi * 5.4;
    constexpr double tapeWowDepth = 0.016;
    constexpr double tapeFlutterDepth = 0.004;
    constexpr double tapeSlowSpeed = 0.68;
    constexpr double tapeSlowDownPerSecond = 6.0;

    // Tape: over the first 0.8 s the one-pole low-pass closes and the drive into the saturation rises.
    constexpr double tapeDarkeningSeconds = 0.8;
    constexpr float tapeOpenCoefficient = 0.42f;
    constexpr float tapeClosedCoefficient = 0.18f;
    constexpr float tapeDriveRise = 0.35f;

    // However slow the wobble makes it, the read always moves forward.
    constexpr double slowestReadSpeed = 0.05;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        return {
            std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIDs::media, 1 },
                                                          "Media",
                                                          juce::StringArray { "CD", "Record", "Tape" },
                                                          0,
                                                          juce::AudioParameterChoiceAttributes {}),
            std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIDs::timeMode, 1 },
                                                          "Time Mode",
                                                          juce::StringArray { "Sync", "Free", "Random" },
                                                          0,
                                                          juce::AudioParameterChoiceAttributes {}),
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::time, 1 },
                                                         "Time",
                                                         juce::NormalisableRange<float> (minimumTimeMs, maximumTimeMs, 1.0f, 0.4f),
                                                         125.0f,
                                                         juce::AudioParameterFloatAttributes {}.withLabel ("ms")),
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::skip, 1 },
                                                        "SKIP",
                                                        false,
                                                        juce::AudioParameterBoolAttributes {})
        };
    }

    /** Counts up, held at INT_MAX: after ~13 hours of looping the Tape curves have long reached their ends. */
    int saturatingAdd (int count, int increment) noexcept
    {
        return (int) std::min ((juce::int64) count + increment, (juce::int64) std::numeric_limits<int>::max());
    }

    /** Counts one more wrap of the loop. Past INT_MAX (odd) the count restarts at 0 (even), so the
        Record clicks keep alternating in sign. */
    int countWrap (int wraps) noexcept { return wraps < std::numeric_limits<int>::max() ? wraps + 1 : 0; }

    // a + (b - a) * t for t from 0 to 1 is the arithmetic of the interpolation between loop samples,
    // the Tape filter and the wet/dry mix. Its result lies between a and b, but b - a overflows to
    // infinity when both are huge and of opposite sign. That takes a huge loop sample: a finite input
    // sample less a loop sample below hugeSample stays within half the float spacing near the
    // largest float (1e31), so it rounds to that at most. A loop without one takes the float
    // expression alone; a loop with one checks it and, only where it overflowed, works it out again
    // at half scale. Either way ordinary samples keep the float expression's bits.
    constexpr auto largestFloat = std::numeric_limits<float>::max();
    constexpr auto hugeSample = 1.0e30f;

    template <bool overflowSafe>
    float between (float a, float b, float t) noexcept
    {
        const auto result = a + (b - a) * t;

        if constexpr (overflowSafe)
        {
            if (! (std::abs (result) <= largestFloat))
            {
                // Doubled back, the half-scale result can round just past the float range: the
                // limit takes that back, and lets a NaN (only ever from a NaN input) through.
                const auto halfScale = between<false> (a * 0.5f, b * 0.5f, t);
                return juce::jlimit (-largestFloat, largestFloat, halfScale * 2.0f);
            }
        }

        return result;
    }

    /** Between which two loop samples, and how far between them, a read position lies. */
    struct LoopReadPoint
    {
        int index0, index1;
        float fraction;
    };

    LoopReadPoint readPointAt (double position, int loopLength) noexcept
    {
        while (position < 0.0)
            position += loopLength;

        while (position >= loopLength)
            position -= loopLength;

        const auto index0 = (int) position;
        return { index0, index0 + 1 < loopLength ? index0 + 1 : 0, (float) (position - index0) };
    }

    template <bool overflowSafe>
    float interpolate (const float* loop, LoopReadPoint point) noexcept
    {
        return between<overflowSafe> (loop[point.index0], loop[point.index1], point.fraction);
    }

    /** The Tape's low-pass coefficient and saturation drive, a number of samples after the trigger. */
    struct TapeTone
    {
        float coefficient, drive;
    };

    TapeTone tapeToneAfter (int samplesPlayed, float darkeningSamples) noexcept
    {
        const auto darkening = juce::jlimit (0.0f, 1.0f, (float) samplesPlayed / darkeningSamples);
        return { tapeOpenCoefficient + (tapeClosedCoefficient - tapeOpenCoefficient) * darkening, 1.0f + tapeDriveRise * darkening };
    }

    template <bool overflowSafe>
    float colourTape (float wet, float& filterState, TapeTone tone) noexcept
    {
        filterState = between<overflowSafe> (filterState, wet, tone.coefficient);

        // A huge state can drive the product to infinity, whose tanh is +-1, as the state's would be.
        return std::tanh (tone.drive * filterState);
    }

    /** The wobble's phases and how far each moves in one sample. */
    struct ReadModulation
    {
        double wow, flutter, wowStep, flutterStep;
    };

    /** How far one sample moves the read: Record wobbles; Tape slows down, with wow and flutter. */
    template <VantroAudioProcessor::Medium medium>
    double readAdvance (ReadModulation& modulation, double secondsPlayed) noexcept
    {
        modulation.wow += modulation.wowStep;
        double speed;

        if constexpr (medium == VantroAudioProcessor::recordMedium)
        {
            speed = 1.0 + recordWowDepth * std::sin (modulation.wow);
        }
        else
        {
            modulation.flutter += modulation.flutterStep;
            const auto slowDown = 1.0 - std::exp (secondsPlayed * -tapeSlowDownPerSecond);
            speed = (1.0 + tapeWowDepth * std::sin (modulation.wow) + tapeFlutterDepth * std::sin (modulation.flutter)) * (1.0 + (tapeSlowSpeed - 1.0) * slowDown);
        }

        return std::max (speed, slowestReadSpeed);
    }

    /** Brings a read position that has passed the loop's end back into the loop, counting the wrap. */
    bool wrapReadPosition (double& position, int loopLength, int& wraps) noexcept
    {
        if (position < loopLength)
            return false;

        position = std::fmod (position, (double) loopLength);
        wraps = countWrap (wraps);
        return true;
    }
} // namespace

double limitedTimeMs (double timeMs) noexcept
{
    if (! (timeMs >= minimumTimeMs))
        return minimumTimeMs;

    return timeMs > maximumTimeMs ? maximumTimeMs : timeMs;
}

int choiceIndex (float rawValue) noexcept
{
    // Cut toward zero, then limited; comparisons keep a NaN from reaching an int conversion.
    if (! (rawValue >= 1.0f))
        return 0;

    return rawValue >= 2.0f ? 2 : 1;
}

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
    , apvts (*this, nullptr, stateType, createParameterLayout())
    , mediaValue (*apvts.getRawParameterValue (ParameterIDs::media))
    , timeModeValue (*apvts.getRawParameterValue (ParameterIDs::timeMode))
    , timeValue (*apvts.getRawParameterValue (ParameterIDs::time))
    , skipValue (*apvts.getRawParameterValue (ParameterIDs::skip))
{
}

VantroAudioProcessor::~VantroAudioProcessor() {}

//==============================================================================
void VantroAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that reports no usable rate still gets a working engine.
    const bool usableRate = sampleRate >= lowestUsableSampleRate && sampleRate <= highestUsableSampleRate; // NaN isn't
    currentSampleRate = usableRate ? sampleRate : 44100.0;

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
    loopHoldsHugeSamples = false;
    tapeFilterState = {};

    fadeStep = 1.0f / (float) std::max (currentSampleRate * releaseSeconds, 1.0);
}

void VantroAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto medium = choiceIndex (mediaValue.load());
    const auto timeMode = choiceIndex (timeModeValue.load());
    const auto timeMs = timeValue.load();
    const bool skipOn = skipValue.load() >= 0.5f;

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

    // The history takes the dry input whether or not the loop plays, and the loop reads only
    // loopBuffer, so the whole block can be recorded before the loop is mixed over it.
    recordHistory (buffer, numChannels, numSamples);

    if (fading && wetGain <= 0.0f)
        return; // idle: the input passes untouched

    auto* const* channels = buffer.getArrayOfWritePointers();

    if (loopHoldsHugeSamples)
        play<true> (medium, channels, numChannels, numSamples, fading);
    else
        play<false> (medium, channels, numChannels, numSamples, fading);
}

template <bool overflowSafe>
void VantroAudioProcessor::play (int medium, float* const* channels, int numChannels, int numSamples, bool fading)
{
    if (medium == cdMedium)
        playCd<overflowSafe> (channels, numChannels, numSamples, fading);
    else if (medium == recordMedium)
        playRecordOrTape<recordMedium, overflowSafe> (channels, numChannels, numSamples, fading);
    else
        playRecordOrTape<tapeMedium, overflowSafe> (channels, numChannels, numSamples, fading);
}

void VantroAudioProcessor::recordHistory (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (historyLength <= 0)
        return;

    // In runs up to the end of the circular history, then on from its start.
    for (int done = 0; done < numSamples;)
    {
        const auto run = std::min (numSamples - done, historyLength - writePosition);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::copy (historyBuffer.getWritePointer (channel, writePosition), buffer.getReadPointer (channel, done), run);

        writePosition += run;

        if (writePosition >= historyLength)
            writePosition = 0;

        done += run;
    }

    samplesRecorded = (int) std::min ((juce::int64) samplesRecorded + numSamples, (juce::int64) historyLength);
}

template <bool overflowSafe>
void VantroAudioProcessor::playCd (float* const* channels, int numChannels, int numSamples, bool fading)
{
    for (int done = 0; done < numSamples;)
    {
        if (fading)
            wetGain = std::max (wetGain - fadeStep, 0.0f);

        if (! (wetGain > 0.0f && loopLength >= 2))
        {
            ++done;
            continue;
        }

        // While the gain fades it changes every sample; at full level the loop is read in whole runs
        // up to its end or the block's end, which the compiler turns into vector code (the gain is a
        // local, so no output store can change it).
        const auto run = fading ? 1 : std::min (numSamples - done, std::max (1, loopLength - readIndex));
        const auto gain = wetGain;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* output = channels[channel] + done;
            const auto* loop = loopBuffer.getReadPointer (channel) + readIndex;

            for (int i = 0; i < run; ++i)
                output[i] = between<overflowSafe> (output[i], loop[i], gain);
        }

        // No wrap comes before the run's last sample, so one advance stands for the run.
        readIndex += run - 1;
        advanceCdRead();
        countPlayedSamples (run);
        done += run;
    }
}

void VantroAudioProcessor::countPlayedSamples (int count)
{
    // A click decays to nothing within a few hundred samples; zero stays zero.
    for (int i = 0; i < count && ! juce::exactlyEqual (clickValue, 0.0f); ++i)
        clickValue *= clickDecayPerSample;

    samplesSinceTrigger = saturatingAdd (samplesSinceTrigger, count);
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
    silenceNonFiniteLoopSamples();

    const auto peak = loopBuffer.getMagnitude (0, loopLength);
    loopHoldsHugeSamples = peak > hugeSample;
    clickAmplitude = peak > quietestClickingPeak ? std::min (peak * clickLevelPerPeak, loudestClick) : 0.0f;

    readPosition = 0.0;
    readIndex = 0;
    samplesSinceTrigger = 0;
    clickValue = 0.0f;
    repeatCount = 0;
    repeatsUntilJump = drawRepeatsUntilJump();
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

void VantroAudioProcessor::silenceNonFiniteLoopSamples()
{
    // What the host sent as NaN or infinity plays as silence, so the loop and all it feeds (the click
    // level, the Tape filter) stay finite. Such a sample has every exponent bit set; the first pass
    // only looks, with integer operations the compiler turns into vector code.
    constexpr std::uint32_t exponentBits = 0x7f800000;

    const auto isNonFinite = [] (const float& sample) {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return (bits & exponentBits) == exponentBits;
    };

    for (int channel = 0; channel < loopBuffer.getNumChannels(); ++channel)
    {
        auto* loop = loopBuffer.getWritePointer (channel);
        std::uint32_t anyNonFinite = 0;

        for (int i = 0; i < loopLength; ++i)
            anyNonFinite |= isNonFinite (loop[i]) ? 1u : 0u;

        if (anyNonFinite != 0)
            for (int i = 0; i < loopLength; ++i)
                if (isNonFinite (loop[i]))
                    loop[i] = 0.0f;
    }
}

template <VantroAudioProcessor::Medium medium, bool overflowSafe>
void VantroAudioProcessor::playRecordOrTape (float* const* channels, int numChannels, int numSamples, bool fading)
{
    // The playback state lives in locals for the block, so that no output store can change it and
    // the compiler keeps it in registers; it goes back into the members at the end.
    auto gain = wetGain;
    auto position = readPosition;
    auto click = clickValue;
    auto played = samplesSinceTrigger;
    auto wraps = repeatCount;
    auto filterStates = tapeFilterState;

    const auto length = loopLength;
    const auto sampleRate = currentSampleRate;
    const auto darkeningSamples = (float) (sampleRate * tapeDarkeningSeconds);
    const auto wowRadiansPerSecond = medium == recordMedium ? recordWowRadiansPerSecond : tapeWowRadiansPerSecond;
    ReadModulation modulation { wowPhase, flutterPhase, wowRadiansPerSecond / sampleRate, tapeFlutterRadiansPerSecond / sampleRate };

    for (int i = 0; i < numSamples; ++i)
    {
        if (fading)
            gain = std::max (gain - fadeStep, 0.0f);

        if (! (gain > 0.0f && length >= 2))
            continue;

        const auto readPoint = readPointAt (position, length);
        const auto tone = medium == tapeMedium ? tapeToneAfter (played, darkeningSamples) : TapeTone {};

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto wet = interpolate<overflowSafe> (loopBuffer.getReadPointer (channel), readPoint);

            if constexpr (medium == recordMedium)
                wet = wet + click;
            else // channels past the second share the last filter state
                wet = colourTape<overflowSafe> (wet, filterStates[(size_t) std::min (channel, 1)], tone);

            auto& sample = channels[channel][i];
            sample = between<overflowSafe> (sample, wet, gain);
        }

        position += readAdvance<medium> (modulation, played / sampleRate);

        if (wrapReadPosition (position, length, wraps) && medium == recordMedium)
            click = (wraps % 2 == 0) ? clickAmplitude : -clickAmplitude;

        click *= clickDecayPerSample;
        played = saturatingAdd (played, 1);
    }

    wetGain = gain;
    readPosition = position;
    clickValue = click;
    samplesSinceTrigger = played;
    repeatCount = wraps;
    wowPhase = modulation.wow;
    flutterPhase = modulation.flutter;
    tapeFilterState = filterStates;
}

int VantroAudioProcessor::drawRepeatsUntilJump()
{
    return fewestRepeatsBeforeJump + random.nextInt (repeatsBeforeJumpChoices);
}

void VantroAudioProcessor::advanceCdRead()
{
    if (++readIndex >= loopLength)
    {
        readIndex = 0;
        repeatCount = countWrap (repeatCount);

        if (--repeatsUntilJump <= 0)
        {
            const auto jumpRange = std::max (smallestJumpRange, loopLength / jumpRangeDivisor);
            const auto offset = -jumpRange + random.nextInt (2 * jumpRange + 1);
            readIndex = (offset + loopLength) % loopLength;
            repeatsUntilJump = drawRepeatsUntilJump();
        }
    }

    readPosition = (double) readIndex;
}

//==============================================================================
juce::AudioProcessorEditor* VantroAudioProcessor::createEditor()
{
    return new VantroAudioProcessorEditor (*this);
}

//==============================================================================
namespace
{
    // JUCE writes a NaN number with undefined behaviour, and a host can leave a parameter at NaN
    // through setValue: such a value is saved as 0, which is what a restore makes of any value that
    // is not a number.
    juce::MemoryBlock binaryXmlOf (juce::ValueTree state)
    {
        for (auto child : state)
            if (const auto& value = child.getProperty ("value"); value.isDouble() && std::isnan (static_cast<double> (value)))
                child.setProperty ("value", 0.0, nullptr);

        const std::unique_ptr<juce::XmlElement> xml (state.createXml());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // When apvts takes a tree, it appends a child of its own for each parameter that no child names
    // by "id", in the order of their IDs, and that child takes the parameter to its default. Adding
    // them beforehand gives the same tree and the same values, and leaves apvts nothing to allocate
    // once it has begun to take the tree.
    void addChildrenForUnnamedParameters (juce::ValueTree& state, const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        juce::StringArray unnamed;

        for (auto* parameter : parameters)
            unnamed.add (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID);

        for (const auto& child : state)
            unnamed.removeString (child.getProperty ("id").toString());

        unnamed.sort (false);

        for (const auto& id : unnamed)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id } }), nullptr);
    }
} // namespace

// The host calls both state functions without a handler around them, so no exception (above all
// std::bad_alloc from inside JUCE) may leave them.
void VantroAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // What is saved is built aside and handed over whole, never half written.
    juce::MemoryBlock saved;

    try
    {
        saved = binaryXmlOf (apvts.copyState());
    }
    catch (...) // saved stays empty
    {
    }

    // A restored block near the limits on a saved text can save larger than it came (values
    // written anew, parameters it lacked added, characters escaped), and would then be refused
    // when loaded: only the parameters are saved instead, as they are when the tree can't be.
    if (saved.isEmpty() || ! holdsParsableText (saved.getData(), (int) saved.getSize()))
    {
        try
        {
            juce::ValueTree parametersOnly (stateType);

            for (auto* parameter : getParameters())
            {
                const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
                parametersOnly.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", (double) apvts.getRawParameterValue (id)->load() } }), nullptr);
            }

            saved = binaryXmlOf (parametersOnly);
        }
        catch (...)
        {
            // Not even that: an empty block, which a restore refuses, so a project saved now keeps
            // whatever values the plug-in has when it is loaded.
            saved.reset();
        }
    }

    destData.swapWith (saved);
}

void VantroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block is refused, and nothing changes, when its text would make JUCE's XML parser misbehave
    // or cost JUCE more than its size allows, or when it holds no XML document (not JUCE's binary
    // XML, or text that doesn't parse). Any document that parses is taken, whatever its root is
    // called: the parameters it names take its values, the others their defaults, and everything
    // else in it is kept and saved again.
    try
    {
        if (! holdsParsableText (data, sizeInBytes))
            return;

        if (const std::unique_ptr<juce::XmlElement> xml { getXmlFromBinary (data, sizeInBytes) })
        {
            auto state = juce::ValueTree::fromXml (*xml);

            for (int index = 0; index < state.getNumChildren(); ++index)
                tidyRestoredChild (state.getChild (index));

            addChildrenForUnnamedParameters (state, getParameters());

            // The point of no return. Until here only the new tree has changed. A tree with a child
            // for every parameter and no binary "id" or "value" (see tidyRestoredChild) costs apvts
            // no operator new to take; what its arrays take from malloc, JUCE doesn't check.
            apvts.replaceState (state);
        }
    }
    catch (...)
    {
    }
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
