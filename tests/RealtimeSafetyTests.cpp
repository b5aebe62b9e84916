/*
 * Checks that processBlock makes no allocation, deallocation or lock, using an AllocationCounter
 * that counts only on the thread that made it and only while it lives. A self-test first proves
 * that counting. Then a scripted run walks the engine through its states, once in stereo and once
 * in mono. The steps share one harness in order: each changes parameters, feeds some blocks of a
 * given size, then checks through the engine probe that its named state was reached. Later steps
 * therefore depend on what earlier ones left.
 */
#include "AllocationCounter.h"
#include "EngineProbe.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using Engine = VantroEngineProbe;
    using Processor = VantroAudioProcessor;

    // Keeps the optimiser from removing an allocation whose result is otherwise unused.
    void* volatile sink = nullptr;

    /** Host calls of processBlock: what changes before them (not counted), their size and number,
        and a check that the engine did reach the state the step names. */
    struct Step
    {
        const char* name;
        std::function<void (ProcessorHarness&)> before;
        int numSamples = 512;
        int repeat = 1;
        // Defaults to a check that always passes, for steps whose state needs no proof.
        std::function<bool (ProcessorHarness&)> reached = [] (ProcessorHarness&) { return true; };
    };

    // Looping means the loop is on and the wet gain has reached full. Releasing means the loop is
    // off but wet gain remains. Idle means both are off.
    bool looping (ProcessorHarness& h) { return Engine::loopActive (h.processor) && Engine::wetGain (h.processor) >= 1.0f; }
    bool releasing (ProcessorHarness& h) { return ! Engine::loopActive (h.processor) && Engine::wetGain (h.processor) > 0.0f; }
    bool idle (ProcessorHarness& h) { return ! Engine::loopActive (h.processor) && Engine::wetGain (h.processor) <= 0.0f; }
    // Adds a repeat count above seven to looping, so the step proves the loop has gone on
    // repeating rather than merely started.
    bool wrappedPastTheFirstJump (ProcessorHarness& h) { return looping (h) && Engine::repeatCount (h.processor) > 7; }

    const std::vector<Step>& script()
    {
        // Built once, as a static, before any counted call. The order matters, since each step
        // starts from the state the previous one left; one-sample release blocks catch the engine
        // mid-release.
        static const std::vector<Step> steps {
            { "idle", [] (ProcessorHarness&) {}, 512, 4, idle },
            { "trigger in Sync with a host tempo", [] (ProcessorHarness& h) { h.playHead.bpm = 97.0; h.setRaw (ParameterIDs::skip, 1.0f); }, 512, 1, looping },
            { "looping in CD", [] (ProcessorHarness&) {}, 512, 20, looping },
            { "release", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::skip, 0.0f); }, 1, 1, releasing },
            { "idle after the release", [] (ProcessorHarness&) {}, 512, 2, idle },
            { "trigger in Free (10 ms, so CD wraps and jumps often)", [] (ProcessorHarness& h) { h.setFree (10.0f); h.setRaw (ParameterIDs::skip, 1.0f); }, 512, 1, looping },
            { "looping in CD with jumps", [] (ProcessorHarness&) {}, 512, 100, wrappedPastTheFirstJump },
            { "medium switch to Record", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::media, (float) Processor::recordMedium); }, 512, 1, looping },
            { "looping in Record with clicks", [] (ProcessorHarness&) {}, 512, 100, [] (ProcessorHarness& h) { return looping (h) && Engine::clickAmplitude (h.processor) > 0.0f; } },
            { "medium switch to Tape", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::media, (float) Processor::tapeMedium); }, 512, 1, looping },
            { "looping in Tape", [] (ProcessorHarness&) {}, 512, 100, looping },
            { "zero-sample block while looping", [] (ProcessorHarness&) {}, 0, 1, looping },
            { "medium switch back to CD", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::media, (float) Processor::cdMedium); }, 512, 1, looping },
            { "release, one sample", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::skip, 0.0f); }, 1, 1, releasing },
            { "zero-sample block while releasing", [] (ProcessorHarness&) {}, 0, 1, releasing },
            { "trigger in Random during the release", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::timeMode, (float) Processor::randomMode); h.setRaw (ParameterIDs::time, 300.0f); h.setRaw (ParameterIDs::skip, 1.0f); }, 64, 1, looping },
            { "release in Tape", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::media, (float) Processor::tapeMedium); h.setRaw (ParameterIDs::skip, 0.0f); }, 64, 1, releasing },
            { "release in Tape to its end", [] (ProcessorHarness&) {}, 512, 2, idle },
            { "trigger in a zero-sample block, Sync without a play head position", [] (ProcessorHarness& h) { h.playHead.hasPosition = false; h.setRaw (ParameterIDs::timeMode, (float) Processor::syncMode); h.setRaw (ParameterIDs::skip, 1.0f); }, 0, 1, looping },
            { "looping in Record", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::media, (float) Processor::recordMedium); }, 512, 10, looping },
            { "release in Record", [] (ProcessorHarness& h) { h.setRaw (ParameterIDs::skip, 0.0f); }, 512, 2, idle },
        };

        return steps;
    }

    struct Layout
    {
        const char* name;
        int channels;
    };

    // Lets GoogleTest print the layout by its name in failure messages.
    [[maybe_unused]] void PrintTo (const Layout& layout, std::ostream* stream) { *stream << layout.name; }

    class RealtimeSafety : public ::testing::TestWithParam<Layout>
    {
    };
} // namespace

TEST (AllocationCounterSelfTest, CountsOnlyTheCallingThreadWhileACounterLives)
{
    {
        // Plain, array and aligned new each count once, and so does each matching delete, giving
        // three of each.
        AllocationCounter counter;
        delete static_cast<int*> (sink = new int (1));
        delete[] static_cast<char*> (sink = new char[64]);
        operator delete (sink = operator new (64, std::align_val_t { 64 }), std::align_val_t { 64 });
        EXPECT_EQ (counter.allocations(), 3);
        EXPECT_EQ (counter.deallocations(), 3);
    }

    // Counting malloc and locks is not available on every platform, so this part runs only where
    // the counter reports it can.
    if (AllocationCounter::countsMallocAndLocks())
    {
        AllocationCounter counter;
        std::free (sink = std::malloc (16));
        {
            juce::AudioBuffer<float> buffer (2, 64);
        } // JUCE's HeapBlock allocates with malloc
        std::mutex mutex;
        {
            const std::lock_guard<std::mutex> lock (mutex);
        }
        juce::CriticalSection criticalSection;
        {
            const juce::ScopedLock lock (criticalSection);
        }
        // There are at least two allocations, the explicit malloc and the buffer's storage, and
        // exactly two locks, one from the std::mutex and one from the CriticalSection.
        EXPECT_GE (counter.allocations(), 2);
        EXPECT_GE (counter.deallocations(), 2);
        EXPECT_EQ (counter.locks(), 2);
    }

    // Another thread allocates and locks while this one counts: none of it is counted here.
    std::atomic<int> stage { 0 };
    // The stage handshake orders the threads. The other thread waits for 1, which is set only once
    // the counter here exists, and sets 2 after allocating and locking. All its work therefore
    // falls inside this counter's lifetime.
    std::thread other ([&stage] {
        while (stage.load() != 1)
            std::this_thread::yield();

        delete static_cast<int*> (sink = new int (2));
        std::free (sink = std::malloc (16));
        std::mutex mutex;
        { const std::lock_guard<std::mutex> lock (mutex); }
        stage.store (2); });

    {
        AllocationCounter counter;
        stage.store (1);

        while (stage.load() != 2)
            std::this_thread::yield();

        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.deallocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }

    other.join();
}

// Every state of the engine, in stereo and mono: idle, a trigger in each time mode (also in a zero-sample
// block and during a release), looping in each medium, medium switches, releases and zero-sample blocks.
// Parameter changes happen before each call and are not counted; only processBlock is.
TEST_P (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    ProcessorHarness h;
    // 120 bpm is a starting tempo; the Sync trigger step changes it to 97.
    h.playHead.bpm = 120.0;
    h.prepare (44100.0, 512, GetParam().channels);

    // Allocated before any counted call. Each round refills it and wraps its pointers in a view of
    // the step's length, so blocks of any size, zero included, need no new storage.
    juce::AudioBuffer<float> storage (h.processor.getTotalNumInputChannels(), 512);
    int samplesFed = 0;

    for (const auto& step : script())
    {
        SCOPED_TRACE (step.name);
        step.before (h);

        for (int round = 0; round < step.repeat; ++round)
        {
            for (int channel = 0; channel < storage.getNumChannels(); ++channel)
                for (int i = 0; i < step.numSamples; ++i)
                    storage.setSample (channel, i, 0.5f * (float) std::sin (0.01 * (samplesFed + i) + channel));

            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), storage.getNumChannels(), step.numSamples);
            std::int64_t allocations, deallocations, locks;

            {
                // The counts are copied out and the counter destroyed before asserting, so
                // GoogleTest's own reporting is not counted.
                AllocationCounter counter;
                h.processor.processBlock (block, h.midi);
                allocations = counter.allocations();
                deallocations = counter.deallocations();
                locks = counter.locks();
            }

            samplesFed += step.numSamples;
            // ASSERT stops at the first offending block, and SCOPED_TRACE names the step it was
            // in.
            ASSERT_EQ (allocations, 0);
            ASSERT_EQ (deallocations, 0);
            ASSERT_EQ (locks, 0);
        }

        // EXPECT rather than ASSERT: a state not reached is reported, but the script goes on.
        EXPECT_TRUE (step.reached (h));
    }
}

// Names each instance after its layout, Stereo or Mono.
INSTANTIATE_TEST_SUITE_P (Layouts,
                          RealtimeSafety,
                          ::testing::Values (Layout { "Stereo", 2 }, Layout { "Mono", 1 }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
