#pragma once

#include "processor/VantroAudioProcessor.h"

#include <cmath>

/** Reaches the skip engine's private state, so tests can read it and set up rare situations.
    Only what a test reads or sets is here, and only as a reference where a test sets it. */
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
    static int& repeatCount (P& p) { return p.repeatCount; }
    static int& repeatsUntilJump (P& p) { return p.repeatsUntilJump; }
    static int& samplesSinceTrigger (P& p) { return p.samplesSinceTrigger; }
    static float& clickValue (P& p) { return p.clickValue; }
    static float& clickAmplitude (P& p) { return p.clickAmplitude; }
    static double& wowPhase (P& p) { return p.wowPhase; }
    static double& flutterPhase (P& p) { return p.flutterPhase; }
    static std::array<float, 2>& tapeFilterState (P& p) { return p.tapeFilterState; }
    static juce::Random& random (P& p) { return p.random; }

    static float fadeStep (const P& p) { return p.fadeStep; }
};

/** What the engine keeps true whatever the host sends, once prepared: its positions inside its
    buffers, a loop of at least 8 samples shorter than the history, a gain within 0..1 and a finite
    Tape filter. */
inline bool engineInvariantsHold (VantroAudioProcessor& p)
{
    using Engine = VantroEngineProbe;
    const auto historyLength = Engine::historyLength (p);
    const auto loopLength = Engine::loopLength (p);

    return historyLength >= 16
           && Engine::writePosition (p) >= 0 && Engine::writePosition (p) < historyLength
           && (loopLength == 0 || (loopLength >= 8 && loopLength < historyLength))
           && Engine::wetGain (p) >= 0.0f && Engine::wetGain (p) <= 1.0f
           && std::isfinite (Engine::tapeFilterState (p)[0]) && std::isfinite (Engine::tapeFilterState (p)[1]);
}
