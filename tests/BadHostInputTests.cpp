// What a careless or broken host may send: parameter values outside 0..1 or not numbers, unusable
// sample rates and block sizes, blocks larger than announced, odd channel counts, samples that are
// not numbers, infinite or huge, and saved blocks that JUCE's XML reader mishandles. The processor
// must neither crash nor touch memory it doesn't own (the sanitizer run watches for that), and must
// come back to correct output:
// - idle, the output is the input, untouched, bit for bit, whatever the input is;
// - a loop never holds a sample that is not a finite number: what the host sent as NaN or infinity
//   is captured as silence, so a trigger after bad input plays finite output;
// - no state outlives bad input: the Tape filter never keeps a value that is not finite, and a
//   release always ends, after which the output is the input again.

#include "EngineProbe.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using Engine = VantroEngineProbe;

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    using Processor = VantroAudioProcessor;

    constexpr Processor::Medium everyMedium[] { Processor::cdMedium, Processor::recordMedium, Processor::tapeMedium };
    constexpr Processor::TimeMode everyTimeMode[] { Processor::syncMode, Processor::freeMode, Processor::randomMode };

    /** Noise in [-0.5, 0.5) from a generator, as a signal for the harness. */
    auto noise (juce::Random& random)
    {
        return [&random] (int, int) { return random.nextFloat() - 0.5f; };
    }

    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    /** After a release, a block long enough for any fade comes out exactly as it went in. */
    bool releaseEndsInDryOutput (ProcessorHarness& h, int blockSize, juce::Random& random, int numChannels = 2)
    {
        h.setRaw (ParameterIDs::skip, 0.0f);
        h.feed (4096, noise (random), blockSize, numChannels);

        const auto input = ProcessorHarness::signalBlock (numChannels, blockSize, 0, noise (random));
        auto output = input;
        h.process (output);
        return sameBits (input, output);
    }

    //==============================================================================
    struct ParameterCase
    {
        const char* id;
        float normalisedValue;
    };

    class BadParameterValues : public ::testing::TestWithParam<ParameterCase>
    {
    };

    /** The row's name: the parameter and its value, spelled as a test name may be (1e30 as 1e30). */
    std::string parameterCaseName (const ParameterCase& badCase)
    {
        const auto value = badCase.normalisedValue;
        const auto valueName = std::isnan (value)   ? juce::String ("NaN")
                               : std::isinf (value) ? juce::String (value > 0 ? "Infinity" : "MinusInfinity")
                                                    : juce::String (value < 0 ? "Minus" : "") + juce::String (std::abs (value)).removeCharacters ("+");
        return std::string (badCase.id) + "_" + valueName.toStdString();
    }

    [[maybe_unused]] void PrintTo (const ParameterCase& badCase, std::ostream* stream) { *stream << parameterCaseName (badCase); }
} // namespace

// A host sets a parameter the way JUCE's plug-in wrappers pass it on: setValue, then the listeners.
// Every medium and time mode then triggers, plays and releases; afterwards a sane value works again.
TEST_P (BadParameterValues, PlayFiniteOutputAndRecoverOnceTheValueIsSane)
{
    const auto& badCase = GetParam();
    ProcessorHarness h;
    h.playHead.bpm = 120.0;
    h.prepare (44100.0, 512);
    juce::Random random (11);
    h.feed (22050, noise (random));

    auto* parameter = h.processor.apvts.getParameter (badCase.id);
    parameter->setValue (badCase.normalisedValue);
    parameter->sendValueChangedMessageToListeners (badCase.normalisedValue);
    const juce::String badId (badCase.id);

    for (const auto medium : everyMedium)
    {
        for (const auto timeMode : everyTimeMode)
        {
            SCOPED_TRACE ("medium " + std::to_string (medium) + ", time mode " + std::to_string (timeMode));

            if (badId != ParameterIDs::media)
                h.setRaw (ParameterIDs::media, (float) medium);

            if (badId != ParameterIDs::timeMode)
                h.setRaw (ParameterIDs::timeMode, (float) timeMode);

            if (badId != ParameterIDs::skip)
                h.setRaw (ParameterIDs::skip, 1.0f);

            EXPECT_TRUE (h.feed (8192, noise (random)));
            EXPECT_TRUE (engineInvariantsHold (h.processor));

            if (badId != ParameterIDs::skip)
            {
                EXPECT_TRUE (releaseEndsInDryOutput (h, 512, random));
            }
        }
    }

    // Sane again: Free, 10 ms at 44.1 kHz loops 441 samples.
    h.setRaw (ParameterIDs::media, (float) Processor::cdMedium);
    h.setFree (10.0f);
    h.setRaw (ParameterIDs::skip, 0.0f);
    h.feed (512, noise (random));
    h.setRaw (ParameterIDs::skip, 1.0f);
    EXPECT_TRUE (h.feed (512, noise (random)));
    EXPECT_EQ (Engine::loopLength (h.processor), 441);
}

// Whatever value a host leaves a parameter at is saved as a number (JUCE has no defined way to
// write NaN: it is saved as 0, which is what a restore makes of any value that is not a number),
// and the saved block loads again with every value inside its range.
TEST_P (BadParameterValues, AreSavedAsNumbersThatLoadAgain)
{
    const auto& badCase = GetParam();
    ProcessorHarness h;
    auto* parameter = h.processor.apvts.getParameter (badCase.id);
    parameter->setValue (badCase.normalisedValue);
    parameter->sendValueChangedMessageToListeners (badCase.normalisedValue);

    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    for (const auto* child : xml->getChildIterator())
    {
        const auto text = child->getStringAttribute ("value");
        EXPECT_TRUE (text.isNotEmpty() && text.containsOnly ("0123456789.-e")) << child->getStringAttribute ("id") << ": " << text;
    }

    ProcessorHarness reloaded;
    reloaded.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* each : reloaded.processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*each);
        const auto raw = reloaded.raw (ranged.paramID);
        EXPECT_TRUE (raw >= ranged.getNormalisableRange().start && raw <= ranged.getNormalisableRange().end) << ranged.paramID;
    }
}

INSTANTIATE_TEST_SUITE_P (HostSends,
                          BadParameterValues,
                          ::testing::Values (ParameterCase { ParameterIDs::media, -1.0f },
                                             ParameterCase { ParameterIDs::media, 7.0f },
                                             ParameterCase { ParameterIDs::media, notANumber },
                                             ParameterCase { ParameterIDs::media, -infinity },
                                             ParameterCase { ParameterIDs::timeMode, 1e30f },
                                             ParameterCase { ParameterIDs::timeMode, notANumber },
                                             ParameterCase { ParameterIDs::time, -5.0f },
                                             ParameterCase { ParameterIDs::time, 3.0f },
                                             ParameterCase { ParameterIDs::time, notANumber },
                                             ParameterCase { ParameterIDs::time, infinity },
                                             ParameterCase { ParameterIDs::time, -infinity },
                                             ParameterCase { ParameterIDs::skip, 2.0f },
                                             ParameterCase { ParameterIDs::skip, notANumber },
                                             ParameterCase { ParameterIDs::skip, infinity }),
                          [] (const auto& testCase) { return parameterCaseName (testCase.param); });

//==============================================================================
namespace
{
    struct HostSetting
    {
        const char* name;
        double sampleRate;
        int maximumBlockSize;
        int blockSize; // what the host then actually sends
        int numChannels; // channels of the buffers it sends
    };

    [[maybe_unused]] void PrintTo (const HostSetting& setting, std::ostream* stream) { *stream << setting.name; }

    class BadRatesAndBlocks : public ::testing::TestWithParam<HostSetting>
    {
    };
} // namespace

// Each medium triggers, loops and releases under the setting; the output stays finite, the engine's
// indices stay inside its buffers, and every release ends in the dry input.
TEST_P (BadRatesAndBlocks, LoopAndReleaseInEveryMedium)
{
    const auto& setting = GetParam();
    ProcessorHarness h;
    h.playHead.bpm = 120.0;
    h.prepare (setting.sampleRate, setting.maximumBlockSize);
    juce::Random random (5);

    EXPECT_TRUE (h.feed (20000, noise (random), setting.blockSize, setting.numChannels));

    for (const auto timeMode : everyTimeMode)
    {
        for (const auto medium : everyMedium)
        {
            SCOPED_TRACE ("medium " + std::to_string (medium) + ", time mode " + std::to_string (timeMode));
            h.setRaw (ParameterIDs::media, (float) medium);
            h.setRaw (ParameterIDs::timeMode, (float) timeMode);
            h.setRaw (ParameterIDs::time, 125.0f);
            h.setRaw (ParameterIDs::skip, 1.0f);

            EXPECT_TRUE (h.feed (20000, noise (random), setting.blockSize, setting.numChannels));
            EXPECT_TRUE (engineInvariantsHold (h.processor));
            EXPECT_TRUE (releaseEndsInDryOutput (h, setting.blockSize, random, setting.numChannels));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostSends,
                          BadRatesAndBlocks,
                          ::testing::Values (HostSetting { "RateZero", 0.0, 512, 512, 2 },
                                             HostSetting { "RateNegative", -48000.0, 512, 512, 2 },
                                             HostSetting { "RateNaN", std::numeric_limits<double>::quiet_NaN(), 512, 512, 2 },
                                             HostSetting { "RateInfinite", std::numeric_limits<double>::infinity(), 512, 512, 2 },
                                             HostSetting { "RateTiny", 1e-300, 512, 512, 2 },
                                             HostSetting { "RateOneHertz", 1.0, 16, 16, 2 },
                                             HostSetting { "RateHuge", 1e12, 512, 512, 2 },
                                             HostSetting { "RateLargestDouble", std::numeric_limits<double>::max(), 512, 512, 2 },
                                             HostSetting { "BlockSizeZero", 44100.0, 0, 512, 2 },
                                             HostSetting { "BlockSizeNegative", 44100.0, -64, 512, 2 },
                                             HostSetting { "BlockSizeHuge", 44100.0, 1 << 20, 512, 2 },
                                             HostSetting { "BlocksLargerThanAnnounced", 44100.0, 64, 8192, 2 },
                                             HostSetting { "BlocksLargerThanTheHistory", 1.0, 1, 100, 2 },
                                             HostSetting { "EverythingWrong", std::numeric_limits<double>::quiet_NaN(), -1, 4096, 2 },
                                             HostSetting { "MonoBuffers", 48000.0, 512, 512, 1 },
                                             HostSetting { "MoreChannelsThanTheLayout", 48000.0, 512, 512, 4 },
                                             HostSetting { "NoChannels", 48000.0, 512, 512, 0 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// A host that renders before it prepares gets its input back untouched.
TEST (BadHostCalls, ProcessingBeforePrepareLeavesTheInputUntouched)
{
    VantroAudioProcessor processor;
    processor.apvts.getParameter (ParameterIDs::skip)->setValueNotifyingHost (1.0f);
    juce::Random random (3);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        const auto input = ProcessorHarness::signalBlock (2, 512, 0, noise (random));
        auto output = input;
        processor.processBlock (output, midi);
        EXPECT_TRUE (sameBits (input, output));
    }
}

// A saved block is the host's input too. Its values go through each parameter's range, which
// holds infinities but not NaN: a value that reads as NaN counts as 0, like any text that is not a
// number, and so lands inside the range.
TEST (BadHostCalls, SavedValuesThatAreNotNumbersLandInsideTheRanges)
{
    const std::pair<const char*, float> expectedRawValues[] = { { ParameterIDs::media, 0.0f }, { ParameterIDs::skip, 0.0f }, { ParameterIDs::time, 10.0f }, { ParameterIDs::timeMode, 0.0f } };

    for (const auto* text : { "nan", "-nan", "NaN" })
    {
        SCOPED_TRACE (text);
        juce::XmlElement state ("VANTRO_STATE");

        for (const auto& [id, rawValue] : expectedRawValues)
        {
            auto* param = state.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", text);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);

        ProcessorHarness h;
        h.setRaw (ParameterIDs::media, 2.0f);
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.setRaw (ParameterIDs::time, 500.0f);
        h.setRaw (ParameterIDs::timeMode, 2.0f);
        h.processor.setStateInformation (block.getData(), (int) block.getSize());

        for (const auto& [id, rawValue] : expectedRawValues)
            EXPECT_EQ (h.raw (id), rawValue) << id;
    }
}

namespace
{
    // A saved block by hand: magic, text length, text, zero byte.
    juce::MemoryBlock blockWithText (const std::string& text)
    {
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356);
        block.writeInt ((int) text.size());
        block.write (text.data(), text.size());
        block.writeByte (0);
        return block.getMemoryBlock();
    }
} // namespace

// JUCE's XML parser reads past the end of its text on a UTF-8 sequence cut short or a character
// reference without its ';' (the sanitizer run catches such reads), loops forever on a processing
// instruction followed by text inside an element, and turns an overlong UTF-8 form into a name it
// saves as bytes it cannot read again. Such text is refused: nothing changes.
TEST (BadHostCalls, SavedTextThatWouldTripTheXmlParserIsRefused)
{
    const std::string document = R"(<?xml version="1.0" encoding="UTF-8"?> <VANTRO_STATE><PARAM id="time" value="300.0" note=")";
    const std::string end = R"("/></VANTRO_STATE>)";

    const std::pair<std::string, bool> cases[] = {
        { document + "\xc3\xa9" + end, true }, // é: taken
        { document + "\xc3" + end, false }, // lead byte without its continuation
        { document + "\xbf" + end, false }, // continuation byte without a lead
        { document + "\xf8\x80\x80\x80" + end, false }, // no such lead byte
        { document + "\xc1\xab" + end, false }, // 'k' in two bytes: overlong
        { document + "\xed\xa0\x80" + end, false }, // a surrogate
        { R"(<?xml version="1.0" encoding="UTF-8"?>)"
          "\xcb",
          false }, // cut short at the text's end
        { R"(<?xml version="1.0" encoding="UTF-8"?> <VANTRO_STATE><PARAM id="time" value="300.0"/>/<?pi?>text</VANTRO_STATE>)", false },
        { document + "&lt;&AMP;&#65;&#x1F600;" + end, true }, // references XML allows: taken
        { document + "&#x41" + end, false }, // no ';'
        { document + "&#0;" + end, false }, // no such character
        { document + "&undefined;" + end, false }, // not one of XML's named entities
        { R"(<?xml version="1.0" encoding="UTF-8"?> <V>&#x41)", false }, // cut short at the text's end
    };

    for (const auto& [text, taken] : cases)
    {
        ProcessorHarness h;
        h.setRaw (ParameterIDs::time, 500.0f);
        juce::MemoryBlock before, after;
        h.processor.getStateInformation (before);

        const auto block = blockWithText (text);
        h.processor.setStateInformation (block.getData(), (int) block.getSize());
        h.processor.getStateInformation (after);

        EXPECT_EQ (h.raw (ParameterIDs::time), taken ? 300.0f : 500.0f) << juce::String::toHexString (text.data(), (int) text.size());
        EXPECT_EQ (after != before, taken);
    }
}

// JUCE's XML parser takes an attribute given twice. The restore uses the first, and the block saved
// afterwards must hold that same value, or the next load would set another.
TEST (BadHostCalls, RepeatedAttributesRestoreAndSaveTheSameValue)
{
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <VANTRO_STATE>)"
                             R"(<PARAM id="skip" value="0.0" value="1.0"/>)"
                             R"(<PARAM id="time" id="media" value="300.0"/>)"
                             R"(</VANTRO_STATE>)";

    const auto block = blockWithText (text);

    ProcessorHarness restored;
    restored.setRaw (ParameterIDs::skip, 1.0f);
    restored.processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.raw (ParameterIDs::skip), 0.0f);
    EXPECT_EQ (restored.raw (ParameterIDs::time), 300.0f);

    juce::MemoryBlock saved;
    restored.processor.getStateInformation (saved);
    ProcessorHarness reloaded;
    reloaded.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto* id : { ParameterIDs::media, ParameterIDs::skip, ParameterIDs::time, ParameterIDs::timeMode })
        EXPECT_EQ (reloaded.raw (id), restored.raw (id)) << id;
}

//==============================================================================
namespace
{
    struct SampleCase
    {
        const char* name;
        float first, second; // alternated over the burst
    };

    class BadSamples : public ::testing::TestWithParam<SampleCase>
    {
    protected:
        /** Runs test once in each medium, on a harness at 48 kHz in blocks of 512, Free 50 ms,
            that has been fed numSamples of noise. */
        template <typename Test>
        static void inEveryMedium (int numSamples, juce::Random& random, Test&& test)
        {
            for (const auto medium : everyMedium)
            {
                SCOPED_TRACE ("medium " + std::to_string (medium));
                ProcessorHarness h;
                h.prepare (48000.0, 512);
                h.setRaw (ParameterIDs::media, (float) medium);
                h.setFree (50.0f);
                h.feed (numSamples, noise (random));
                test (h);
            }
        }
    };

    juce::AudioBuffer<float> burst (const SampleCase& samples, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, (i + channel) % 2 == 0 ? samples.first : samples.second);

        return buffer;
    }

    /** Feeds numSamples of a signal in blocks of 512: the output's peak magnitude, or NaN if an
        output sample was not finite. */
    template <typename Signal>
    float finiteOutputPeak (ProcessorHarness& h, int numSamples, Signal&& signalAt)
    {
        float peak = 0.0f;

        for (int left = numSamples; left > 0; left -= 512)
        {
            const auto block = h.processSignal (std::min (left, 512), signalAt);

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    if (! std::isfinite (block.getSample (channel, i)))
                        return std::numeric_limits<float>::quiet_NaN();

                    peak = std::max (peak, std::abs (block.getSample (channel, i)));
                }
            }
        }

        return peak;
    }

    [[maybe_unused]] void PrintTo (const SampleCase& samples, std::ostream* stream) { *stream << samples.name; }
} // namespace

// Idle, bad samples pass through untouched; while a loop plays they reach no state.
TEST_P (BadSamples, PassUntouchedWhenIdleAndLeaveNoTraceInTheLoop)
{
    const auto& samples = GetParam();
    juce::Random random (9);

    inEveryMedium (48000, random, [&] (ProcessorHarness& h) {
        const auto input = burst (samples, 64);
        auto output = input;
        h.process (output);
        EXPECT_TRUE (sameBits (input, output));

        // A trigger 100 samples later: its 50 ms loop holds the burst.
        h.feed (100, noise (random), 100);
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.feed (48000, noise (random));
        EXPECT_TRUE (engineInvariantsHold (h.processor));

        // Bad input while the loop plays; the loop itself stays as captured.
        auto duringLoop = burst (samples, 512);
        h.process (duringLoop);
        EXPECT_TRUE (engineInvariantsHold (h.processor));
        EXPECT_TRUE (releaseEndsInDryOutput (h, 512, random));

        // A new trigger on sane input plays finite output.
        h.feed (4800, noise (random));
        h.setRaw (ParameterIDs::skip, 1.0f);
        EXPECT_TRUE (h.feed (48000, noise (random)));
        EXPECT_TRUE (releaseEndsInDryOutput (h, 512, random));
    });
}

// Whatever a captured stretch held, the loop gives finite output in every medium and time mode, at a
// low and a high rate: while the input is ordinary, while it is as extreme as the stretch, and
// through the release. NaN and infinities play as silence; huge samples play at their size (Tape
// saturates them to full scale) rather than overflowing.
TEST_P (BadSamples, CapturedSamplesPlayAsFiniteOutput)
{
    const auto& samples = GetParam();
    const bool finiteSamples = std::isfinite (samples.first) && std::isfinite (samples.second);
    const auto samplesPeak = finiteSamples ? std::max (std::abs (samples.first), std::abs (samples.second)) : 0.0f;
    juce::Random random (10);

    for (const auto sampleRate : { 44100.0, 192000.0 })
    {
        for (const auto medium : everyMedium)
        {
            for (const auto timeMode : everyTimeMode)
            {
                SCOPED_TRACE (std::to_string (sampleRate) + " Hz, medium " + std::to_string (medium) + ", time mode " + std::to_string (timeMode));
                const auto samplesIn = [sampleRate] (double seconds) { return (int) (sampleRate * seconds); };

                ProcessorHarness h;
                h.prepare (sampleRate, 512);
                h.setRaw (ParameterIDs::media, (float) medium);
                h.setRaw (ParameterIDs::timeMode, (float) timeMode);
                h.setRaw (ParameterIDs::time, 50.0f);
                h.feed (4800, noise (random));

                // Up to the trigger, longer than any loop of at most 50 ms (62.5 ms in Sync): the
                // loop holds nothing else.
                auto stretch = burst (samples, samplesIn (0.1));
                h.process (stretch);
                h.setRaw (ParameterIDs::skip, 1.0f);

                const auto loopPeak = finiteOutputPeak (h, samplesIn (0.25), noise (random));
                EXPECT_TRUE (std::isfinite (loopPeak));

                if (samplesPeak > 1.0f)
                {
                    EXPECT_GE (loopPeak, medium == Processor::tapeMedium ? 0.5f : 0.5f * samplesPeak);
                }

                if (finiteSamples)
                {
                    EXPECT_TRUE (std::isfinite (finiteOutputPeak (h, samplesIn (0.1), ProcessorHarness::constant (samples.first))));
                    EXPECT_TRUE (std::isfinite (finiteOutputPeak (h, samplesIn (0.1), ProcessorHarness::constant (samples.second))));

                    h.setRaw (ParameterIDs::skip, 0.0f);
                    EXPECT_TRUE (std::isfinite (finiteOutputPeak (h, samplesIn (0.02), ProcessorHarness::constant (samples.first))));
                }

                EXPECT_TRUE (releaseEndsInDryOutput (h, 512, random));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostSends,
                          BadSamples,
                          ::testing::Values (SampleCase { "NaN", notANumber, 0.25f },
                                             SampleCase { "Infinity", infinity, -0.25f },
                                             SampleCase { "BothInfinities", infinity, -infinity },
                                             SampleCase { "HugeAlternating", 3e38f, -3e38f },
                                             SampleCase { "LargestAndLowest", std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() },
                                             SampleCase { "Denormal", 1e-40f, -1e-40f }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
