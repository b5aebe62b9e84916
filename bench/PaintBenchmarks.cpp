// The editor's full repaint, as its 33 ms timer asks for it, at the opening and the largest size,
// and at the largest size on displays scaled by the system.

#include "EditorHarness.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** Repaints the whole window into an image of the display's pixels, through a context scaled
        as a display scaled by the system scales it. */
    void paintEditorAt (benchmark::State& state, int width, int height, float displayScale)
    {
        VantroAudioProcessor processor;
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (width, height);
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * displayScale), juce::roundToInt ((float) height * displayScale), true);

        const auto paintAll = [&] {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (displayScale));
            editor->paintEntireComponent (g, false);
        };

        paintAll(); // the first paint loads the fonts, caches the images and prepares the pictures for the scale

        // What the pictures prepared for this size and scale hold, beside the time it buys.
        auto& vantroEditor = dynamic_cast<VantroAudioProcessorEditor&> (*editor);
        state.counters["preparedMB"] = (double) VantroEditorProbe::preparedPictureBytes (vantroEditor) / 1.0e6;

        for (auto _ : state)
        {
            paintAll();
            benchmark::ClobberMemory();
        }
    }

    void paintEditor (benchmark::State& state)
    {
        paintEditorAt (state, (int) state.range (0), (int) state.range (1), 1.0f);
    }

    void paintEditorScaled (benchmark::State& state)
    {
        paintEditorAt (state, (int) state.range (0), (int) state.range (1), (float) state.range (2) / 100.0f);
    }
} // namespace

BENCHMARK (paintEditor)->Args ({ 1000, 351 })->Args ({ 1450, 510 })->Unit (benchmark::kMillisecond);
BENCHMARK (paintEditorScaled)->Args ({ 1450, 510, 200 })->Args ({ 1450, 510, 300 })->Unit (benchmark::kMillisecond);
