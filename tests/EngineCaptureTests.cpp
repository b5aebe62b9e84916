// The skip engine up to the per-sample section: prepareToPlay, the block frame, the
// trigger, the loop length in each time mode, the capture from the circular history, the Random draw
// and the Record click level.

#include "Bits.h"
#include "EngineProbe.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace
{
    using Engine = VantroEngineProbe;

    // The processor's three time-mode values, written as raw "timeMode" parameter values and
    // compared with row.timeMode below.
    constexpr auto syncMode = VantroAudioProcessor::syncMode;
    constexpr auto freeMode = VantroAudioProcessor::freeMode;
    constexpr auto randomMode = VantroAudioProcessor::randomMode;

    /** "skip" off for an empty block, then on for another: a trigger that captures exactly what was fed. */
    void retrigger (ProcessorHarness& h)
    {
        // Both blocks hold no samples, so the history, write position and samplesRecorded stay as
        // fed. The off block makes the following on block a rising edge, and the engine needs that
        // edge before it captures again.
        h.setRaw (ParameterIDs::skip, 0.0f);
        h.processEmptyBlock();
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.processEmptyBlock();
    }

    /** Expects loop samples 0 to length - 1 to be the ramp from firstIndex on, in every channel. */
    void expectLoopIsRamp (VantroAudioProcessor& p, int firstIndex, int length)
    {
        // Loop sample k must equal the input sample numbered firstIndex + k. For a 441-sample loop
        // captured after 1000 samples were fed, firstIndex is 559.
        auto& loop = Engine::loopBuffer (p);
        // ASSERT leaves only this helper on failure, so the sample loop never reads past a loop of
        // the wrong length; the calling test goes on.
        ASSERT_EQ (Engine::loopLength (p), length);

        // The engine's buffers keep two channels even for a mono layout, as
        // PrepareReturnsTheEngineToIdleAndKeepsTheRest checks.
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < length; ++k)
                ASSERT_EQ (bitsOf (loop.getSample (channel, k)), bitsOf (ProcessorHarness::rampValue (firstIndex + k, channel)))
                    << "channel " << channel << ", loop sample " << k;
    }
} // namespace

//==============================================================================
TEST (EngineCapture, PrepareSizesTheHistoryAndTheFadeStep)
{
    // One prepare call and what it should produce: the circular history's length in samples and
    // the per-sample fade step.
    struct Row
    {
        double rate;
        int block;
        int historyLength;
        float fadeStep;
    };

    // The rows fit a history of the largest of 2.1 s, four blocks and 16 samples, and a fade step
    // of 1 / (rate × 0.008) capped at 1. At 44.1 kHz, 2.1 s is 92610 samples and 8 ms is 352.8
    // samples. At 5 Hz, 10.5 samples gives way to 16, and 1 / 0.04 = 25 gives way to 1.
    const Row rows[] {
        { 44100.0, 512, 92610, 1.0f / 352.8f },
        { 48000.0, 512, 100800, 1.0f / 384.0f },
        { 44100.0, 32768, 131072, 1.0f / 352.8f }, // four blocks are longer than 2.1 s
        { 96000.0, 64, 201600, 1.0f / 768.0f },
        { 5.0, 1, 16, 1.0f }, // our floor of 16 samples; a release of at least one sample
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.rate << " Hz, blocks of " << row.block);
        ProcessorHarness h;
        h.prepare (row.rate, row.block);
        auto& p = h.processor;

        EXPECT_EQ (Engine::historyLength (p), row.historyLength);
        EXPECT_EQ (bitsOf (Engine::fadeStep (p)), bitsOf (row.fadeStep));
        EXPECT_EQ (Engine::currentSampleRate (p), row.rate);

        // Both the history and the loop buffer are sized to historyLength, and every sample of
        // both channels starts at zero.
        for (auto* buffer : { &Engine::historyBuffer (p), &Engine::loopBuffer (p) })
        {
            ASSERT_EQ (buffer->getNumChannels(), 2);
            ASSERT_EQ (buffer->getNumSamples(), row.historyLength);

            for (int channel = 0; channel < 2; ++channel)
                for (int k = 0; k < row.historyLength; ++k)
                    ASSERT_EQ (bitsOf (buffer->getReadPointer (channel)[k]), 0u);
        }
    }
}

TEST (EngineCapture, PrepareReturnsTheEngineToIdleAndKeepsTheRest)
{
    ProcessorHarness h;
    auto& p = h.processor;
    // Before any prepare, a new processor starts with lastRandomMs 0 (no Random trigger yet) and a
    // jump countdown of 4.
    EXPECT_EQ (p.lastRandomMs.load(), 0);
    EXPECT_EQ (Engine::repeatsUntilJump (p), 4);

    // Each field below is set away from its reset value, so every check after the second prepare
    // can tell a reset from a leftover.
    h.prepare (44100.0, 512);
    Engine::historyBuffer (p).setSample (1, 5, 0.5f);
    Engine::loopBuffer (p).setSample (0, 7, 0.5f);
    Engine::writePosition (p) = 7;
    Engine::samplesRecorded (p) = 9;
    Engine::loopLength (p) = 100;
    Engine::readIndex (p) = 3;
    Engine::readPosition (p) = 3.5;
    Engine::skipWasOn (p) = true;
    Engine::loopActive (p) = true;
    Engine::wetGain (p) = 0.5f;
    Engine::repeatCount (p) = 11;
    Engine::repeatsUntilJump (p) = 6;
    Engine::samplesSinceTrigger (p) = 99;
    Engine::clickValue (p) = 0.2f;
    Engine::clickAmplitude (p) = 0.03f;
    Engine::wowPhase (p) = 1.25;
    Engine::flutterPhase (p) = 2.5;
    Engine::tapeFilterState (p) = { 0.1f, 0.2f };
    Engine::random (p).setSeed (1234);
    p.lastRandomMs = 55;

    h.prepare (44100.0, 512, 1); // the same sizes, so only clearing can empty the buffers; mono keeps two channels

    EXPECT_EQ (Engine::historyBuffer (p).getNumChannels(), 2);
    EXPECT_EQ (Engine::loopBuffer (p).getNumChannels(), 2);
    EXPECT_EQ (bitsOf (Engine::historyBuffer (p).getSample (1, 5)), 0u);
    EXPECT_EQ (bitsOf (Engine::loopBuffer (p).getSample (0, 7)), 0u);
    EXPECT_EQ (Engine::writePosition (p), 0);
    EXPECT_EQ (Engine::samplesRecorded (p), 0);
    EXPECT_EQ (Engine::loopLength (p), 0);
    EXPECT_EQ (Engine::readIndex (p), 0);
    EXPECT_EQ (Engine::readPosition (p), 0.0);
    EXPECT_FALSE (Engine::skipWasOn (p));
    EXPECT_FALSE (Engine::loopActive (p));
    EXPECT_EQ (Engine::wetGain (p), 0.0f);
    EXPECT_EQ (Engine::repeatCount (p), 0);
    EXPECT_EQ (Engine::samplesSinceTrigger (p), 0);
    EXPECT_EQ (Engine::clickValue (p), 0.0f);
    EXPECT_EQ (Engine::clickAmplitude (p), 0.0f);
    EXPECT_EQ (Engine::tapeFilterState (p)[0], 0.0f);
    EXPECT_EQ (Engine::tapeFilterState (p)[1], 0.0f);

    // Kept: the jump countdown, both phases, the generator and lastRandomMs.
    EXPECT_EQ (Engine::repeatsUntilJump (p), 6);
    EXPECT_EQ (Engine::wowPhase (p), 1.25);
    EXPECT_EQ (Engine::flutterPhase (p), 2.5);
    EXPECT_EQ (Engine::random (p).getSeed(), 1234);
    EXPECT_EQ (p.lastRandomMs.load(), 55);
}

//==============================================================================
TEST (EngineCapture, SkipAlreadyOnAtPrepareIsDroppedUntilItGoesOffAndOn)
{
    // "skip" is already on before prepare is called.
    ProcessorHarness h;
    h.setRaw (ParameterIDs::skip, 1.0f);
    h.prepare (44100.0, 512);

    struct Row
    {
        float skip;
        bool loopActive;
    };

    // Per block: two blocks with "skip" held on start nothing, the off block starts nothing, and
    // only the on block after it loops.
    const Row rows[] { { 1.0f, false }, { 1.0f, false }, { 0.0f, false }, { 1.0f, true } };

    for (size_t block = 0; block < std::size (rows); ++block)
    {
        h.setRaw (ParameterIDs::skip, rows[block].skip);
        const auto first = h.samplesFed;
        const auto output = h.processRamp (512);

        EXPECT_EQ (Engine::loopActive (h.processor), rows[block].loopActive) << "block " << block;
        // skipWasOn tracks the parameter in every block, even in the first blocks, where no loop
        // starts.
        EXPECT_EQ (Engine::skipWasOn (h.processor), rows[block].skip >= 0.5f) << "block " << block;

        if (! rows[block].loopActive)
        {
            // With no loop the input passes through: sample 100 of the block is input sample first
            // + 100, bit for bit.
            EXPECT_EQ (bitsOf (output.getSample (0, 100)), bitsOf (ProcessorHarness::rampValue (first + 100, 0)));
        }
    }
}

TEST (EngineCapture, RisingEdgeNeedsEightRecordedSamples)
{
    // Seven and eight recorded samples sit on either side of the least history a trigger needs.
    for (const int recorded : { 7, 8 })
    {
        SCOPED_TRACE (testing::Message() << recorded << " samples recorded");
        ProcessorHarness h;
        // Free at 10 ms wants 441 samples at 44.1 kHz, more than is recorded, so the loop falls
        // back to the samples recorded so far.
        h.setFree (10.0f);
        h.prepare (44100.0, 512);
        h.processRamp (recorded);
        h.setRaw (ParameterIDs::skip, 1.0f);
        // This 16-sample block carries the rising edge; the trigger runs before its samples are
        // recorded.
        h.processRamp (16);

        EXPECT_EQ (Engine::loopActive (h.processor), recorded >= 8);

        if (recorded >= 8)
        {
            expectLoopIsRamp (h.processor, 0, 8); // all that was recorded; the triggering block is not in it
        }
        else
        {
            h.processRamp (512); // the edge is lost: "skip" stays on, nothing triggers
            EXPECT_FALSE (Engine::loopActive (h.processor));
        }
    }
}

// The trigger runs before the block's samples are recorded, also in a block of no samples.
TEST (EngineCapture, TriggerCapturesTheInputBeforeItsBlock)
{
    // Blocks of zero and one sample show that the trigger runs even when a block brings little or
    // no audio.
    for (const int blockSize : { 0, 1, 512 })
    {
        SCOPED_TRACE (testing::Message() << "triggering block of " << blockSize);
        ProcessorHarness h;
        h.setFree (10.0f);
        h.prepare (44100.0, 512);
        // 1000 samples are fed with "skip" off; 10 ms at 44.1 kHz is the last 441 of them.
        h.feed (1000, ProcessorHarness::rampValue);
        h.setRaw (ParameterIDs::skip, 1.0f);
        const auto output = h.processRamp (blockSize);
        auto& p = h.processor;

        EXPECT_TRUE (Engine::loopActive (p));
        EXPECT_TRUE (Engine::skipWasOn (p));
        // The wet gain is already 1.0 after the triggering block, even when that block has no
        // samples.
        EXPECT_EQ (Engine::wetGain (p), 1.0f);
        // The triggering block is still recorded after the capture, so both counters move on by
        // its size while the loop keeps the earlier samples.
        EXPECT_EQ (Engine::writePosition (p), 1000 + blockSize);
        EXPECT_EQ (Engine::samplesRecorded (p), 1000 + blockSize);
        // The loop is input samples 559 to 999, the 441 that ended just before the triggering
        // block.
        expectLoopIsRamp (p, 1000 - 441, 441);

        if (blockSize > 0) // heard from the block's first sample
        {
            // The first output sample is exactly loop sample 0, with no dry signal mixed in.
            EXPECT_EQ (bitsOf (output.getSample (0, 0)), bitsOf (ProcessorHarness::rampValue (1000 - 441, 0)));
        }
    }
}

//==============================================================================
TEST (EngineCapture, SyncDivisionIndexFollowsTheTable)
{
    // The first whole-ms "time" of each of the nine Sync divisions; entry 0 is the parameter's 10
    // ms low end.
    const int firstTimeOfIndex[] { 10, 14, 28, 53, 102, 197, 382, 741, 1437 };

    for (int timeMs = 10; timeMs <= 2000; ++timeMs)
    {
        int expected = 0;

        // Climbs while the next division's first time is reached, and the bound of 8 keeps
        // expected + 1 inside the nine entries. For 53 ms it passes 14, 28 and 53, then stops at
        // 102, giving 3.
        while (expected < 8 && timeMs >= firstTimeOfIndex[expected + 1])
            ++expected;

        ASSERT_EQ (syncDivisionIndex ((float) timeMs), expected) << timeMs << " ms";
    }

    struct Row
    {
        float timeMs;
        int index;
    };

    // Values off the parameter's range: anything under 10 ms, negatives included, gives 0;
    // anything over 2000 ms, and infinity, gives 8; NaN gives 0.
    const Row rows[] { { 0.0f, 0 }, { -50.0f, 0 }, { 9.99f, 0 }, { 2500.0f, 8 }, { std::numeric_limits<float>::infinity(), 8 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };

    for (const auto& row : rows)
        EXPECT_EQ (syncDivisionIndex (row.timeMs), row.index) << row.timeMs << " ms";

    ProcessorHarness fresh; // "time" before its first change: 125 only to within the last places of a float
    // Index 4 covers 102 to 196 ms, so the slightly-off default still lands in its division.
    EXPECT_EQ (syncDivisionIndex (fresh.raw (ParameterIDs::time)), 4);
}

TEST (EngineCapture, SyncLoopLengthsAtEveryBoundaryAt120Bpm)
{
    struct Row
    {
        float timeMs;
        int loopLength; // at 48 kHz: 31.25, 41.67, 62.5, 83.33, 125, 166.67, 250, 333.33 or 500 ms
    };

    // At 120 bpm and 48 kHz a beat is 24000 samples, so the lengths are 1/16, 1/12, 1/8, 1/6, 1/4,
    // 1/3, 1/2, 2/3 and 1 of a beat. Each pair of rows sits on the first and last ms of one
    // division.
    const Row rows[] {
        { 10.0f, 1500 },
        { 13.0f, 1500 },
        { 14.0f, 2000 },
        { 27.0f, 2000 },
        { 28.0f, 3000 },
        { 52.0f, 3000 },
        { 53.0f, 4000 },
        { 101.0f, 4000 },
        { 102.0f, 6000 },
        { 196.0f, 6000 },
        { 197.0f, 8000 },
        { 381.0f, 8000 },
        { 382.0f, 12000 },
        { 740.0f, 12000 },
        { 741.0f, 16000 },
        { 1436.0f, 16000 },
        { 1437.0f, 24000 },
        { 2000.0f, 24000 },
    };

    ProcessorHarness h;
    h.playHead.bpm = 120.0;
    h.prepare (48000.0, 512);
    // 24576 samples, 48 blocks of 512, cover the longest loop of 24000 and fit in the
    // 100800-sample history without wrapping.
    h.feed (24576, ProcessorHarness::rampValue);

    for (const auto& row : rows)
    {
        h.setRaw (ParameterIDs::time, row.timeMs);
        // The parameter must hold each whole-ms value exactly, so that a boundary row cannot slip
        // into the neighbouring division.
        ASSERT_EQ (h.raw (ParameterIDs::time), row.timeMs);
        // The retriggers feed nothing, so every row captures from the same history.
        retrigger (h);
        EXPECT_EQ (Engine::loopLength (h.processor), row.loopLength) << row.timeMs << " ms";
    }

    // Only the last row's capture remains: the final 24000 samples fed.
    expectLoopIsRamp (h.processor, 24576 - 24000, 24000);
}

TEST (EngineCapture, SyncTempoComesFromThePlayHeadWithinLimits)
{
    enum class Host
    {
        noPlayHead,
        noPosition,
        noTempo,
        tempo
    };

    struct Row
    {
        const char* name;
        Host host;
        double bpm;
        int loopLength; // a quarter of a beat ("time" 102) at 48 kHz
    };

    // The rows fit a quarter beat of 48000 × 60 / bpm / 4 samples, with the tempo held to 20–400
    // bpm and 120 bpm used when none can be read. 60 bpm gives 12000, 20 bpm gives 36000 and 400
    // bpm gives 1800.
    const Row rows[] {
        { "no play head", Host::noPlayHead, 0.0, 6000 },
        { "no position", Host::noPosition, 0.0, 6000 },
        { "no tempo", Host::noTempo, 0.0, 6000 },
        { "120 bpm", Host::tempo, 120.0, 6000 },
        { "60 bpm", Host::tempo, 60.0, 12000 },
        { "20 bpm", Host::tempo, 20.0, 36000 },
        { "10 bpm counts as 20", Host::tempo, 10.0, 36000 },
        { "400 bpm", Host::tempo, 400.0, 1800 },
        { "500 bpm counts as 400", Host::tempo, 500.0, 1800 },
        { "NaN counts as missing", Host::tempo, std::numeric_limits<double>::quiet_NaN(), 6000 },
        { "infinity counts as missing", Host::tempo, std::numeric_limits<double>::infinity(), 6000 },
    };

    ProcessorHarness h;
    h.setRaw (ParameterIDs::time, 102.0f);
    h.prepare (48000.0, 512);
    // 36864 samples, 72 blocks of 512, cover the longest expected loop of 36000.
    h.feed (36864, ProcessorHarness::rampValue);

    for (const auto& row : rows)
    {
        // Each row changes only the host's answer; the fed history and "time" stay fixed, so the
        // loop length reveals the tempo that was used.
        h.processor.setPlayHead (row.host == Host::noPlayHead ? nullptr : &h.playHead);
        h.playHead.hasPosition = row.host != Host::noPosition;
        h.playHead.bpm = row.host == Host::tempo ? std::optional<double> (row.bpm) : std::nullopt;
        retrigger (h);
        EXPECT_EQ (Engine::loopLength (h.processor), row.loopLength) << row.name;
    }
}

// The play head is asked once per trigger, in every time mode, and only Sync uses the answer.
TEST (EngineCapture, PlayHeadIsAskedOnlyAtTriggers)
{
    struct CountingPlayHead : public FakePlayHead
    {
        // mutable because getPosition is const yet must count.
        mutable int calls = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            ++calls;
            return FakePlayHead::getPosition();
        }
    };

    struct Row
    {
        int timeMode;
        float timeMs;
        int loopLength; // at 48 kHz and 60 bpm
    };

    // At 60 bpm, "time" 102 in Sync is a quarter beat, 12000 samples. Free at 100 ms is 4800
    // samples. Random with a bound of 10 can only give 10 ms, which is 480 samples.
    const Row rows[] { { syncMode, 102.0f, 12000 }, { freeMode, 100.0f, 4800 }, { randomMode, 10.0f, 480 } };

    ProcessorHarness h;
    CountingPlayHead playHead;
    playHead.bpm = 60.0;
    h.processor.setPlayHead (&playHead);
    h.prepare (48000.0, 512);
    h.feed (12288, ProcessorHarness::rampValue);
    // Neither prepare nor recording blocks with "skip" off ask the play head.
    EXPECT_EQ (playHead.calls, 0);

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        h.setRaw (ParameterIDs::timeMode, (float) rows[i].timeMode);
        h.setRaw (ParameterIDs::time, rows[i].timeMs);
        retrigger (h);
        h.feed (1024, ProcessorHarness::rampValue); // looping blocks ask nothing
        // Each trigger makes exactly one more call, in Free and Random too, although their lengths
        // do not use the tempo.
        EXPECT_EQ (playHead.calls, (int) i + 1);
        EXPECT_EQ (Engine::loopLength (h.processor), rows[i].loopLength);
    }
}

TEST (EngineCapture, FreeLengthsRoundHalvesToEvenAndAreLimited)
{
    struct Row
    {
        const char* name;
        double rate;
        float timeMs;
        int recorded;
        int loopLength;
    };

    // The rows fit rate × ms / 1000 rounded half to even, at least 8, and at most what was
    // recorded. 44150 × 0.01 = 441.5 and 44250 × 0.01 = 442.5 both give 442, and 700 × 0.01 = 7 is
    // raised to 8.
    const Row rows[] {
        { "10 ms at 44.1 kHz", 44100.0, 10.0f, 1000, 441 },
        { "2000 ms at 44.1 kHz, full history", 44100.0, 2000.0f, 92610 + 512, 88200 },
        { "441.5 samples round to 442", 44150.0, 10.0f, 1000, 442 },
        { "442.5 samples round to 442", 44250.0, 10.0f, 1000, 442 },
        { "7 samples give the minimum of 8", 700.0, 10.0f, 100, 8 },
        { "8 samples", 800.0, 10.0f, 100, 8 },
        { "9 samples", 900.0, 10.0f, 100, 9 },
        { "longer than recorded: what was recorded", 44100.0, 100.0f, 1000, 1000 },
        { "longer than recorded, 8 recorded", 44100.0, 100.0f, 8, 8 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h;
        h.setFree (row.timeMs);
        h.prepare (row.rate, 512);
        h.feed (row.recorded, ProcessorHarness::rampValue);
        // The empty triggering block adds nothing, so the loop ends at the last sample fed.
        h.setRaw (ParameterIDs::skip, 1.0f);
        h.processEmptyBlock();
        // The loop's first sample is loopLength samples before the end of the input, e.g. 1000 −
        // 441 = 559.
        expectLoopIsRamp (h.processor, row.recorded - row.loopLength, row.loopLength);
    }
}

// 3000 ms wanted; the loop is capped at historyLength - 1 and crosses the end of the circular history.
TEST (EngineCapture, SyncAtTwentyBpmIsCappedByTheHistory)
{
    // With "time" 2000 the Sync division is one beat, 3 s at 20 bpm, or 132300 samples at 44.1
    // kHz. That is more than the 92610-sample history holds.
    ProcessorHarness h;
    h.playHead.bpm = 20.0;
    h.setRaw (ParameterIDs::time, 2000.0f);
    h.prepare (44100.0, 512);
    // 1000 samples more than the history holds, so the write position has wrapped past its end.
    h.feed (92610 + 1000, ProcessorHarness::rampValue);
    h.setRaw (ParameterIDs::skip, 1.0f);
    h.processEmptyBlock();

    // 93610 samples written into 92610 slots leave the write position at 1000.
    EXPECT_EQ (Engine::writePosition (h.processor), 1000);
    // The 92609-sample loop runs from input sample 1001 to 93609, crossing the end of the history.
    expectLoopIsRamp (h.processor, 92610 + 1000 - 92609, 92609);
}

// History 1000, write position 100, loop 300: history 800..999 then 0..99 become loop 0..299.
TEST (EngineCapture, CaptureWrapsAroundTheEndOfTheHistory)
{
    ProcessorHarness h;
    h.setFree (10.0f);
    h.prepare (44100.0, 512);
    auto& p = h.processor;
    auto& history = Engine::historyBuffer (p);
    auto& loop = Engine::loopBuffer (p);

    // Each history slot and channel gets its own value, so the comparison below catches any wrong
    // source index.
    for (int k = 0; k < 1000; ++k)
    {
        history.setSample (0, k, 1000.0f + (float) k);
        history.setSample (1, k, -1000.0f - (float) k);
    }

    // loop.getNumSamples() is still the prepared 92610, not the shortened 1000 set below.
    for (int k = 0; k < loop.getNumSamples(); ++k)
        for (int channel = 0; channel < 2; ++channel)
            loop.setSample (channel, k, 0.25f); // what an earlier capture left there

    // historyLength is shortened by hand while the buffers keep their prepared size, so the wrap
    // must follow the engine's length, not the buffer's.
    Engine::historyLength (p) = 1000;
    Engine::writePosition (p) = 100;
    Engine::samplesRecorded (p) = 1000;
    // 10 ms at 30000 Hz is 300 samples ending at write position 100: 200 from the end of the
    // history and 100 from its start.
    Engine::currentSampleRate (p) = 30000.0; // 10 ms = 300 samples
    // retrigger feeds nothing, so the hand-set history and write position are what gets captured.
    retrigger (h);

    ASSERT_EQ (Engine::loopLength (p), 300);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int k = 0; k < 300; ++k)
            ASSERT_EQ (bitsOf (loop.getSample (channel, k)), bitsOf (history.getSample (channel, k < 200 ? 800 + k : k - 200))) << k;

        EXPECT_EQ (loop.getSample (channel, 300), 0.25f); // the rest of the loop buffer is left alone
    }
}

//==============================================================================
// Mirrors the generator: in Random the length is drawn first, then repeatsUntilJump; otherwise only the latter.
TEST (EngineCapture, RandomDrawsTheLengthBeforeTheJumpCountdown)
{
    struct Row
    {
        const char* name;
        int timeMode;
        float timeMs;
        int lastRandomMs; // before the trigger
    };

    // 37 lies inside 10..100 and is left out of the draw; 0 and 500 lie outside it and exclude
    // nothing.
    const Row rows[] {
        { "Sync", syncMode, 100.0f, 37 },
        { "Free", freeMode, 100.0f, 37 },
        { "Random, bound 10: no draw for the length", randomMode, 10.0f, 37 },
        { "Random, first trigger", randomMode, 100.0f, 0 },
        { "Random, without the last length", randomMode, 100.0f, 37 },
        { "Random, bound lowered under the last length", randomMode, 100.0f, 500 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        // Twenty fresh processors per row, each checked against its own mirror.
        for (int trial = 0; trial < 20; ++trial)
        {
            ProcessorHarness h;
            auto& p = h.processor;
            h.setRaw (ParameterIDs::timeMode, (float) row.timeMode);
            h.setRaw (ParameterIDs::time, row.timeMs);
            h.prepare (48000.0, 512);
            h.feed (5120, ProcessorHarness::rampValue);
            p.lastRandomMs = row.lastRandomMs;

            // A copy of the engine's juce::Random with the same seed replays the draws the trigger
            // will make.
            auto mirror = Engine::random (p);
            auto lengthMs = row.lastRandomMs;
            const auto bound = (int) row.timeMs;

            // With a bound of 10 nothing is drawn. With the last length outside 10..bound, all
            // bound − 9 lengths can come. Otherwise bound − 10 values are drawn so as to skip the
            // last length: for bound 100 and last 37, x = 26 gives 36 and x = 27 gives 38.
            if (row.timeMode == randomMode)
            {
                if (bound == 10)
                    lengthMs = 10;
                else if (row.lastRandomMs < 10 || row.lastRandomMs > bound)
                    lengthMs = 10 + mirror.nextInt (bound - 9);
                else if (const auto x = mirror.nextInt (bound - 10); x + 10 < row.lastRandomMs)
                    lengthMs = x + 10;
                else
                    lengthMs = x + 11;
            }

            // Drawn after the length in every mode, giving 3 to 7.
            const auto repeatsUntilJump = 3 + mirror.nextInt (5);

            h.setRaw (ParameterIDs::skip, 1.0f);
            // The empty block holds the rising edge. The 5120 samples fed cover a Random length of
            // up to 100 ms, which is 4800 samples at 48 kHz.
            h.processEmptyBlock();

            EXPECT_EQ (p.lastRandomMs.load(), lengthMs);
            EXPECT_EQ (Engine::repeatsUntilJump (p), repeatsUntilJump);
            EXPECT_EQ (Engine::random (p).getSeed(), mirror.getSeed()); // and nothing else was drawn

            if (row.timeMode == randomMode)
            {
                // 48 samples per ms at 48 kHz.
                EXPECT_EQ (Engine::loopLength (p), 48 * lengthMs);
            }
        }
    }
}

// The rule's structure over many triggers: the set of lengths it gives, never the last one again.
TEST (EngineCapture, RandomLengthsCoverTheirRangeWithoutTheLastLength)
{
    struct Row
    {
        const char* name;
        float timeMs;
        std::optional<int> lastRandomMs; // set before every trigger; none: whatever the last trigger drew
        std::set<int> lengths;
    };

    // Each row lists every length expected over the triggers. Leaving the last length out shrinks
    // the set only when that length lies in 10..bound.
    const Row rows[] {
        { "bound 10", 10.0f, std::nullopt, { 10 } },
        { "bound 11 alternates", 11.0f, std::nullopt, { 10, 11 } },
        { "bound 15, one after another", 15.0f, std::nullopt, { 10, 11, 12, 13, 14, 15 } },
        { "bound 15 without 12", 15.0f, 12, { 10, 11, 13, 14, 15 } },
        { "no Random trigger yet", 12.0f, 0, { 10, 11, 12 } },
        { "last length 9 is below the range", 12.0f, 9, { 10, 11, 12 } },
        { "last length 10 is left out", 12.0f, 10, { 11, 12 } },
        { "last length at the bound is left out", 12.0f, 12, { 10, 11 } },
        { "bound lowered under the last length", 12.0f, 13, { 10, 11, 12 } },
        { "bound lowered far under the last length", 20.0f, 500, { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h;
        auto& p = h.processor;
        h.setRaw (ParameterIDs::timeMode, (float) randomMode);
        h.setRaw (ParameterIDs::time, row.timeMs);
        h.prepare (48000.0, 512);
        h.feed (1024, ProcessorHarness::rampValue);

        std::set<int> seen;

        // 400 triggers per row, so every allowed length is expected to turn up.
        for (int trigger = 0; trigger < 400; ++trigger)
        {
            if (row.lastRandomMs)
                p.lastRandomMs = *row.lastRandomMs;

            // The length the exclusion works against: either the hand-set value or the previous
            // trigger's draw.
            const auto previous = p.lastRandomMs.load();
            retrigger (h);
            const auto lengthMs = p.lastRandomMs.load();
            seen.insert (lengthMs);

            ASSERT_EQ (Engine::loopLength (p), 48 * lengthMs);

            // With a bound of 10 only 10 exists, so a repeat must be allowed there.
            if (row.timeMs > 10.0f)
            {
                ASSERT_NE (lengthMs, previous);
            }
        }

        // The sets must match exactly: no length outside the rule's range, and none that the rule
        // allows missing.
        EXPECT_EQ (seen, row.lengths);
    }
}

//==============================================================================
TEST (EngineCapture, ClickAmplitudeFollowsTheLoopsPeak)
{
    struct Row
    {
        const char* name;
        int index; // in the input; the loop is samples 559 to 999
        int channel;
        float value;
        float clickAmplitude;
    };

    // The rows fit 0.06 × peak, capped at 0.035 and zero for a peak of 0.0001 or less. A peak of
    // 0.5 gives 0.03, and a peak of 1.0 gives 0.06, which is capped to 0.035.
    const Row rows[] {
        { "silent loop", 700, 0, 0.0f, 0.0f },
        { "peak 0.5", 700, 0, 0.5f, 0.03f },
        { "peak -0.5 in channel 1, last sample", 999, 1, -0.5f, 0.03f },
        { "peak 1.0, first sample", 559, 0, 1.0f, 0.035f },
        { "peak exactly 0.0001f", 700, 0, 0.0001f, 0.0f },
        { "peak just above 0.0001f", 700, 1, std::nextafter (0.0001f, 1.0f), std::nextafter (0.0001f, 1.0f) * 0.06f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h;
        h.setFree (10.0f);
        h.prepare (44100.0, 512);

        // Loud samples outside the loop: just before it in the history, and behind it in the loop buffer.
        juce::AudioBuffer<float> input (2, 1000);
        input.clear();
        // Sample 558 is one before the loop's first sample: loud, yet outside the peak.
        input.setSample (0, 558, 1.0f);
        input.setSample (row.channel, row.index, row.value);
        // 1000 samples are recorded with "skip" off; the coming 441-sample loop is samples 559 to
        // 999.
        h.process (input);

        auto& loop = Engine::loopBuffer (h.processor);

        // Samples 441, 538 and onward in the loop buffer lie past the coming capture, which leaves
        // them alone, so the peak must be taken over loopLength samples only.
        for (int k = 441; k < loop.getNumSamples(); k += 97)
            loop.setSample (0, k, 1.0f);

        h.setRaw (ParameterIDs::skip, 1.0f);
        // The trigger comes in an empty block, so the capture ends at input sample 999.
        h.processEmptyBlock();

        ASSERT_EQ (Engine::loopLength (h.processor), 441);
        // Compared bit for bit with the float products written in the rows.
        EXPECT_EQ (bitsOf (Engine::clickAmplitude (h.processor)), bitsOf (row.clickAmplitude));
    }
}
