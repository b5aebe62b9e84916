// Drives the processor as a host would, from a script of host calls (the format is at the top
// of HostScript.h): prepare at any sample rate, announced block size and channel layout; blocks of
// any length up to 4096 samples, longer than announced included, of ordinary samples, finite
// extremes, denormals, not-a-number and infinities; parameters set by automation or to values no
// range holds; a play head with any tempo or none; saved blocks restored between blocks. After
// every block it checks:
// - a block whose input is all finite comes out all finite;
// - a block that starts and ends idle comes out exactly as it went in, as do channels beyond the
//   engine's;
// - the engine's indices stay inside its buffers and the loop inside what was recorded
//   (engineInvariantsHold, and the read position inside the loop);
// - a loop just captured holds finite samples only;
// - lastRandomMs is 0 or a length Random can draw.
// Crashes and sanitizer reports end the run on their own. Each script is cut at 8192 samples and
// four prepares after its first, so that an input stays cheap.

#include "EngineProbe.h"
#include "FuzzProcess.h"
#include "HostScript.h"
#include "ProcessorHarness.h"
#include "SavedBlocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{
    using Engine = VantroEngineProbe;

    constexpr int maxSamplesPerScript = 8192;
    constexpr int maxPreparesPerScript = 4; // after the first
    constexpr int maxBufferChannels = 8; // 5.1 is the widest layout, 4 the widest careless buffer

    // VANTRO_PROCESS_TRACE=1 prints every command of a script as it runs, to read a finding.
    const bool tracing = std::getenv ("VANTRO_PROCESS_TRACE") != nullptr;

    /** Reads a script's bytes; every read past the end gives nothing. */
    class ScriptReader
    {
    public:
        ScriptReader (const std::uint8_t* bytes, size_t numBytes)
            : data (bytes), size (numBytes) {}

        std::optional<std::uint8_t> next()
        {
            if (position >= size)
                return {};

            return data[position++];
        }

        std::optional<float> nextFloat()
        {
            if (size - position < sizeof (float))
                return {};

            float value;
            std::memcpy (&value, data + position, sizeof (value));
            position += sizeof (value);
            return value;
        }

        size_t offset() const { return position; }

    private:
        const std::uint8_t* data;
        size_t size, position = 0;
    };

    /** The saved blocks a restore command picks from (after index 0, the processor's own save). */
    std::vector<juce::MemoryBlock> makeFixedBlocks()
    {
        std::vector<juce::MemoryBlock> blocks;

        const auto saved = [&blocks] (std::initializer_list<std::pair<const char*, float>> rawValues) {
            VantroAudioProcessor processor;

            for (const auto& [id, rawValue] : rawValues)
                setRawParameter (processor, id, rawValue);

            processor.getStateInformation (blocks.emplace_back());
        };

        saved ({});
        saved ({ { ParameterIDs::media, 1.0f }, { ParameterIDs::timeMode, 1.0f }, { ParameterIDs::time, 10.0f }, { ParameterIDs::skip, 1.0f } });
        saved ({ { ParameterIDs::media, 2.0f }, { ParameterIDs::timeMode, 2.0f }, { ParameterIDs::time, 2000.0f } });
        saved ({ { ParameterIDs::timeMode, 0.0f }, { ParameterIDs::time, 250.0f }, { ParameterIDs::skip, 1.0f } });

        // Another processor's saved state, a document with another root naming our parameters, a
        // block that is not binary XML at all, an empty one, and one nested as deep as a restore
        // takes.
        blocks.push_back (SavedBlocks::makeBlock (SavedBlocks::declaration + juce::String ("<PLUGIN_STATE gain=\"0.5\" bypass=\"1\"/>")));
        blocks.push_back (SavedBlocks::makeBlock (SavedBlocks::document (SavedBlocks::param ("media", "2") + SavedBlocks::timeTo300, "SOMETHING_ELSE")));
        const std::uint8_t binaryChunk[] = { 'C', 'c', 'n', 'K', 0, 0, 0, 16, 'F', 'x', 'C', 'h' };
        blocks.emplace_back (binaryChunk, sizeof (binaryChunk));
        blocks.emplace_back();
        blocks.push_back (SavedBlocks::makeBlock (SavedBlocks::nestedDocument (SavedStateLimits::maxNestingDepth, true, true)));

        return blocks;
    }

    /** What lives for the whole run: a processor for each sample rate of the table, made when
        first needed (a prepare that changes the size of the history maps a new one, which costs
        more in page faults than a whole script, so a script's prepares keep its rate and block
        size); the default block and values a script starts from; the blocks restores pick from. */
    struct Host
    {
        std::array<std::unique_ptr<ProcessorHarness>, std::size (HostScript::sampleRates)> harnesses;
        juce::AudioBuffer<float> input { maxBufferChannels, HostScript::longestBlock }, output { maxBufferChannels, HostScript::longestBlock };
        juce::MemoryBlock defaultBlock;
        std::vector<std::pair<const char*, float>> defaultRawValues;
        std::vector<juce::MemoryBlock> fixedBlocks = makeFixedBlocks();

        Host()
        {
            auto& processor = harnessFor (0).processor;
            processor.getStateInformation (defaultBlock);

            for (const auto* id : HostScript::parameterIds)
                defaultRawValues.emplace_back (id, rawParameter (processor, id));
        }

        ProcessorHarness& harnessFor (size_t rateIndex)
        {
            auto& harness = harnesses[rateIndex % harnesses.size()];

            if (harness == nullptr)
            {
                harness = std::make_unique<ProcessorHarness>();

                // Until "time" is first set it sits a hair off 125 ms (JUCE doesn't snap a
                // default), where no restore can bring it back: every parameter is set once.
                for (auto* parameter : harness->processor.getParameters())
                    parameter->setValueNotifyingHost (parameter->getDefaultValue());
            }

            return *harness;
        }
    };

    Host* host = nullptr;

    //==============================================================================
    /** One script's run: the host's settings and what the script may still spend. */
    struct Session
    {
        ProcessorHarness& h;
        int bufferChannels = 2;
        std::uint8_t rateIndex = 0, blockIndex = 0;
        int prepares = 0; // after the first
        int samplesLeft = maxSamplesPerScript;
        std::size_t commandOffset = 0;
        char lastCommand[200] = "the start";

        /** Every script starts from the same state: default parameters, a play head without a
            tempo, stereo buses, then the prepare that its first three bytes ask for. A prepare
            resets the engine but for its random generator and lastRandomMs (what else it keeps, a
            trigger sets before use), so these are reset too: a script does the same whatever ran
            before it. */
        Session (ProcessorHarness& harness, std::uint8_t rate, std::uint8_t block, std::uint8_t layoutChoice)
            : h (harness), rateIndex (rate), blockIndex (block)
        {
            auto& p = h.processor;
            p.setPlayHead (&h.playHead);
            h.playHead.hasPosition = true;
            h.playHead.bpm.reset();
            p.setStateInformation (host->defaultBlock.getData(), (int) host->defaultBlock.getSize());

            // The restore replaces the tree, but leaves a parameter alone when its value is close to
            // the saved one (a broken host's -1e-40 for 0), so each is also set.
            for (auto* parameter : p.getParameters())
            {
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                require (juce::exactlyEqual (parameter->getValue(), parameter->getDefaultValue()), "every parameter starts at its default");
            }

            for (const auto& [id, rawValue] : host->defaultRawValues)
                require (juce::exactlyEqual (rawParameter (p, id), rawValue), "every value the block reads starts at its default");

            Engine::random (p).setSeed (1);
            p.lastRandomMs = 0;
            p.setBusesLayout (stereoLayout());
            prepare (layoutChoice);
            checkEngine();
        }

        static juce::AudioProcessor::BusesLayout stereoLayout()
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            return layout;
        }

        /** Notes the command about to run, for a report; printed at once when tracing. */
        template <typename... Args>
        void describe (const char* format, Args... args)
        {
            std::snprintf (lastCommand, sizeof (lastCommand), format, args...);

            if (tracing)
                std::fprintf (stderr, "%s\n", lastCommand);
        }

        void require (bool condition, const char* what)
        {
            if (condition)
                return;

            auto& p = h.processor;
            std::fprintf (stderr,
                          "property broken: %s\nin or after the command at byte %d: %s\n"
                          "engine: history %d, write %d, recorded %d, loop %d, read %d / %.17g, wet %.9g, loop %s, skip was %s\n",
                          what,
                          (int) commandOffset,
                          lastCommand,
                          Engine::historyLength (p),
                          Engine::writePosition (p),
                          Engine::samplesRecorded (p),
                          Engine::loopLength (p),
                          Engine::readIndex (p),
                          Engine::readPosition (p),
                          (double) Engine::wetGain (p),
                          Engine::loopActive (p) ? "on" : "off",
                          Engine::skipWasOn (p) ? "on" : "off");
            std::abort();
        }

        //==============================================================================
        void prepare (std::uint8_t layoutChoice)
        {
            const auto sampleRate = HostScript::sampleRates[rateIndex % std::size (HostScript::sampleRates)];
            const auto blockSize = HostScript::announcedBlockSizes[blockIndex % std::size (HostScript::announcedBlockSizes)];
            const auto& layout = HostScript::layouts[layoutChoice % std::size (HostScript::layouts)];
            const auto channels = HostScript::bufferChannels[(layoutChoice / std::size (HostScript::layouts)) % std::size (HostScript::bufferChannels)];

            describe ("prepare at %.17g Hz for %d samples, %s, buffers of %d channels (-1: the layout's)", sampleRate, blockSize, layout.name, channels);
            auto& p = h.processor;
            juce::AudioProcessor::BusesLayout requested;
            requested.inputBuses.add (layout.input());
            requested.outputBuses.add (layout.output());
            p.setBusesLayout (requested); // refused unless supported: the layout in force stays
            p.setRateAndBufferSizeDetails (sampleRate, blockSize);
            p.prepareToPlay (sampleRate, blockSize);
            h.samplesFed = 0; // seeds the noise

            bufferChannels = channels == HostScript::layoutsChannels ? std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()) : channels;
        }

        void setParameter (std::uint8_t which, std::uint8_t value)
        {
            const auto* id = HostScript::parameterIds[which % std::size (HostScript::parameterIds)];
            auto* parameter = h.processor.apvts.getParameter (id);

            if ((which / std::size (HostScript::parameterIds)) % 2 == 0)
            {
                describe ("%s automated to %d/255", id, (int) value);
                parameter->setValueNotifyingHost ((float) value / 255.0f);
            }
            else
            {
                // What JUCE's wrappers do with a host's value: no check, then the listeners.
                const auto bad = HostScript::badNormalisedValues[value % std::size (HostScript::badNormalisedValues)];
                describe ("%s set to %.9g, normalised", id, (double) bad);
                parameter->setValue (bad);
                parameter->sendValueChangedMessageToListeners (bad);
            }
        }

        void setPlayHead (std::uint8_t choice)
        {
            const auto index = choice % HostScript::numPlayHeadChoices;
            describe ("play head choice %d", index);
            h.processor.setPlayHead (index == HostScript::noPlayHead ? nullptr : &h.playHead);
            h.playHead.hasPosition = index != HostScript::noPosition;
            h.playHead.bpm.reset();

            if (index >= HostScript::firstTempo)
                h.playHead.bpm = HostScript::tempos[index - HostScript::firstTempo];
        }

        void restore (std::uint8_t index)
        {
            const auto& fixedBlocks = host->fixedBlocks;
            const auto choice = index % (fixedBlocks.size() + 1);
            describe ("restore of block %d", (int) choice);
            juce::MemoryBlock saved;

            if (choice == 0)
                h.processor.getStateInformation (saved);

            const auto& block = choice == 0 ? saved : fixedBlocks[choice - 1];
            h.processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        //==============================================================================
        void process (int numSamples, HostScript::Shape shape, float amplitude)
        {
            auto& p = h.processor;
            auto& input = host->input;
            auto& output = host->output;
            input.setSize (bufferChannels, numSamples, false, false, true);
            output.setSize (bufferChannels, numSamples, false, false, true);
            juce::Random random (h.samplesFed);

            for (int channel = 0; channel < bufferChannels; ++channel)
            {
                auto* samples = input.getWritePointer (channel);

                for (int i = 0; i < numSamples; ++i)
                {
                    switch (shape)
                    {
                        case HostScript::constant:
                            samples[i] = amplitude;
                            break;
                        case HostScript::alternating: // from +a on even channels, -a on odd ones
                            samples[i] = (i + channel) % 2 == 0 ? amplitude : -amplitude;
                            break;
                        case HostScript::noise:
                            samples[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
                            break;
                        case HostScript::impulse:
                            samples[i] = i == 0 ? amplitude : 0.0f;
                            break;
                    }
                }
            }

            describe ("process %d samples, shape %d, amplitude %.9g, %d channels", numSamples, (int) shape, (double) amplitude, bufferChannels);

            const bool idleBefore = ! Engine::loopActive (p) && Engine::wetGain (p) <= 0.0f;
            const bool skipWasOn = Engine::skipWasOn (p);

            output.makeCopyOf (input, true);
            h.process (output);

            const auto engineChannels = Engine::historyBuffer (p).getNumChannels();
            const bool idleAfter = ! Engine::loopActive (p) && Engine::wetGain (p) <= 0.0f;

            for (int channel = 0; channel < bufferChannels; ++channel)
            {
                const auto* in = input.getReadPointer (channel);
                const auto* out = output.getReadPointer (channel);
                const bool untouched = std::memcmp (in, out, sizeof (float) * (size_t) numSamples) == 0;

                require (untouched || ! (idleBefore && idleAfter), "a block that starts and ends idle passes its input untouched");
                require (untouched || channel < engineChannels, "channels beyond the engine's pass untouched");

                bool inputFinite = true, outputFinite = true;

                for (int i = 0; i < numSamples; ++i)
                {
                    inputFinite = inputFinite && std::isfinite (in[i]);
                    outputFinite = outputFinite && std::isfinite (out[i]);
                }

                require (outputFinite || ! inputFinite, "finite input gives finite output");
            }

            if (! skipWasOn && Engine::loopActive (p))
                for (int channel = 0; channel < engineChannels; ++channel)
                    for (int i = 0; i < Engine::loopLength (p); ++i)
                        require (std::isfinite (Engine::loopBuffer (p).getSample (channel, i)), "a captured loop holds finite samples only");

            checkEngine();
        }

        void checkEngine()
        {
            auto& p = h.processor;
            const auto loopLength = Engine::loopLength (p);

            require (engineInvariantsHold (p), "engineInvariantsHold");

            require (Engine::samplesRecorded (p) >= 0 && Engine::samplesRecorded (p) <= Engine::historyLength (p), "the count recorded is within the history");
            require (loopLength <= Engine::samplesRecorded (p), "the loop is no longer than what was recorded");
            require (loopLength > 0 || (Engine::wetGain (p) <= 0.0f && ! Engine::loopActive (p)), "only a captured loop plays");

            if (loopLength > 0)
            {
                require (Engine::readIndex (p) >= 0 && Engine::readIndex (p) < loopLength, "the CD read is inside the loop");
                require (Engine::readPosition (p) >= 0.0 && Engine::readPosition (p) < loopLength, "the read position is inside the loop");
            }

            const auto randomMs = p.lastRandomMs.load();
            require (randomMs == 0 || (randomMs >= 10 && randomMs <= 2000), "lastRandomMs is 0 or 10..2000 ms");
        }

        //==============================================================================
        void run (ScriptReader& script)
        {
            for (;;)
            {
                commandOffset = script.offset();
                const auto command = script.next();

                if (! command)
                    return;

                switch (HostScript::commandForByte[*command % std::size (HostScript::commandForByte)])
                {
                    case HostScript::prepare:
                    {
                        const auto layout = script.next();

                        if (! layout || prepares == maxPreparesPerScript)
                            return;

                        prepare (*layout);
                        ++prepares;
                        checkEngine();
                        break;
                    }
                    case HostScript::process:
                    {
                        const auto length = script.next(), signal = script.next();

                        if (! signal || samplesLeft == 0)
                            return;

                        const auto amplitudeIndex = (*signal / HostScript::numShapes) % (HostScript::amplitudeFromScript + 1);
                        std::optional<float> amplitude;

                        if (amplitudeIndex == HostScript::amplitudeFromScript)
                            amplitude = script.nextFloat();
                        else
                            amplitude = HostScript::amplitudes[amplitudeIndex];

                        if (! amplitude)
                            return;

                        const auto numSamples = std::min (*length < 128 ? (int) *length : (*length - 127) * 32, samplesLeft);
                        samplesLeft -= numSamples;
                        process (numSamples, (HostScript::Shape) (*signal % HostScript::numShapes), *amplitude);
                        break;
                    }
                    case HostScript::parameter:
                    {
                        const auto which = script.next(), value = script.next();

                        if (! value)
                            return;

                        setParameter (*which, *value);
                        break;
                    }
                    case HostScript::tempo:
                    {
                        const auto choice = script.next();

                        if (! choice)
                            return;

                        setPlayHead (*choice);
                        break;
                    }
                    case HostScript::restore:
                    {
                        const auto index = script.next();

                        if (! index)
                            return;

                        restore (*index);
                        break;
                    }
                }
            }
        }
    };
} // namespace

// The entry points that libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    keepJuceRunning();

    static Host shared;
    host = &shared;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ScriptReader script (data, size);
    const auto rate = script.next(), block = script.next(), layout = script.next();

    if (! layout)
        return 0;

    Session session (host->harnessFor (*rate), *rate, *block, *layout);
    session.run (script);
    return 0;
}
