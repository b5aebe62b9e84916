#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The parameters' IDs, written here once; the host lists the parameters in this order. */
namespace ParameterIDs
{
    inline constexpr const char* media = "media";
    inline constexpr const char* timeMode = "timeMode";
    inline constexpr const char* time = "time";
    inline constexpr const char* skip = "skip";
} // namespace ParameterIDs

/** A choice parameter's raw value as an index 0..2 (NaN counts as 0). */
int choiceIndex (float rawValue) noexcept;

/** The Sync division (0 = 1/64 ... 8 = 1/4) that a "time" value in ms selects. The processor and
    the editor both use it, so the display always names the length the engine plays. */
int syncDivisionIndex (float timeMs) noexcept;

/** A length in ms limited to 10..2000, as Free and Random play "time"; a value that is not a number
    counts as the shortest. The editor starts a drag from it too, so that a drag from NaN or an
    infinity starts at the length the engine plays. */
double limitedTimeMs (double timeMs) noexcept;

//==============================================================================
class VantroAudioProcessor : public juce::AudioProcessor
{
public:
    VantroAudioProcessor();
    ~VantroAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "VANTRO"; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;

    //==============================================================================
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    //==============================================================================
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The "media" choices, by index. */
    enum Medium
    {
        cdMedium,
        recordMedium,
        tapeMedium
    };

    /** The "timeMode" choices, by index. */
    enum TimeMode
    {
        syncMode,
        freeMode,
        randomMode
    };

    juce::AudioProcessorValueTreeState apvts;

private:
    //==============================================================================
    // The parameters' raw values, looked up by ID once: the block reads these atomics directly.
    const std::atomic<float>& mediaValue;
    const std::atomic<float>& timeModeValue;
    const std::atomic<float>& timeValue;
    const std::atomic<float>& skipValue;

    //==============================================================================
    void triggerLoop (int timeMode, float timeMs);
    double currentTempo() const;
    int drawRandomLengthMs (float timeMs);
    void captureLoop();
    void silenceNonFiniteLoopSamples();
    void recordHistory (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    template <bool overflowSafe>
    void play (int medium, float* const* channels, int numChannels, int numSamples, bool fading);
    template <bool overflowSafe>
    void playCd (float* const* channels, int numChannels, int numSamples, bool fading);
    void advanceCdRead();
    int drawRepeatsUntilJump();
    void countPlayedSamples (int count);
    template <Medium medium, bool overflowSafe>
    void playRecordOrTape (float* const* channels, int numChannels, int numSamples, bool fading);

    //==============================================================================
    juce::AudioBuffer<float> historyBuffer;
    juce::AudioBuffer<float> loopBuffer;
    int historyLength = 0;
    int writePosition = 0;
    int samplesRecorded = 0;
    int loopLength = 0;
    int readIndex = 0;
    double readPosition = 0.0;
    double currentSampleRate = 44100.0;
    bool skipWasOn = false;
    bool loopActive = false;
    float wetGain = 0.0f;
    float fadeStep = 1.0f;
    int repeatCount = 0;
    int repeatsUntilJump = 4;
    int samplesSinceTrigger = 0;
    float clickValue = 0.0f;
    float clickAmplitude = 0.0f;
    bool loopHoldsHugeSamples = false; // huge enough for the mix to overflow: see between()
    double wowPhase = 0.0;
    double flutterPhase = 0.0;
    std::array<float, 2> tapeFilterState {};
    juce::Random random;

public:
    /** The loop length in ms drawn at the last trigger in the Random time mode, 0 until the first.
        Written on the audio thread, read by the editor's paint. */
    std::atomic<int> lastRandomMs { 0 };

private:
    friend struct VantroEngineProbe; // lets the tests look at the engine's private state

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantroAudioProcessor)
};
