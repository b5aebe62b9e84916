// The editor's full repaint, as its 33 ms timer asks for it, at the opening and the largest size.

#include "EditorHarness.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    void paintEditor (benchmark::State& state)
    {
        const auto width = (int) state.range (0);
        const auto height = (int) state.range (1);

        VantroAudioProcessor processor;
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);

        const auto paintAll = [&] {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        };

        paintAll(); // the first paint loads the fonts and caches the images

        // What the pictures prepared for this size hold, beside the time it buys.
        auto& vantroEditor = dynamic_cast<VantroAudioProcessorEditor&> (*editor);
        state.counters["preparedMB"] = (double) VantroEditorProbe::preparedPictureBytes (vantroEditor) / 1.0e6;

        for (auto _ : state)
        {
            paintAll();
            benchmark::ClobberMemory();
        }
    }
} // namespace

BENCHMARK (paintEditor)->Args ({ 1000, 351 })->Args ({ 1450, 510 })->Unit (benchmark::kMillisecond);
