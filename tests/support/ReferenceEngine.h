#pragma once

// Included by the engine tests, which are compiled with -ffp-contract=off like the engine: this
// model must not fuse multiply-adds either, or it would differ from the engine in the last bit.

#include "processor/VantroAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

/** 2π as the model's phase steps use it. */
inline constexpr double twoPi = 2.0 * 3.141592653589793238462643383279502884;

/** One sample of the wet/dry mix. */
inline float mix (float dry, float gain, float wet) { return dry + gain * (wet - dry); }

/** The skip engine's per-sample section as a plain sample-by-sample model, kept apart from the
    engine's optimised code: the engine tests compare the engine's output and state with it, bit for bit. */
struct ReferenceEngine
{
    using Medium = VantroAudioProcessor::Medium;

    std::vector<std::vector<float>> loop; // per processed channel
    int loopLength = 0;
    double sampleRate = 44100.0;
    float fadeStep = 0.0f;
    juce::Random random;

    bool loopActive = false;
    float wetGain = 0.0f;
    int readIndex = 0, repeatCount = 0, repeatsUntilJump = 0, samplesSinceTrigger = 0;
    double readPosition = 0.0, wowPhase = 0.0, flutterPhase = 0.0;
    float clickValue = 0.0f, clickAmplitude = 0.0f;
    float filterState[2] {};
    int jumps = 0; // not engine state: how often the model jumped

    /** A trigger in a time mode that draws nothing before repeatsUntilJump (the click level, then the playback reset). */
    void trigger (std::vector<std::vector<float>> capturedLoop, const juce::Random& generatorBeforeTrigger)
    {
        loop = std::move (capturedLoop);
        loopLength = (int) loop[0].size();
        float peak = 0.0f;

        for (const auto& channel : loop)
            for (const auto value : channel)
                peak = std::max (peak, std::abs (value));

        clickAmplitude = peak > 0.0001f ? std::min (peak * 0.06f, 0.035f) : 0.0f;
        random = generatorBeforeTrigger;
        readPosition = 0.0;
        readIndex = 0;
        samplesSinceTrigger = 0;
        clickValue = 0.0f;
        repeatCount = 0;
        repeatsUntilJump = 3 + random.nextInt (5);
        wowPhase = flutterPhase = 0.0;
        filterState[0] = filterState[1] = 0.0f;
        loopActive = true;
        wetGain = 1.0f;
    }

    float loopSample (int channel, Medium medium)
    {
        const auto& samples = loop[(size_t) channel];

        if (medium == VantroAudioProcessor::cdMedium)
            return samples[(size_t) readIndex];

        auto p = readPosition;

        while (p < 0.0)
            p += loopLength;

        while (p >= loopLength)
            p -= loopLength;

        const auto i0 = (int) p;
        const auto i1 = (i0 + 1) % loopLength;
        const auto f = (float) (p - i0);
        const auto a = samples[(size_t) i0];
        const auto b = samples[(size_t) i1];
        const auto s = a + (b - a) * f;

        if (medium == VantroAudioProcessor::recordMedium)
            return s + clickValue;

        const auto t = std::clamp ((float) samplesSinceTrigger / (float) (sampleRate * 0.8), 0.0f, 1.0f);
        const auto c = 0.42f + (0.18f - 0.42f) * t;
        auto& state = filterState[channel];
        state = state + c * (s - state);
        return tanhf ((1.0f + 0.35f * t) * state);
    }

    void advance (Medium medium)
    {
        if (medium == VantroAudioProcessor::cdMedium)
        {
            if (++readIndex >= loopLength)
            {
                readIndex = 0;
                ++repeatCount;

                if (--repeatsUntilJump <= 0)
                {
                    const auto j = std::max (2, loopLength / 5);
                    const auto offset = -j + random.nextInt (2 * j + 1);
                    readIndex = (offset + loopLength) % loopLength;
                    repeatsUntilJump = 3 + random.nextInt (5);
                    ++jumps;
                }
            }

            readPosition = readIndex;
            return;
        }

        double speed;

        if (medium == VantroAudioProcessor::recordMedium)
        {
            wowPhase += (twoPi * 0.55) / sampleRate;
            speed = 1.0 + 0.0045 * std::sin (wowPhase);
        }
        else
        {
            wowPhase += (twoPi * 0.72) / sampleRate;
            flutterPhase += (twoPi * 5.4) / sampleRate;
            const auto slow = 1.0 - std::exp ((samplesSinceTrigger / sampleRate) * -6.0);
            speed = (1.0 + 0.016 * std::sin (wowPhase) + 0.004 * std::sin (flutterPhase)) * (1.0 + (0.68 - 1.0) * slow);
        }

        readPosition += std::max (speed, 0.05);

        if (readPosition >= loopLength)
        {
            readPosition = std::fmod (readPosition, (double) loopLength);
            ++repeatCount;

            if (medium == VantroAudioProcessor::recordMedium)
                clickValue = repeatCount % 2 == 0 ? clickAmplitude : -clickAmplitude;
        }
    }

    void process (juce::AudioBuffer<float>& buffer, Medium medium)
    {
        const juce::ScopedNoDenormals noDenormals; // as in processBlock: the click decays to 0, not into denormals
        const auto fading = ! loopActive;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (fading)
                wetGain = std::max (wetGain - fadeStep, 0.0f);

            const auto plays = wetGain > 0.0f && loopLength >= 2;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                if (plays)
                    buffer.setSample (channel, i, mix (buffer.getSample (channel, i), wetGain, loopSample (channel, medium)));

            if (plays)
            {
                advance (medium);
                clickValue *= 0.82f;
                ++samplesSinceTrigger;
            }
        }
    }
};
