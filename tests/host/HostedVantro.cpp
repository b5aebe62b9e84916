/*
 * Loads the built plug-in the way a DAW does and drives it block by block for the tests. One
 * format manager, built on first use, serves both the scan in describe and the creation of
 * instances; releaseFormats destroys it, and a later call builds it again. HostedRun's constructor
 * fills a fixed noise input, attaches the transport and prepares the instance. Each play call
 * pushes consecutive blocks of that input through processBlock and records the results at the same
 * sample offsets, and the destructor releases the instance and detaches the transport.
 */
#include "HostedVantro.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace
{
    juce::String bundlePath (const juce::String& formatName)
    {
        // Any name other than "VST3" gets the LV2 bundle path.
        return formatName == "VST3" ? VANTRO_VST3_BUNDLE : VANTRO_LV2_BUNDLE;
    }

    std::unique_ptr<juce::AudioPluginFormatManager>& formatManager()
    {
        static std::unique_ptr<juce::AudioPluginFormatManager> manager;

        // Building it lazily lets releaseFormats reset it while JUCE still runs; the next call
        // then makes a new manager.
        if (manager == nullptr)
        {
            manager = std::make_unique<juce::AudioPluginFormatManager>();
            // JUCE 8.0.9 replaced the member function with a free one.
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 9))
            juce::addDefaultFormatsToManager (*manager);
#else
            manager->addDefaultFormats();
#endif
        }

        return manager;
    }

    juce::AudioPluginFormat* findFormat (const juce::String& formatName)
    {
        // The name must match exactly; an unknown format name gives nullptr.
        for (auto* format : formatManager()->getFormats())
            if (format->getName() == formatName)
                return format;

        return nullptr;
    }

    // 1 << 17 = 131072 samples, about 2.7 s at 48 kHz: the length of both recorded signals, which
    // play may never run past.
    constexpr int maximumRunSamples = 1 << 17;
    constexpr float inputLevel = 0.5f;
} // namespace

namespace HostedVantro
{
    juce::PluginDescription describe (const juce::String& formatName)
    {
        // Scanned once per format and remembered, as a DAW keeps its list of plug-ins.
        static std::map<juce::String, juce::PluginDescription> scanned;

        // Only successful scans are stored, so a failed scan returns an empty description now and
        // is tried again on the next call.
        if (const auto known = scanned.find (formatName); known != scanned.end())
            return known->second;

        auto* format = findFormat (formatName);

        if (format == nullptr)
            return {};

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, bundlePath (formatName));

        if (found.isEmpty())
            return {};

        // When the bundle reports several types, only the first is kept.
        return scanned[formatName] = *found.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::String& formatName, double sampleRate, int blockSize, juce::String& error)
    {
        // An empty description from describe is passed on as it is, and the format reports through
        // error what went wrong.
        return formatManager()->createPluginInstance (describe (formatName), sampleRate, blockSize, error);
    }

    juce::Array<juce::AudioProcessorParameter*> vantroParameters (juce::AudioPluginInstance& instance)
    {
        auto parameters = instance.getParameters();
        // Removes at most the one bypass entry; a format without a bypass switch leaves the list
        // as it was.
        parameters.removeFirstMatchingValue (instance.getBypassParameter());
        return parameters;
    }

    juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, VantroParameter which)
    {
        // The first parameter whose name matches wins; throwing instead of returning null makes a
        // wrong name fail the test with a message.
        for (auto* hosted : vantroParameters (instance))
            if (hosted->getName (64) == vantroParameterNames[which])
                return *hosted;

        throw std::runtime_error ("the host lists no parameter named " + std::string (vantroParameterNames[which]));
    }

    void releaseFormats()
    {
        // The descriptions that describe has cached outlive this.
        formatManager().reset();
    }
} // namespace HostedVantro

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    // An empty Optional is how a block without any transport information is presented.
    if (! reportsPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds ((double) timeInSamples / sampleRate);
    // Quarter notes since zero: 48000 samples at 48 kHz and 120 bpm give 1 s × 2 = 2.0.
    info.setPpqPosition ((double) timeInSamples / sampleRate * bpm / 60.0);
    return info;
}

//==============================================================================
HostedRun::HostedRun (juce::AudioPluginInstance& instanceToDrive, int numChannels, double sampleRate, int blockSizeToUse)
    : instance (instanceToDrive)
    , blockSize (blockSizeToUse)
    , inputSignal (numChannels, maximumRunSamples)
    , outputSignal (numChannels, maximumRunSamples)
{
    // Noise from a fixed seed: no stretch of it repeats, so a repeat in the output can only be the loop.
    juce::Random noise (0x5eed);

    // The fixed seed gives every run the same input, so the measured loop lengths can be
    // reproduced.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < maximumRunSamples; ++i)
            inputSignal.setSample (channel, i, (noise.nextFloat() * 2.0f - 1.0f) * inputLevel);

    outputSignal.clear();

    playHead.sampleRate = sampleRate;
    instance.setPlayHead (&playHead);
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // The transport and the rate are set before prepareToPlay, so the first processBlock already
    // sees both.
    instance.prepareToPlay (sampleRate, blockSize);
}

HostedRun::~HostedRun()
{
    // playHead belongs to this run while the instance outlives it, so the pointer has to be
    // cleared here.
    instance.releaseResources();
    instance.setPlayHead (nullptr);
}

void HostedRun::setParameter (VantroParameter parameter, float normalisedValue)
{
    HostedVantro::parameter (instance, parameter).setValueNotifyingHost (normalisedValue);
}

void HostedRun::setParameterText (VantroParameter parameter, const juce::String& text)
{
    auto& hostedParameter = HostedVantro::parameter (instance, parameter);
    // The text goes through the parameter's own parsing into a normalised value, as a typed entry
    // in a host would.
    hostedParameter.setValueNotifyingHost (hostedParameter.getValueForText (text));
}

void HostedRun::setSettingsText (const juce::String& medium, const juce::String& timeMode, const juce::String& time)
{
    setParameterText (mediaParameter, medium);
    setParameterText (timeModeParameter, timeMode);
    setParameterText (timeParameter, time);
}

void HostedRun::play (int numBlocks)
{
    // Checked only in debug builds; a release build would read and write past the buffers.
    jassert (played + numBlocks * blockSize <= maximumRunSamples);

    for (int block = 0; block < numBlocks; ++block)
    {
        // A new buffer for each block, because processBlock overwrites the input with its output
        // in place.
        juce::AudioBuffer<float> buffer (inputSignal.getNumChannels(), blockSize);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.copyFrom (channel, 0, inputSignal, channel, played, blockSize);

        // The transport reports the block's first sample: the third block of 512 reports 1024.
        playHead.timeInSamples = played;
        instance.processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            outputSignal.copyFrom (channel, played, buffer, channel, 0, blockSize);

        played += blockSize;
    }
}

bool HostedRun::outputIsInput (int from, int to) const
{
    // memcmp compares the raw bits over the half-open range [from, to): (0, 512) checks exactly
    // the first block.
    for (int channel = 0; channel < inputSignal.getNumChannels(); ++channel)
        if (std::memcmp (outputSignal.getReadPointer (channel, from), inputSignal.getReadPointer (channel, from), sizeof (float) * (size_t) (to - from)) != 0)
            return false;

    return true;
}
