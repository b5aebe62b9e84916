#pragma once

// The process fuzzer's input: a script of what a host does with the processor. Every byte string
// is a script. Its first three bytes prepare the processor, as a host does before it plays:
//
//     rate, block, layout              setBusesLayout (which the processor may refuse), then
//                                      setRateAndBufferSizeDetails and prepareToPlay with
//                                      sampleRates[rate], announcedBlockSizes[block];
//                                      layouts[layout % 8] is the layout asked for, and layout / 8
//                                      picks the channels of the buffers sent from then on:
//                                      bufferChannels[...], -1 meaning the layout's own
//
// After them come commands, one after another: a command's first byte picks it (commandForByte
// below), the bytes after it are its arguments, each read modulo its table's size, and the script
// ends where the bytes run out.
//
//     prepare    layout                prepares again, at the same rate and block size (a new size
//                                      would cost a new history, milliseconds of page faults), for
//                                      the layout and buffers asked for
//     process    length, signal [, 4]  one block; length < 128 samples as it is, 128 and over
//                                      (length - 127) * 32, so up to 4096 (however much was
//                                      announced). signal % 4 is the shape, signal / 4 % 16 the
//                                      amplitude: amplitudes[...], or, for the last index, the
//                                      4 bytes that follow as a float
//     parameter  which, value          parameterIds[which % 4]; as a host's automation (which / 4
//                                      even): setValueNotifyingHost (value / 255), else as a
//                                      broken host: setValue (badNormalisedValues[value % 8])
//     tempo      index                 the play head, index % 16: none, no position, no tempo, or
//                                      tempos[index - 3]
//     restore    index                 setStateInformation with saved block [index]: 0 is what
//                                      the processor saves just then, the rest are fixed blocks
//                                      (its own, another processor's, odd ones: makeFixedBlocks
//                                      in ProcessFuzzer.cpp), index modulo their count
//
// Before that first prepare, every script finds the processor stereo, with default parameters and a
// play head without a tempo. This header also writes scripts, for the seeds.

#include "processor/VantroAudioProcessor.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

namespace HostScript
{
    enum Command : std::uint8_t
    {
        prepare,
        process,
        parameter,
        tempo,
        restore
    };

    // What a command byte picks, by its value modulo 8: mostly blocks and parameters.
    constexpr Command commandForByte[] = { prepare, process, process, process, parameter, parameter, tempo, restore };

    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    // Rates a host uses and rates no host should send (the engine falls back to 44.1 kHz). None
    // usable is over 96 kHz: a larger history only makes each prepare slower, by its page faults.
    constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0, 22050.0, 8000.0, 32000.0, 1.0, 100.0, 1000.0, 0.0, -48000.0, notANumber, infinity, 1e-300, 1e12, DBL_MAX };

    // The history holds four times the announced block, if that is more than 2.1 s.
    constexpr int announcedBlockSizes[] = { 512, 64, 256, 1024, 4096, 1, 16, 128, 2048, 480, 0, -64, 16384, 32, 100, 8192 };

    struct Layout
    {
        const char* name;
        juce::AudioChannelSet (*input)();
        juce::AudioChannelSet (*output)();
    };

    // What a host may ask for; the processor takes mono and stereo, in equal to out.
    inline const Layout layouts[] = {
        { "stereo", juce::AudioChannelSet::stereo, juce::AudioChannelSet::stereo },
        { "mono", juce::AudioChannelSet::mono, juce::AudioChannelSet::mono },
        { "mono in, stereo out", juce::AudioChannelSet::mono, juce::AudioChannelSet::stereo },
        { "stereo in, mono out", juce::AudioChannelSet::stereo, juce::AudioChannelSet::mono },
        { "5.1", juce::AudioChannelSet::create5point1, juce::AudioChannelSet::create5point1 },
        { "LCR", juce::AudioChannelSet::createLCR, juce::AudioChannelSet::createLCR },
        { "quadraphonic", juce::AudioChannelSet::quadraphonic, juce::AudioChannelSet::quadraphonic },
        { "disabled", juce::AudioChannelSet::disabled, juce::AudioChannelSet::disabled },
    };

    constexpr int layoutsChannels = -1;

    // Mostly what the layout in force has; a careless host sends other counts.
    constexpr int bufferChannels[] = { layoutsChannels, layoutsChannels, layoutsChannels, layoutsChannels, 0, 1, 2, 4 };

    enum Shape : std::uint8_t
    {
        constant,
        alternating, // +a, -a, ... from the block's start, starting with -a on odd channels
        noise, // a times noise in [-1, 1)
        impulse // a on the block's first sample, then silence
    };

    constexpr int numShapes = 4;

    // Finite extremes, denormals, not-a-number, infinities and ordinary levels; the last index reads
    // the amplitude from the script.
    constexpr float amplitudes[] = { 0.5f, 1.0f, 0.001f, -0.25f, 0.0f, 1e-40f, 1e-45f, FLT_MIN, 1e10f, 1e30f, 3e38f, FLT_MAX, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    constexpr int amplitudeFromScript = (int) std::size (amplitudes);

    constexpr const char* parameterIds[] = { ParameterIDs::media, ParameterIDs::timeMode, ParameterIDs::time, ParameterIDs::skip };

    // Normalised values that JUCE's wrappers pass on from a host unchecked.
    constexpr float badNormalisedValues[] = { -1.0f, 2.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1e30f, -1e-40f };

    // The play head: none, one without a position, a position without a tempo, or one of the tempos.
    enum PlayHeadChoice : std::uint8_t
    {
        noPlayHead,
        noPosition,
        noTempo,
        firstTempo
    };

    constexpr double tempos[] = { 120.0, 0.0, -120.0, notANumber, infinity, -infinity, 1e300, 1e-300, 20.0, 60.0, 140.0, 400.0, 1000.0 };
    constexpr int numPlayHeadChoices = firstTempo + (int) std::size (tempos);

    constexpr int longestBlock = (255 - 127) * 32;

    //==============================================================================
    /** Builds a script, command by command; for the seeds, which are ordinary sessions. */
    class Writer
    {
    public:
        /** A script that starts by preparing as given; the layout is an index into layouts, plus
            8 times one into bufferChannels. */
        explicit Writer (double sampleRate = 44100.0, int announcedBlockSize = 512, int layout = 0)
        {
            script = { indexOf (sampleRates, sampleRate), indexOf (announcedBlockSizes, announcedBlockSize), (std::uint8_t) layout };
        }

        /** Prepares again for another layout, as a host does when its settings change. */
        Writer& prepareAgain (int layout) { return add ({ byteFor (prepare), (std::uint8_t) layout }); }

        Writer& processBlock (int numSamples, Shape shape = noise, float amplitude = 0.5f)
        {
            if (! (numSamples < 128 || (numSamples % 32 == 0 && numSamples <= longestBlock)))
                refuse ("a block length a script cannot hold");

            const auto length = numSamples < 128 ? numSamples : numSamples / 32 + 127;
            return add ({ byteFor (process), (std::uint8_t) length, (std::uint8_t) (shape + numShapes * indexOf (amplitudes, amplitude)) });
        }

        Writer& processBlocks (int count, int numSamples)
        {
            for (int i = 0; i < count; ++i)
                processBlock (numSamples);

            return *this;
        }

        /** Sets a parameter by its normalised value, as automation does. */
        Writer& setParameter (const char* id, float normalisedValue)
        {
            return add ({ byteFor (parameter), indexOf (parameterIds, id), (std::uint8_t) std::lround (normalisedValue * 255.0f) });
        }

        Writer& setPlayHead (PlayHeadChoice choice) { return add ({ byteFor (tempo), choice }); }
        Writer& setTempo (double bpm) { return add ({ byteFor (tempo), (std::uint8_t) (firstTempo + indexOf (tempos, bpm)) }); }
        Writer& restoreState (int blockIndex) { return add ({ byteFor (restore), (std::uint8_t) blockIndex }); }

        const std::vector<std::uint8_t>& bytes() const { return script; }

    private:
        /** A seed that asks for what a script cannot say is a mistake in the seed writer: the
            build stops. */
        [[noreturn]] static void refuse (const char* what)
        {
            std::fprintf (stderr, "HostScript::Writer: %s\n", what);
            std::abort();
        }

        static std::uint8_t byteFor (Command command) { return indexOf (commandForByte, command); }

        template <typename Table, typename Value>
        static std::uint8_t indexOf (const Table& table, const Value& value)
        {
            for (size_t i = 0; i < std::size (table); ++i)
            {
                if constexpr (std::is_floating_point_v<Value>)
                {
                    if (juce::exactlyEqual (table[i], value))
                        return (std::uint8_t) i;
                }
                else if (table[i] == value)
                {
                    return (std::uint8_t) i;
                }
            }

            refuse ("a value that is not in its table");
        }

        Writer& add (std::initializer_list<std::uint8_t> command)
        {
            script.insert (script.end(), command);
            return *this;
        }

        std::vector<std::uint8_t> script;
    };
} // namespace HostScript
