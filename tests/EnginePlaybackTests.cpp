// The skip engine's per-sample section: CD, Record and Tape playback, the release fade,
// medium switches, mono, and the 32-bit counts. Expected samples come from ReferenceEngine, a plain
// sample-by-sample model of the same arithmetic, or from the formulas directly.

#include "Bits.h"
#include "EngineProbe.h"
#include "ProcessorHarness.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    using Engine = VantroEngineProbe;

    constexpr auto cd = VantroAudioProcessor::cdMedium;
    constexpr auto record = VantroAudioProcessor::recordMedium;
    constexpr auto tape = VantroAudioProcessor::tapeMedium;

    /** Music-like input in [-0.9, 0.9], different in each channel. */
    float music (int index, int channel)
    {
        return (float) (0.6 * std::sin (0.0123 * index + 1.7 * channel) + 0.3 * std::sin (0.00071 * index * (channel + 1)));
    }

    /** Free 10 ms in a medium, prepared and fed numSamples of a signal. */
    template <typename Signal>
    void prepareFree10Ms (ProcessorHarness& h, VantroAudioProcessor::Medium medium, double sampleRate, int blockSize, int numSamples, Signal&& signalAt)
    {
        h.setFree (10.0f);
        h.setRaw (ParameterIDs::media, (float) medium);
        h.prepare (sampleRate, blockSize);
        h.feed (numSamples, signalAt);
    }

    /** As prepareFree10Ms, then "skip" pressed in a block of no samples: the loop plays from the
        next sample on. */
    template <typename Signal>
    void startFreeLoop (ProcessorHarness& h, VantroAudioProcessor::Medium medium, double sampleRate, int blockSize, int numSamples, Signal&& signalAt)
    {
        prepareFree10Ms (h, medium, sampleRate, blockSize, numSamples, signalAt);
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.processEmptyBlock();
    }

    /** The engine's playback state, floats as bits, for exact comparisons. */
    auto playbackState (VantroAudioProcessor& p)
    {
        return std::make_tuple (Engine::readIndex (p), Engine::readPosition (p), Engine::repeatCount (p), Engine::repeatsUntilJump (p), Engine::samplesSinceTrigger (p), bitsOf (Engine::wetGain (p)), bitsOf (Engine::clickValue (p)), Engine::wowPhase (p), Engine::flutterPhase (p), bitsOf (Engine::tapeFilterState (p)[0]), bitsOf (Engine::tapeFilterState (p)[1]), Engine::loopActive (p));
    }

    auto playbackState (const ReferenceEngine& m)
    {
        return std::make_tuple (m.readIndex, m.readPosition, m.repeatCount, m.repeatsUntilJump, m.samplesSinceTrigger, bitsOf (m.wetGain), bitsOf (m.clickValue), m.wowPhase, m.flutterPhase, bitsOf (m.filterState[0]), bitsOf (m.filterState[1]), m.loopActive);
    }

    /** Everything of the engine that a block can change, floats as bits. */
    auto wholeState (VantroAudioProcessor& p)
    {
        return std::tuple_cat (playbackState (p),
                               std::make_tuple (Engine::writePosition (p), Engine::samplesRecorded (p), Engine::loopLength (p), Engine::skipWasOn (p), bitsOf (Engine::clickAmplitude (p)), Engine::random (p).getSeed()));
    }
} // namespace

//==============================================================================
// Every medium, medium switches every block, releases and retriggers (during a release and after one),
// stereo and mono, odd block sizes: the output and the playback state equal the reference's, bit for
// bit. The reference mirrors the generator: the trigger's draw, then CD's jumps.
TEST (EnginePlayback, MatchesTheReferenceEngineBitForBit)
{
    struct Row
    {
        const char* name;
        double rate;
        int channels;
        int blockSize;
        float loopMs;
        int loopLength;
        std::string media; // per block, repeated: C, R or T
        std::vector<std::pair<int, bool>> skipChanges; // before these blocks; "skip" is on from block 0
        int blocks;
    };

    const Row rows[] {
        { "CD with jumps", 44100.0, 2, 512, 10.0f, 441, "C", { { 150, false } }, 160 },
        { "Record", 44100.0, 2, 512, 100.0f, 4410, "R", { { 150, false } }, 160 },
        { "Tape, past 0.8 s", 48000.0, 2, 480, 100.0f, 4800, "T", { { 150, false } }, 160 },
        { "Tape, mono", 44100.0, 1, 256, 50.0f, 2205, "T", { { 300, false } }, 320 },
        { "Record, mono", 48000.0, 1, 1000, 25.0f, 1200, "R", { { 60, false } }, 64 },
        { "Tape, retriggered during its release", 44100.0, 2, 64, 50.0f, 2205, "T", { { 700, false }, { 703, true }, { 790, false } }, 800 },
        { "Record, retriggered after its release", 44100.0, 2, 128, 20.0f, 882, "R", { { 300, false }, { 310, true }, { 390, false } }, 400 },
        { "switching every block of 300", 44100.0, 2, 300, 10.0f, 441, "CRTCTRRC", { { 230, false } }, 240 },
        { "switching every block of 17, retriggered", 48000.0, 2, 17, 25.0f, 1200, "CCRTTCRC", { { 2000, false }, { 2001, true }, { 4000, false } }, 4100 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h;
        auto& p = h.processor;
        h.setFree (row.loopMs);
        h.prepare (row.rate, row.blockSize, row.channels);
        h.feed (8192, music);

        ReferenceEngine model;
        model.sampleRate = row.rate;
        model.fadeStep = 1.0f / (float) (row.rate * 0.008);
        model.random = Engine::random (p);

        // A trigger captures the newest loopLength samples of the (dry) input.
        const auto triggerModel = [&] {
            std::vector<std::vector<float>> loop ((size_t) row.channels);

            for (int channel = 0; channel < row.channels; ++channel)
                for (int k = 0; k < row.loopLength; ++k)
                    loop[(size_t) channel].push_back (music (h.samplesFed - row.loopLength + k, channel));

            model.trigger (std::move (loop), model.random);
        };

        h.setRaw (ParameterIDs::skip, 1.0f);
        triggerModel();
        int mismatches = 0;

        for (int block = 0; block < row.blocks; ++block)
        {
            for (const auto& [changeBlock, skipOn] : row.skipChanges)
            {
                if (changeBlock != block)
                    continue;

                h.setRaw (ParameterIDs::skip, skipOn ? 1.0f : 0.0f);

                if (skipOn)
                    triggerModel();
                else
                    model.loopActive = false;
            }

            const auto letter = row.media[(size_t) block % row.media.size()];
            const auto medium = letter == 'C' ? cd : letter == 'R' ? record
                                                                   : tape;
            h.setRaw (ParameterIDs::media, (float) medium);

            auto output = ProcessorHarness::signalBlock (row.channels, row.blockSize, h.samplesFed, music);
            auto expected = output;
            model.process (expected, medium);
            h.process (output);

            for (int channel = 0; channel < row.channels; ++channel)
            {
                for (int i = 0; i < row.blockSize; ++i)
                {
                    if (bitsOf (output.getSample (channel, i)) != bitsOf (expected.getSample (channel, i)) && mismatches++ == 0)
                    {
                        ADD_FAILURE() << "first difference in block " << block << ", sample " << i << ", channel " << channel << ": "
                                      << output.getSample (channel, i) << " instead of " << expected.getSample (channel, i);
                    }
                }
            }

            ASSERT_EQ (playbackState (p), playbackState (model)) << "after block " << block;
            ASSERT_EQ (Engine::random (p).getSeed(), model.random.getSeed()) << "after block " << block;
        }

        EXPECT_EQ (mismatches, 0);
        EXPECT_EQ (Engine::wetGain (p), 0.0f); // every row's last release has ended

        if (row.media.find ('C') != std::string::npos)
        {
            EXPECT_GT (model.jumps, 3) << "the rows with CD are meant to jump";
        }

        if (row.channels == 1) // mono: one channel processed, the first filter state only
        {
            EXPECT_EQ (bitsOf (Engine::tapeFilterState (p)[1]), 0u);
            EXPECT_EQ (Engine::historyBuffer (p).getMagnitude (1, 0, Engine::historyLength (p)), 0.0f);
        }
    }
}

//==============================================================================
TEST (EnginePlayback, IdleOutputIsTheInputBitForBit)
{
    const float special[] { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), -3.25e7f };

    for (const bool afterARelease : { false, true })
    {
        SCOPED_TRACE (afterARelease ? "after a release has ended" : "before the first trigger");
        ProcessorHarness h;
        auto& p = h.processor;
        prepareFree10Ms (h, cd, 44100.0, 512, 1000, music);

        if (afterARelease)
        {
            h.setRaw (ParameterIDs::skip, 1.0f);
            h.feed (1000, music);
            h.setRaw (ParameterIDs::skip, 0.0f);
            h.feed (400, music); // the fade takes 352 samples
            ASSERT_EQ (Engine::wetGain (p), 0.0f);
        }

        juce::AudioBuffer<float> input (2, 512);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                input.setSample (channel, i, i % 3 == 0 ? special[(size_t) (i / 3) % std::size (special)] : music (i, channel));

        auto output = input;
        const auto firstPosition = Engine::writePosition (p);
        h.process (output);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ (bitsOf (output.getSample (channel, i)), bitsOf (input.getSample (channel, i))) << "sample " << i;
                ASSERT_EQ (bitsOf (Engine::historyBuffer (p).getSample (channel, firstPosition + i)), bitsOf (input.getSample (channel, i)))
                    << "history, sample " << i;
            }
        }
    }
}

// From the first sample of the block that sees "skip" off, wetGain falls by fadeStep before each sample.
TEST (EnginePlayback, ReleaseFadesOverEightMilliseconds)
{
    struct Row
    {
        double rate;
        int firstUntouched;
    };

    for (const auto& row : { Row { 48000.0, 383 }, Row { 44100.0, 352 } })
    {
        SCOPED_TRACE (testing::Message() << row.rate << " Hz");
        ProcessorHarness h;
        prepareFree10Ms (h, cd, row.rate, 512, 2000, ProcessorHarness::constant (0.25f)); // a constant loop: whatever CD's jumps do, the loop sample is 0.25
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.feed (1000, music);
        h.setRaw (ParameterIDs::skip, 0.0f);

        juce::AudioBuffer<float> input (2, 512);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                input.setSample (channel, i, 1.0f + (float) i * (channel == 0 ? 1.0f : -0.5f));

        auto output = input;
        h.process (output);

        const auto fadeStep = 1.0f / (float) (row.rate * 0.008);
        auto wetGain = 1.0f;

        if (row.rate > 47000.0) // sample 0 at wetGain 1 - 1/384
        {
            EXPECT_EQ (bitsOf (wetGain - fadeStep), bitsOf (1.0f - 1.0f / 384.0f));
        }

        for (int i = 0; i < 512; ++i)
        {
            wetGain = std::max (wetGain - fadeStep, 0.0f);
            ASSERT_EQ (wetGain > 0.0f, i < row.firstUntouched) << "sample " << i;

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto x = input.getSample (channel, i);
                const auto expected = i < row.firstUntouched ? mix (x, wetGain, 0.25f) : x;
                ASSERT_EQ (bitsOf (output.getSample (channel, i)), bitsOf (expected)) << "sample " << i << ", channel " << channel;

                if (i < row.firstUntouched)
                {
                    ASSERT_NE (bitsOf (output.getSample (channel, i)), bitsOf (x)) << "sample " << i << " carries the loop";
                }
            }
        }

        EXPECT_EQ (Engine::wetGain (h.processor), 0.0f);
        EXPECT_FALSE (Engine::loopActive (h.processor));
    }
}

//==============================================================================
// Over many triggers: where the jumps land, on which wrap the first one comes, and the gaps between jumps.
TEST (EnginePlayback, CdJumpsLandNearTheStartEveryThirdToSeventhWrap)
{
    struct Row
    {
        double rate; // Free 10 ms gives the loop length
        int loopLength;
        std::set<int> landings;
    };

    const Row rows[] {
        { 800.0, 8, { 6, 7, 0, 1, 2 } },
        { 1400.0, 14, { 12, 13, 0, 1, 2 } },
        { 1500.0, 15, { 12, 13, 14, 0, 1, 2, 3 } },
    };

    const std::set<int> threeToSeven { 3, 4, 5, 6, 7 };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "loop of " << row.loopLength);
        ProcessorHarness h;
        auto& p = h.processor;
        prepareFree10Ms (h, cd, row.rate, 16, 64, ProcessorHarness::constant (0.0f));

        std::set<int> landings, firstJumpWraps, gaps;

        for (int trial = 0; trial < 300; ++trial)
        {
            h.setRaw (ParameterIDs::skip, 0.0f);
            h.processEmptyBlock();
            h.feed (16, ProcessorHarness::rampValue);
            h.setRaw (ParameterIDs::skip, 1.0f);
            h.processEmptyBlock();
            ASSERT_EQ (Engine::loopLength (p), row.loopLength);

            const auto firstLoopIndex = h.samplesFed - row.loopLength;
            int jumpsSeen = 0, wrapOfLastJump = 0;

            for (int n = 0; jumpsSeen < 3; ++n)
            {
                ASSERT_LT (n, 30 * row.loopLength) << "no jumps";
                const auto readIndex = Engine::readIndex (p);
                const auto repeatCount = Engine::repeatCount (p);
                const auto repeatsUntilJump = Engine::repeatsUntilJump (p);

                const auto output = h.processSilence (1);
                ASSERT_EQ (output.getSample (0, 0), (float) (firstLoopIndex + readIndex)); // the loop sample at readIndex
                ASSERT_EQ (Engine::readPosition (p), (double) Engine::readIndex (p));

                if (Engine::repeatCount (p) == repeatCount)
                {
                    ASSERT_EQ (Engine::readIndex (p), readIndex + 1);
                    continue;
                }

                ASSERT_EQ (readIndex, row.loopLength - 1);
                ASSERT_EQ (Engine::repeatCount (p), repeatCount + 1);

                if (repeatsUntilJump > 1)
                {
                    ASSERT_EQ (Engine::readIndex (p), 0);
                    ASSERT_EQ (Engine::repeatsUntilJump (p), repeatsUntilJump - 1);
                    continue;
                }

                landings.insert (Engine::readIndex (p));
                ASSERT_TRUE (threeToSeven.count (Engine::repeatsUntilJump (p)));
                (jumpsSeen == 0 ? firstJumpWraps : gaps).insert (Engine::repeatCount (p) - wrapOfLastJump);
                wrapOfLastJump = Engine::repeatCount (p);
                ++jumpsSeen;
            }
        }

        EXPECT_EQ (landings, row.landings);
        EXPECT_EQ (firstJumpWraps, threeToSeven);
        EXPECT_EQ (gaps, threeToSeven);
    }
}

TEST (EnginePlayback, RecordClicksAlternateStartingNegativeAndFollowTheWetGain)
{
    struct Row
    {
        const char* name;
        float loopValue;
        float clickAmplitude;
    };

    for (const auto& row : { Row { "peak 0.5", 0.5f, 0.03f }, Row { "silent capture", 0.0f, 0.0f } })
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h;
        auto& p = h.processor;
        startFreeLoop (h, record, 44100.0, 512, 1000, ProcessorHarness::constant (row.loopValue));
        ASSERT_EQ (Engine::clickAmplitude (p), row.clickAmplitude);

        std::vector<float> clicksAtWraps;
        auto click = 0.0f;

        // Six wraps of 441 samples; the release starts 200 samples before the sixth, so that one clicks while fading.
        for (int n = 0; n < 6 * 441 + 50; ++n)
        {
            if (n == 6 * 441 - 200)
                h.setRaw (ParameterIDs::skip, 0.0f);

            const auto repeatCount = Engine::repeatCount (p);
            const auto output = h.processSilence (1);
            const auto wetGain = Engine::wetGain (p);

            // The loop sample plus the click so far, scaled by wetGain over the silent input.
            const auto expected = wetGain > 0.0f ? mix (0.0f, wetGain, row.loopValue + click) : 0.0f;
            ASSERT_EQ (bitsOf (output.getSample (0, 0)), bitsOf (expected)) << "sample " << n;

            click = Engine::clickValue (p);

            if (Engine::repeatCount (p) != repeatCount)
                clicksAtWraps.push_back (click);
        }

        ASSERT_EQ (clicksAtWraps.size(), 6u);

        for (size_t wrap = 0; wrap < 6; ++wrap)
        {
            const auto size = row.clickAmplitude * 0.82f; // set at the wrap, decayed once in the same sample
            EXPECT_EQ (bitsOf (clicksAtWraps[wrap]), bitsOf (wrap % 2 == 0 ? -size : size)) << "wrap " << wrap + 1;
        }
    }
}

// A read position that reaches 8.5 in a loop of 8 becomes 0.5; the sample read at 7.5 lies between 7 and 0.
TEST (EnginePlayback, RecordAndTapeWrapCarryThePartPastTheEnd)
{
    for (const auto medium : { record, tape })
    {
        SCOPED_TRACE (medium == record ? "Record" : "Tape");
        ProcessorHarness h;
        auto& p = h.processor;
        startFreeLoop (h, medium, 800.0, 16, 64, ProcessorHarness::rampValue);
        ASSERT_EQ (Engine::loopLength (p), 8); // 56 ... 63 in channel 0

        // Phases set so that the advance brings them to 0: the speed is exactly 1.
        Engine::readPosition (p) = 7.5;
        Engine::wowPhase (p) = -(twoPi * (medium == record ? 0.55 : 0.72)) / 800.0;
        Engine::flutterPhase (p) = -(twoPi * 5.4) / 800.0;

        const auto output = h.processSilence (1);

        EXPECT_NEAR (Engine::readPosition (p), 0.5, 1.0e-12);
        EXPECT_EQ (Engine::repeatCount (p), 1);

        if (medium == record)
        {
            EXPECT_EQ (output.getSample (0, 0), 63.0f + (56.0f - 63.0f) * 0.5f);
        }
    }
}

TEST (EnginePlayback, TapeDarkensAndSaturatesOverTheFirstEightTenthsOfASecond)
{
    struct Row
    {
        const char* name;
        std::optional<int> samplesSinceTrigger; // none: as the trigger left it (and the filter at 0)
        float t;
    };

    const Row rows[] {
        { "first sample after the trigger", std::nullopt, 0.0f },
        { "halfway", 17640, 0.5f },
        { "one sample before 0.8 s", 35279, 35279.0f / 35280.0f },
        { "at 0.8 s", 35280, 1.0f },
        { "long after", INT_MAX - 1, 1.0f },
    };

    const float loopValues[] { 0.5f, -0.25f };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h;
        auto& p = h.processor;
        startFreeLoop (h, tape, 44100.0, 512, 1000, [&loopValues] (int, int channel) { return loopValues[channel]; });

        float filter[2] { 0.0f, 0.0f };

        if (row.samplesSinceTrigger)
        {
            Engine::samplesSinceTrigger (p) = *row.samplesSinceTrigger;
            Engine::tapeFilterState (p) = { 0.1f, -0.2f };
            filter[0] = 0.1f;
            filter[1] = -0.2f;
        }

        const auto count = Engine::samplesSinceTrigger (p);
        const auto output = h.processSilence (1);

        const auto coefficient = 0.42f + (0.18f - 0.42f) * row.t;
        const auto drive = 1.0f + 0.35f * row.t;

        if (! row.samplesSinceTrigger)
        {
            EXPECT_EQ (coefficient, 0.42f);
            EXPECT_EQ (drive, 1.0f);
        }

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto state = filter[channel] + coefficient * (loopValues[channel] - filter[channel]);
            EXPECT_EQ (bitsOf (Engine::tapeFilterState (p)[(size_t) channel]), bitsOf (state));
            EXPECT_EQ (bitsOf (output.getSample (channel, 0)), bitsOf (tanhf (drive * state)));
        }

        // The slow-down takes this sample's count, before it goes up.
        const auto slow = 1.0 - std::exp ((count / 44100.0) * -6.0);
        const auto speed = (1.0 + 0.016 * std::sin (twoPi * 0.72 / 44100.0) + 0.004 * std::sin (twoPi * 5.4 / 44100.0)) * (1.0 + (0.68 - 1.0) * slow);
        EXPECT_DOUBLE_EQ (Engine::readPosition (p), speed);
        EXPECT_EQ (Engine::samplesSinceTrigger (p), count + 1);
    }
}

//==============================================================================
// CD to Record goes on where CD stood; Record neither moves readIndex nor counts down CD's jumps; back in
// CD reading goes on at readIndex; Tape a second after the trigger is slowed and dark at once.
TEST (EnginePlayback, SwitchingTheMediumMidLoopContinuesFromTheSharedReadState)
{
    ProcessorHarness h;
    auto& p = h.processor;
    h.setFree (10.0f);
    h.prepare (44100.0, 512);

    // Dyadic input (index / 4096): the mix x + (s - x) is exact, and the loop stays in tanh's soft range.
    const auto input = [] (int index, int channel) { return (channel == 0 ? 1.0f : -1.0f) * (float) index / 4096.0f; };
    const auto loopSample = [&input] (int k, int channel) { return input (1000 - 441 + k, channel); };

    const auto playOne = [&] (VantroAudioProcessor::Medium medium) {
        h.setRaw (ParameterIDs::media, (float) medium);
        auto block = ProcessorHarness::signalBlock (2, 1, h.samplesFed, input);
        const auto dry = block;
        h.process (block);
        return std::make_pair (dry, block);
    };

    h.feed (1000, input);
    h.setRaw (ParameterIDs::skip, 1.0f);
    h.feed (100, input);
    ASSERT_EQ (Engine::readIndex (p), 100);

    // CD to Record.
    auto [dry, wet] = playOne (record);
    EXPECT_EQ (wet.getSample (0, 0), loopSample (100, 0));
    EXPECT_EQ (wet.getSample (1, 0), loopSample (100, 1));

    const auto countdown = Engine::repeatsUntilJump (p);

    for (int n = 0; n < 500; ++n)
        playOne (record);

    EXPECT_EQ (Engine::repeatCount (p), 1); // Record wrapped ...
    EXPECT_EQ (Engine::repeatsUntilJump (p), countdown); // ... without counting down CD's jumps
    EXPECT_EQ (Engine::readIndex (p), 100);

    // Record to CD.
    std::tie (dry, wet) = playOne (cd);
    EXPECT_EQ (wet.getSample (0, 0), loopSample (100, 0));
    EXPECT_EQ (Engine::readIndex (p), 101);
    EXPECT_EQ (Engine::readPosition (p), 101.0);

    // CD until a second has passed since the trigger, then Tape: t is 1 from its first sample.
    while (Engine::samplesSinceTrigger (p) < 44100)
        playOne (cd);

    const auto readIndex = Engine::readIndex (p);
    std::tie (dry, wet) = playOne (tape);
    const auto coefficient = 0.42f + (0.18f - 0.42f) * 1.0f;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto tapeSample = tanhf ((1.0f + 0.35f) * (coefficient * loopSample (readIndex, channel)));
        EXPECT_EQ (bitsOf (wet.getSample (channel, 0)), bitsOf (mix (dry.getSample (channel, 0), 1.0f, tapeSample)));
    }

    const auto step = Engine::readPosition (p) - readIndex;
    EXPECT_GT (step, 0.66); // 0.68 + 0.32 e^-6, give or take 2 % of wow and flutter
    EXPECT_LT (step, 0.70);
}

// The trigger captures the newest dry input (never the loop's output) and sets wetGain back to 1 at once.
TEST (EnginePlayback, TriggerDuringAReleaseStartsAFreshLoopAtFullLevel)
{
    ProcessorHarness h;
    auto& p = h.processor;
    prepareFree10Ms (h, cd, 48000.0, 512, 2000, ProcessorHarness::constant (0.25f));
    h.setRaw (ParameterIDs::skip, 1.0f);
    h.processRamp (1000); // output: the loop of 0.25
    h.setRaw (ParameterIDs::skip, 0.0f);
    h.processRamp (100);
    ASSERT_GT (Engine::wetGain (p), 0.5f);
    ASSERT_LT (Engine::wetGain (p), 1.0f);

    h.setRaw (ParameterIDs::skip, 1.0f);
    h.processEmptyBlock();
    EXPECT_EQ (Engine::wetGain (p), 1.0f);
    EXPECT_TRUE (Engine::loopActive (p));
    ASSERT_EQ (Engine::loopLength (p), 480);

    const auto firstLoopIndex = h.samplesFed - 480;

    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 480; ++k)
            ASSERT_EQ (Engine::loopBuffer (p).getSample (channel, k), ProcessorHarness::rampValue (firstLoopIndex + k, channel)) << k;

    const auto output = h.processRamp (64);

    for (int i = 0; i < 64; ++i) // no fade: the loop itself
        ASSERT_EQ (output.getSample (0, i), ProcessorHarness::rampValue (firstLoopIndex + i, 0)) << i;

    EXPECT_EQ (Engine::wetGain (p), 1.0f);
}

// A block of no samples changes nothing of the per-sample state, looping or releasing.
TEST (EnginePlayback, EmptyBlockChangesNothingButTheEdges)
{
    for (const bool releasing : { false, true })
    {
        SCOPED_TRACE (releasing ? "releasing" : "looping");
        ProcessorHarness h;
        prepareFree10Ms (h, tape, 44100.0, 512, 1000, music);
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.feed (700, music);

        if (releasing)
        {
            h.setRaw (ParameterIDs::skip, 0.0f);
            h.feed (100, music);
        }

        const auto before = wholeState (h.processor);
        h.processEmptyBlock();
        EXPECT_EQ (wholeState (h.processor), before);
    }
}

//==============================================================================
TEST (EnginePlayback, CountsStayWithin32Bits)
{
    // samplesSinceTrigger stops at INT_MAX.
    for (const auto medium : { cd, record, tape })
    {
        SCOPED_TRACE (testing::Message() << "medium " << medium);
        ProcessorHarness h;
        startFreeLoop (h, medium, 44100.0, 512, 1000, music);
        Engine::samplesSinceTrigger (h.processor) = INT_MAX - 3;
        const auto output = h.processSilence (10);

        EXPECT_EQ (Engine::samplesSinceTrigger (h.processor), INT_MAX);
        EXPECT_TRUE (std::isfinite (output.getSample (0, 9)));
    }

    // repeatCount goes on from INT_MAX (odd) to 0 (even): the Record click keeps alternating.
    for (const auto medium : { cd, record, tape })
    {
        SCOPED_TRACE (testing::Message() << "medium " << medium);
        ProcessorHarness h;
        auto& p = h.processor;
        startFreeLoop (h, medium, 800.0, 16, 64, ProcessorHarness::constant (0.5f));
        Engine::repeatCount (p) = INT_MAX - 1;

        std::vector<int> counts;
        std::vector<bool> negativeClicks;

        for (int n = 0; n < 100 && counts.size() < 4; ++n) // four wraps of a loop of 8
        {
            const auto repeatCount = Engine::repeatCount (p);
            h.processSilence (1);

            if (Engine::repeatCount (p) != repeatCount)
            {
                counts.push_back (Engine::repeatCount (p));
                negativeClicks.push_back (Engine::clickValue (p) < 0.0f);
            }
        }

        EXPECT_EQ (counts, (std::vector<int> { INT_MAX, 0, 1, 2 }));

        if (medium == record)
        {
            EXPECT_EQ (negativeClicks, (std::vector<bool> { true, false, true, false }));
        }
    }
}

// Denormals are flushed to zero inside processBlock, and the caller's floating-point state comes back.
TEST (EnginePlayback, RunsWithDenormalsFlushedAndRestoresTheFloatingPointState)
{
    for (const bool callerFlushes : { false, true })
    {
        SCOPED_TRACE (callerFlushes ? "caller flushes denormals" : "caller keeps denormals");
        ProcessorHarness h;
        prepareFree10Ms (h, record, 44100.0, 512, 1000, ProcessorHarness::constant (1.0e-39f)); // a denormal loop
        h.setRaw (ParameterIDs::skip, 1.0f);

        juce::FloatVectorOperations::disableDenormalisedNumberSupport (callerFlushes);
        const auto output = h.processSilence (512);
        const auto flushesAfterwards = juce::FloatVectorOperations::areDenormalsDisabled();
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);

        EXPECT_EQ (flushesAfterwards, callerFlushes);

        for (int i = 0; i < 512; ++i) // without the flush: 0 + 1 × (1e-39 − 0) = 1e-39
            ASSERT_EQ (bitsOf (output.getSample (0, i)), 0u) << i;
    }
}
