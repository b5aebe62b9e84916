#include "ProcessorHarness.h"
#include "RawParameters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <thread>

// The processor's three threads at once, as a host drives them: the render thread processes
// blocks, a host thread automates every parameter and saves and restores the state, and the
// message thread (this one) paints the editor, which reads the parameters and lastRandomMs.
// ThreadSanitizer watches this test for data races; without it, it still checks that nothing
// breaks while they run together.
TEST (Concurrency, AudioAutomationStateAndPaintRunTogether)
{
    constexpr int blockSize = 256;
    constexpr int automationRounds = 400;

    ProcessorHarness host;
    host.prepare (48000.0, blockSize);
    auto& processor = host.processor;

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize (1000, 351);
    juce::Image image (juce::Image::ARGB, 1000, 351, true);

    std::atomic<bool> automationDone { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> outputFinite { true };
    std::atomic<int> paints { 0 };

    std::thread renderThread ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! automationDone)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        outputFinite = false;

            ++blocksProcessed;
        } });

    std::thread hostThread ([&] {
        // Automation starts once audio and painting both run, so that all three overlap.
        while (blocksProcessed == 0 || paints == 0)
            std::this_thread::yield();

        juce::Random random (2);
        juce::MemoryBlock saved;

        for (int round = 0; round < automationRounds; ++round)
        {
            for (auto* id : { ParameterIDs::media, ParameterIDs::timeMode, ParameterIDs::time, ParameterIDs::skip })
                processor.apvts.getParameter (id)->setValueNotifyingHost (random.nextFloat());

            // Random mode with "skip" pressed every other round, so triggers write lastRandomMs; each
            // press or release stands until a whole block has seen it.
            const auto blocksBefore = blocksProcessed.load();
            setRawParameter (processor, ParameterIDs::timeMode, (float) VantroAudioProcessor::randomMode);
            setRawParameter (processor, ParameterIDs::skip, round % 2 == 0 ? 1.0f : 0.0f);

            while (blocksProcessed < blocksBefore + 2)
                std::this_thread::yield();

            if (round % 4 == 0)
            {
                processor.getStateInformation (saved);
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
            }

            std::this_thread::yield();
        }

        automationDone = true; });

    while (! automationDone)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        ++paints;
    }

    hostThread.join();
    renderThread.join();

    EXPECT_GT (blocksProcessed.load(), 0);
    EXPECT_GT (paints.load(), 0);
    EXPECT_TRUE (outputFinite.load());
    EXPECT_GE (processor.lastRandomMs.load(), 10);
}
