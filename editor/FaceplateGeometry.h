#pragma once

#include <juce_graphics/juce_graphics.h>

/** The faceplate's design, in the faceplate picture's own pixels (origin at its top left). The
    artwork program draws the pictures to these numbers and the editor scales them to the window,
    so a control and its picture cannot drift apart. */
namespace FaceplateGeometry
{
    constexpr int designWidth = 1616;
    constexpr int designHeight = 568;

    // The window: its opening size and resize limits, in window pixels. 1000 x 351 is a hair off
    // the design's ratio; the limits keep to it.
    constexpr int openingWidth = 1000;
    constexpr int openingHeight = 351;
    constexpr int smallestWidth = 760;
    constexpr int smallestHeight = 267;
    constexpr int largestWidth = 1450;
    constexpr int largestHeight = 510;

    // The controls: the three media rows, the trigger's opening, the time-mode switch and the time display.
    inline const juce::Rectangle<float> mediaRows[] = { { 61.0f, 154.0f, 359.0f, 114.0f },
                                                        { 61.0f, 276.0f, 359.0f, 112.0f },
                                                        { 61.0f, 398.0f, 359.0f, 110.0f } };
    inline const juce::Rectangle<float> trigger { 589.0f, 202.0f, 448.0f, 246.0f };
    inline const juce::Rectangle<float> timeModeSwitch { 1324.0f, 116.0f, 176.0f, 205.0f };
    inline const juce::Rectangle<float> timeDisplay { 1184.0f, 318.0f, 355.0f, 91.0f };

    // Each media row's lamp: a square, one lamp pitch below the one above.
    constexpr float lampLeft = 93.5f;
    constexpr float firstLampTop = 201.5f;
    constexpr float lampPitch = 121.0f;
    constexpr float lampSize = 22.0f;

    inline juce::Rectangle<float> lampSquare (int medium)
    {
        return { lampLeft, firstLampTop + lampPitch * static_cast<float> (medium), lampSize, lampSize };
    }

    // The switch cap's centre height in each time mode (Sync, Free, Random); the cap picture is
    // drawn into a rectangle of its own proportions around it.
    constexpr float capCentresY[] = { 169.0f, 224.0f, 280.0f };
    constexpr float capLeft = 1333.0f;
    constexpr float capWidth = 154.0f;
    constexpr float capHeight = 114.0f;

    inline juce::Rectangle<float> capRectangle (int timeMode)
    {
        return { capLeft, capCentresY[timeMode] - capHeight / 2.0f, capWidth, capHeight };
    }
} // namespace FaceplateGeometry
