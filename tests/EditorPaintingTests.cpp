/*
 * Renders the editor into images with the harness's snapshot and checks what is drawn: the time
 * text for each mode and raw value, the lamps, the trigger picture, the switch cap's position, and
 * the layering when pictures are missing. Raw parameter values are stored directly with storeRaw,
 * so drawing is driven without any mouse input. Pictures are removed or restored through Probe to
 * isolate one layer. Renders are then compared pixel by pixel, either inside a control's rectangle
 * or as the area where two renders differ.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

#include <limits>

using Probe = VantroEditorProbe;

namespace
{
    // Rounds the float position to the nearest pixel before reading it.
    juce::Colour pixelAt (const juce::Image& image, juce::Point<float> position)
    {
        return image.getPixelAt (juce::roundToInt (position.x), juce::roundToInt (position.y));
    }

    /** The smallest rectangle holding every pixel in which the two images differ. */
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
    {
        // Starts empty and grows to cover each differing pixel, so an empty result means the
        // images match. It reads b at a's size, so b must be at least as large as a.
        juce::Rectangle<int> area;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

        return area;
    }

    bool hasNonBlackPixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Any pixel with brightness above zero counts, however dim.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.0f)
                    return true;

        return false;
    }

    bool sameWithin (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        // Exact colour match at every pixel of the area, with no tolerance.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Lamp i's square, in editor pixels at the given window size.
    juce::Rectangle<float> lampRect (int lamp, float width, float height)
    {
        // Scales coordinates laid out on a 1616 by 568 frame to the window. At 1000 by 351, lamp 0
        // starts near x 57.9, y 124.5 and is about 13.6 px square; each later lamp sits 121 frame
        // units lower.
        const auto sx = width / 1616.0f;
        const auto sy = height / 568.0f;
        return { 93.5f * sx, (201.5f + 121.0f * (float) lamp) * sy, 22.0f * sx, 22.0f * sy };
    }

    const auto enDash = juce::String::fromUTF8 ("\xe2\x80\x93");
} // namespace

// One harness serves every case, and each case stores the mode, time and last draw anew. Mode 0
// shows a note division and mode 1 rounded milliseconds. Mode 2 shows the range from 10 ms up to
// the time while the last draw is 0, and the drawn length after a draw. Any other mode reads as
// mode 1.
TEST (EditorPainting, TimeTextFollowsModeTimeAndLastDraw)
{
    struct Case
    {
        int timeMode;
        float rawTimeMs;
        int lastRandomMs;
        juce::String expected;
    };

    const Case cases[] = {
        { 0, 10.0f, 0, "1/64" },
        { 0, 125.0f, 0, "1/16" },
        { 0, 2000.0f, 0, "1/4" },
        { 1, 125.0f, 0, "125 ms" },
        { 1, 2000.0f, 0, "2000 ms" },
        { 1, 124.5f, 0, "125 ms" }, // halves away from zero, not to even
        { 2, 125.0f, 0, "RND 10" + enDash + "125 ms" },
        { 2, 125.0f, 57, "RND 57 ms" },
        { 2, 2000.0f, 1234, "RND 1234 ms" },
        { 3, 125.0f, 57, "125 ms" }, // out of range: read as Free
    };

    EditorHarness h;

    for (const auto& c : cases)
    {
        h.storeRaw (ParameterIDs::timeMode, (float) c.timeMode);
        h.storeRaw (ParameterIDs::time, c.rawTimeMs);
        h.host.processor.lastRandomMs = c.lastRandomMs;
        EXPECT_EQ (Probe::timeDisplayText (*h.editor), c.expected) << c.timeMode << ", " << c.rawTimeMs << " ms";
    }
}

// The shown number saturates at the int range: 3e9 and infinity show 2147483647, while -3e9 and
// minus infinity show -2147483648. NaN shows 10 ms. In Random mode only the range's top end
// saturates, and in mode 0 infinity shows the longest division.
TEST (EditorPainting, TimeTextSaturatesRawTimesPastTheIntRange)
{
    struct Case
    {
        int timeMode;
        float rawTimeMs;
        juce::String expected;
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();

    const Case cases[] = {
        { 1, 1.0e6f, "1000000 ms" }, // rounded, not limited to the parameter's range
        { 1, -4.5f, "-5 ms" },
        { 1, 2147483520.0f, "2147483520 ms" }, // the largest float below 2^31
        { 1, -2147483648.0f, "-2147483648 ms" },
        { 1, 3.0e9f, "2147483647 ms" },
        { 1, infinity, "2147483647 ms" },
        { 1, -3.0e9f, "-2147483648 ms" },
        { 1, -infinity, "-2147483648 ms" },
        { 1, std::numeric_limits<float>::quiet_NaN(), "10 ms" },
        { 2, infinity, "RND 10" + enDash + "2147483647 ms" },
        { 0, infinity, "1/4" },
    };

    EditorHarness h;

    for (const auto& c : cases)
    {
        h.storeRaw (ParameterIDs::timeMode, (float) c.timeMode);
        h.storeRaw (ParameterIDs::time, c.rawTimeMs);
        EXPECT_EQ (Probe::timeDisplayText (*h.editor), c.expected) << c.timeMode << ", " << c.rawTimeMs << " ms";
    }

    // The box opens with the same saturated number.
    h.storeRaw (ParameterIDs::time, infinity);
    // Double-clicking the display fills the box with the same saturated number, without the unit.
    h.doubleClick (Probe::displayRect (*h.editor).getCentre());
    EXPECT_EQ (h.box().getText(), "2147483647");
}

// Prepares at 48 kHz with 512-sample blocks, processes one block, turns skip on and processes
// another, which draws a random length of at least 10 ms. Switching to Free and back must show
// that length again rather than the range.
TEST (EditorPainting, RandomShowsTheLastDrawnLengthAgainAfterSwitchingBack)
{
    EditorHarness h;
    h.host.prepare (48000.0, 512);
    h.host.setRaw (ParameterIDs::timeMode, 2.0f);
    EXPECT_EQ (Probe::timeDisplayText (*h.editor), "RND 10" + enDash + "125 ms"); // the default "time"

    h.host.processRamp (512);
    h.host.setRaw (ParameterIDs::skip, 1.0f);
    h.host.processRamp (512);
    const auto drawnMs = h.host.processor.lastRandomMs.load();
    ASSERT_GE (drawnMs, 10);
    EXPECT_EQ (Probe::timeDisplayText (*h.editor), "RND " + juce::String (drawnMs) + " ms");

    h.host.setRaw (ParameterIDs::timeMode, 1.0f);
    EXPECT_EQ (Probe::timeDisplayText (*h.editor), "125 ms");
    h.host.setRaw (ParameterIDs::timeMode, 2.0f);
    EXPECT_EQ (Probe::timeDisplayText (*h.editor), "RND " + juce::String (drawnMs) + " ms");
}

// Builds the expected image by drawing the same text over black in the same colour and font, with
// the font height of 32 scaled by 351 / 568. The two images are compared only inside the display.
TEST (EditorPainting, TimeTextIsDrawnAmberAndCentredInTheDisplay)
{
    EditorHarness h;
    h.storeRaw (ParameterIDs::timeMode, 1.0f);
    h.storeRaw (ParameterIDs::time, 1500.0f);

    // With every picture gone, the display shows the text alone on black.
    Probe::setFaceplateImage (*h.editor, {});
    Probe::setTriggerIdleImage (*h.editor, {});
    Probe::setFaderCapImage (*h.editor, {});

    const auto display = Probe::displayRect (*h.editor).toNearestInt();
    const auto rendered = h.snapshot();

    juce::Image expected (juce::Image::ARGB, h.editor->getWidth(), h.editor->getHeight(), true);
    {
        juce::Graphics g (expected);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colour (0xFFFFA51B));
        g.setFont (juce::FontOptions (351.0f / 568.0f * 32.0f));
        g.drawText ("1500 ms", display.toFloat(), juce::Justification::centred, true);
    }

    // Checks that something was lit at all, so the test cannot pass on a display that draws
    // nothing.
    EXPECT_TRUE (hasNonBlackPixel (rendered, display));
    EXPECT_TRUE (sameWithin (rendered, expected, display));
}

TEST (EditorPainting, OnlyTheSelectedLampGlows)
{
    EditorHarness h;
    const auto width = (float) h.editor->getWidth();
    const auto height = (float) h.editor->getHeight();

    // The raw choice value is truncated: 1.7 still selects Record.
    const float rawMedia[] = { 0.0f, 1.7f, 2.0f };
    std::vector<juce::Image> renders;

    for (auto raw : rawMedia)
    {
        h.storeRaw (ParameterIDs::media, raw);
        renders.push_back (h.snapshot());
    }

    for (int lamp = 0; lamp < 3; ++lamp)
    {
        const auto square = lampRect (lamp, width, height);
        const auto centre = square.getCentre();
        const juce::Point<float> inGlow { square.getX() - 5.0f, centre.y }; // beyond the 3 px shadow, within the 8 px glow
        const juce::Point<float> beyondGlow { square.getX() - 10.0f, centre.y };
        const auto otherLamp = (lamp + 1) % 3;
        const auto thirdLamp = (lamp + 2) % 3;

        for (int selected = 0; selected < 3; ++selected)
        {
            // The lamp's centre is bright red only in the render where that lamp is selected.
            const auto body = pixelAt (renders[(size_t) selected], centre);

            if (selected == lamp)
            {
                EXPECT_GT (body.getRed(), 150) << "lamp " << lamp;
            }
            else
            {
                EXPECT_LT (body.getRed(), 60) << "lamp " << lamp << ", selected " << selected;
            }

            // A point 10 px left of the lamp is the same in every render, so the glow must end
            // before it.
            EXPECT_EQ (pixelAt (renders[(size_t) selected], beyondGlow), pixelAt (renders[0], beyondGlow)) << "lamp " << lamp;
        }

        // 5 px to the left differs between the lamp lit and unlit, and matches between the two
        // other selections, where the lamp is unlit in both.
        EXPECT_NE (pixelAt (renders[(size_t) lamp], inGlow), pixelAt (renders[(size_t) otherLamp], inGlow)) << "lamp " << lamp;
        EXPECT_EQ (pixelAt (renders[(size_t) otherLamp], inGlow), pixelAt (renders[(size_t) thirdLamp], inGlow)) << "lamp " << lamp;
    }
}

// Takes idle and pressed references from raw 0 and 1, then checks that 0.4999 still draws idle
// while 0.5 draws pressed.
TEST (EditorPainting, TriggerShowsPressedFromHalfOfSkip)
{
    EditorHarness h;
    const auto trigger = Probe::triggerRect (*h.editor).toNearestInt();

    h.storeRaw (ParameterIDs::skip, 0.0f);
    const auto idle = h.snapshot();
    h.storeRaw (ParameterIDs::skip, 1.0f);
    const auto pressed = h.snapshot();
    ASSERT_FALSE (sameWithin (idle, pressed, trigger));

    // The picture follows the raw value, whoever set it; the mouse is not involved here.
    for (auto raw : { 0.0f, 0.4999f, 0.5f, 1.0f })
    {
        h.storeRaw (ParameterIDs::skip, raw);
        EXPECT_TRUE (sameWithin (h.snapshot(), raw >= 0.5f ? pressed : idle, trigger)) << raw;
    }
}

// For each mode, renders with and without the cap image and takes the area where they differ as
// the drawn cap, putting the cap back before the next mode. The expected box is 154 by 114 frame
// units at x 1333, centred on y 169, 224 or 280, all scaled by width / 1616. At 1000 px wide, mode
// 0 is about 824.9, 69.3, 95.3 by 70.5.
TEST (EditorPainting, SwitchCapSitsAtTheModesPositionScaledByWidthAlone)
{
    // 1000 x 420 is off the faceplate's ratio: the cap still takes its scale from the width.
    const juce::Point<int> sizes[] = { { 1000, 351 }, { 1000, 420 } };
    const float capCentres[] = { 169.0f, 224.0f, 280.0f };

    for (auto size : sizes)
    {
        EditorHarness h;
        h.editor->setSize (size.x, size.y);
        const auto scale = (float) size.x / 1616.0f;

        for (int mode = 0; mode < 3; ++mode)
        {
            h.storeRaw (ParameterIDs::timeMode, (float) mode);
            const auto withCap = h.snapshot();
            const auto capImage = Probe::faderCapImage (*h.editor);
            Probe::setFaderCapImage (*h.editor, {});
            const auto withoutCap = h.snapshot();
            Probe::setFaderCapImage (*h.editor, capImage);

            const auto expected = juce::Rectangle<float> (1333.0f, capCentres[mode] - 57.0f, 154.0f, 114.0f) * scale;
            const auto drawn = differingArea (withCap, withoutCap);
            EXPECT_FALSE (drawn.isEmpty());
            // Allows one pixel of slack around the expected box.
            EXPECT_TRUE (expected.expanded (1.0f).contains (drawn.toFloat())) << size.x << " x " << size.y << ", mode " << mode << ": " << drawn.toString();

            // Most of the cap's box is covered by the cap itself.
            EXPECT_GT (drawn.getHeight(), expected.getHeight() * 0.5f) << mode;
        }
    }
}

// With the faceplate gone, the background is black, yet lamp 0 (selected by default) still glows,
// the trigger draws as before, the cap still draws something, and the display's text still lights
// pixels.
TEST (EditorPainting, MissingFaceplateLeavesTheOtherLayersOverBlack)
{
    EditorHarness h;
    const auto complete = h.snapshot();
    Probe::setFaceplateImage (*h.editor, {});
    const auto bare = h.snapshot();

    EXPECT_EQ (bare.getPixelAt (5, 5), juce::Colours::black);
    EXPECT_GT (pixelAt (bare, lampRect (0, 1000.0f, 351.0f).getCentre()).getRed(), 150);
    EXPECT_EQ (pixelAt (bare, Probe::triggerRect (*h.editor).getCentre()), pixelAt (complete, Probe::triggerRect (*h.editor).getCentre()));

    Probe::setFaderCapImage (*h.editor, {});
    const auto noCap = h.snapshot();
    EXPECT_FALSE (differingArea (bare, noCap).isEmpty());

    EXPECT_TRUE (hasNonBlackPixel (noCap, Probe::displayRect (*h.editor).toNearestInt()));
}

// The editor opens at 1000 by 351.
TEST (EditorPainting, OpeningWindowSnapshot)
{
    EditorHarness h;
    const auto image = h.snapshot();
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 351);

    // Writes the README's picture of the window when asked to.
    const auto path = juce::SystemStats::getEnvironmentVariable ("VANTRO_WRITE_SCREENSHOT", {});

    if (path.isNotEmpty())
    {
        const juce::File file (path);
        // Deleted first because juce::FileOutputStream appends to an existing file rather than
        // replacing it.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
}
