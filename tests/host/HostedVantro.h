#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in's parameters in the order it publishes them. */
enum VantroParameter
{
    mediaParameter,
    timeModeParameter,
    timeParameter,
    skipParameter
};

/** The names the plug-in gives its parameters, by VantroParameter. */
inline constexpr const char* vantroParameterNames[] = { "Media", "Time Mode", "Time", "SKIP" };

/** The built VST3 or LV2 bundle, found and instantiated the way a DAW does it: the format scans
    the bundle for its plug-in descriptions, then creates an instance from the one it found. */
namespace HostedVantro
{
    juce::PluginDescription describe (const juce::String& formatName);

    /** Fills in error, as the format reports it, when the instance cannot be made. */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::String& formatName,
                                                            double sampleRate,
                                                            int blockSize,
                                                            juce::String& error);

    /** The plug-in's own parameters as the host lists them, without the bypass switch that a
        format may add (VST3 appends one, LV2 puts its "enabled" port first). */
    juce::Array<juce::AudioProcessorParameter*> vantroParameters (juce::AudioPluginInstance& instance);

    /** One of the plug-in's parameters, found by the name the host shows for it. */
    juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, VantroParameter which);

    /** Unloads the formats (LV2's world, the VST3 modules) while JUCE is still running. */
    void releaseFormats();
} // namespace HostedVantro

/** A host's transport: playing at a fixed tempo in 4/4, its position moved on by the caller.
    With reportsPosition off it gives no position at all, as a host does between the blocks in
    which it tells an LV2 plug-in that the position changed. */
struct TransportPlayHead : public juce::AudioPlayHead
{
    double bpm = 120.0;
    double sampleRate = 48000.0;
    juce::int64 timeInSamples = 0;
    bool reportsPosition = true;

    juce::Optional<PositionInfo> getPosition() const override;
};

/** Drives a hosted instance block by block with a recorded input, the way a DAW plays a track
    through it, and keeps the input and the output for the checks. */
class HostedRun
{
public:
    HostedRun (juce::AudioPluginInstance& instanceToDrive, int numChannels, double sampleRate, int blockSize);
    ~HostedRun();

    /** Sets a parameter between blocks, as host automation does. */
    void setParameter (VantroParameter parameter, float normalisedValue);

    /** Sets a parameter from the text a user would type into the host's field for it. */
    void setParameterText (VantroParameter parameter, const juce::String& text);

    /** Sets the medium, the time mode and the time from the texts a user would type. */
    void setSettingsText (const juce::String& medium, const juce::String& timeMode, const juce::String& time);

    /** Plays numBlocks blocks of a fresh stretch of the input. */
    void play (int numBlocks);

    int samplesPlayed() const { return played; }
    int numChannels() const { return inputSignal.getNumChannels(); }
    float input (int channel, int sample) const { return inputSignal.getSample (channel, sample); }
    float output (int channel, int sample) const { return outputSignal.getSample (channel, sample); }

    /** True when the output from sample `from` up to `to` is the input, bit for bit. */
    bool outputIsInput (int from, int to) const;

    TransportPlayHead playHead;

private:
    juce::AudioPluginInstance& instance;
    const int blockSize;
    juce::AudioBuffer<float> inputSignal, outputSignal;
    juce::MidiBuffer midi;
    int played = 0;
};
