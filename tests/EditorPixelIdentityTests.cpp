// The editor prepares its stretched pictures once per window size and copies them in paint. These
// tests hold its paint to a plain painter that stretches every picture in every call, byte for byte.

#include "EditorHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

using Probe = VantroEditorProbe;

namespace
{
    struct Pictures
    {
        juce::Image faceplate, triggerIdle, triggerPressed, faderCap;
    };

    /** What the window shows, and the text the display must read for it. */
    struct Controls
    {
        int media;
        float skip;
        int timeMode;
        float timeMs;
        int lastRandomMs;
        const char* text; // UTF-8
    };

    // Every lamp, both trigger pictures under every cap position, and Sync, Free and Random text.
    const Controls controlCases[] = {
        { 0, 0.0f, 0, 125.0f, 0, "1/16" },
        { 1, 1.0f, 1, 1500.0f, 0, "1500 ms" },
        { 2, 0.0f, 2, 125.0f, 0, "RND 10\xe2\x80\x93"
                                 "125 ms" },
        { 0, 1.0f, 2, 125.0f, 57, "RND 57 ms" },
        { 2, 1.0f, 0, 2000.0f, 0, "1/4" },
        { 1, 0.0f, 1, 10.0f, 0, "10 ms" },
    };

    /** The window as it has always been painted: every picture stretched in every call. */
    void paintReference (juce::Graphics& g, int windowWidth, int windowHeight, const Pictures& pictures, const Controls& controls)
    {
        const auto width = (float) windowWidth;
        const auto height = (float) windowHeight;
        const auto sx = width / 1616.0f;
        const auto sy = height / 568.0f;

        g.fillAll (juce::Colours::black);
        g.drawImage (pictures.faceplate, { 0.0f, 0.0f, width, height });

        for (int lamp = 0; lamp < 3; ++lamp)
        {
            const juce::Rectangle<float> l { 93.5f * sx, (201.5f + 121.0f * (float) lamp) * sy, 22.0f * sx, 22.0f * sy };
            const auto lit = lamp == controls.media;

            g.setColour (juce::Colour (0x70000000));
            g.fillEllipse (l.expanded (3.0f));

            if (lit)
            {
                g.setColour (juce::Colour (0x60FF9616));
                g.fillEllipse (l.expanded (8.0f));
            }

            g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xFFFFBD35 : 0xFF2B2018),
                                                     l.getTopLeft(),
                                                     juce::Colour (lit ? 0xFFA52C08 : 0xFF090806),
                                                     l.getBottomRight(),
                                                     true));
            g.fillEllipse (l);
            g.setColour (juce::Colour (lit ? 0xFFFFD98A : 0xFF7A6955));
            g.drawEllipse (l.reduced (2.0f), 1.2f);
        }

        const juce::Rectangle<float> trigger { 589.0f * sx, 202.0f * sy, 448.0f * sx, 246.0f * sy };
        g.drawImage (controls.skip >= 0.5f ? pictures.triggerPressed : pictures.triggerIdle, trigger);

        const float capCentres[] = { 169.0f, 224.0f, 280.0f };
        g.saveState();
        g.addTransform (juce::AffineTransform::scale (sx));
        g.drawImage (pictures.faderCap, { 1333.0f, capCentres[controls.timeMode] - 57.0f, 154.0f, 114.0f });
        g.restoreState();

        const juce::Rectangle<float> display { 1184.0f * sx, 318.0f * sy, 355.0f * sx, 91.0f * sy };
        g.setColour (juce::Colour (0xFFFFA51B));
        g.setFont (juce::Font (juce::FontOptions (height / 568.0f * 32.0f, juce::Font::plain)));
        g.drawText (juce::String::fromUTF8 (controls.text), display.toNearestInt().toFloat(), juce::Justification::centred, true);
    }

    Pictures picturesOf (VantroAudioProcessorEditor& editor)
    {
        return { Probe::faceplateImage (editor), Probe::triggerIdleImage (editor), Probe::triggerPressedImage (editor), Probe::faderCapImage (editor) };
    }

    /** A window-sized image (times the display scale) painted through a context with that scale. */
    juce::Image painted (int width, int height, float displayScale, juce::Image::PixelFormat format, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (format, juce::roundToInt ((float) width * displayScale), juce::roundToInt ((float) height * displayScale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        paint (g);
        return image;
    }

    /** An image of the given size, painted through a context with the given transform and clipped
        to the window, as a parent component paints its child. */
    juce::Image paintedThrough (juce::Rectangle<int> imageSize, const juce::AffineTransform& transform, juce::Rectangle<int> window, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, imageSize.getWidth(), imageSize.getHeight(), true);
        juce::Graphics g (image);
        g.addTransform (transform);
        g.reduceClipRegion (window);
        paint (g);
        return image;
    }

    ::testing::AssertionResult sameBytes (const juce::Image& actual, const juce::Image& expected)
    {
        if (actual.getBounds() != expected.getBounds() || actual.getFormat() != expected.getFormat())
            return ::testing::AssertionFailure() << "images of different sizes or formats";

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
        const auto rowBytes = (size_t) (a.width * a.pixelStride);
        juce::Rectangle<int> differing;
        int count = 0;

        for (int y = 0; y < a.height; ++y)
        {
            if (std::memcmp (a.getLinePointer (y), e.getLinePointer (y), rowBytes) == 0)
                continue;

            for (int x = 0; x < a.width; ++x)
            {
                if (std::memcmp (a.getPixelPointer (x, y), e.getPixelPointer (x, y), (size_t) a.pixelStride) != 0)
                {
                    ++count;
                    differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : differing.getUnion ({ x, y, 1, 1 });
                }
            }
        }

        if (count == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << count << " pixels differ, within " << differing.toString();
    }

    struct Window
    {
        EditorHarness h;

        void show (const Controls& controls)
        {
            h.storeRaw (ParameterIDs::media, (float) controls.media);
            h.storeRaw (ParameterIDs::skip, controls.skip);
            h.storeRaw (ParameterIDs::timeMode, (float) controls.timeMode);
            h.storeRaw (ParameterIDs::time, controls.timeMs);
            h.host.processor.lastRandomMs = controls.lastRandomMs;
        }

        /** The editor's paint against the reference, for the controls shown and the pictures given. */
        ::testing::AssertionResult paintsAsReference (const Controls& controls,
                                                      const Pictures& pictures,
                                                      float displayScale = 1.0f,
                                                      juce::Image::PixelFormat format = juce::Image::ARGB)
        {
            show (controls);
            const auto width = h.editor->getWidth();
            const auto height = h.editor->getHeight();
            auto& editor = *h.editor;

            return sameBytes (painted (width, height, displayScale, format, [&editor] (juce::Graphics& g) { editor.paint (g); }),
                              painted (width, height, displayScale, format, [&] (juce::Graphics& g) { paintReference (g, width, height, pictures, controls); }));
        }

        /** The same through any transform, into an image of the given size. */
        ::testing::AssertionResult paintsAsReferenceThrough (const juce::AffineTransform& transform, juce::Rectangle<int> imageSize, const Controls& controls, const Pictures& pictures)
        {
            show (controls);
            const auto width = h.editor->getWidth();
            const auto height = h.editor->getHeight();
            auto& editor = *h.editor;

            const auto window = editor.getLocalBounds();

            return sameBytes (paintedThrough (imageSize, transform, window, [&editor] (juce::Graphics& g) { editor.paint (g); }),
                              paintedThrough (imageSize, transform, window, [&] (juce::Graphics& g) { paintReference (g, width, height, pictures, controls); }));
        }
    };
} // namespace

TEST (EditorPixelIdentity, MatchesTheStretchingPainterAtEverySizeAndState)
{
    Window window;
    auto& editor = *window.h.editor;
    const auto pictures = picturesOf (editor);
    ASSERT_TRUE (pictures.faceplate.isValid() && pictures.triggerIdle.isValid() && pictures.triggerPressed.isValid() && pictures.faderCap.isValid());

    // A host asks for a size off the faceplate's ratio; the constrainer answers with this one.
    const juce::Rectangle<int> hostRequest { 0, 0, 1300, 400 };
    auto constrained = hostRequest;
    editor.getConstrainer()->checkBounds (constrained, editor.getBounds(), { 0, 0, 1920, 1080 }, false, false, true, true);
    ASSERT_NE (constrained, hostRequest);

    // One editor through every size, ending back at the opening size and at an odd one seen before.
    const juce::Point<int> sizes[] = {
        { 1000, 351 }, // opening
        { 760, 267 }, // minimum
        { 1450, 510 }, // maximum
        { 1001, 353 },
        { 1237, 435 },
        { 813, 286 },
        { 999, 420 }, // off the faceplate's ratio
        { constrained.getWidth(), constrained.getHeight() },
        { 1000, 351 },
        { 1237, 435 },
    };

    for (auto size : sizes)
    {
        editor.setSize (size.x, size.y);

        for (const auto& controls : controlCases)
            EXPECT_TRUE (window.paintsAsReference (controls, pictures)) << size.x << " x " << size.y << ", " << controls.text;
    }
}

TEST (EditorPixelIdentity, MatchesTheStretchingPainterWithAnyPictureMissing)
{
    using Setter = void (*) (VantroAudioProcessorEditor&, juce::Image);
    const std::pair<Setter, juce::Image Pictures::*> pictureCases[] = {
        { Probe::setFaceplateImage, &Pictures::faceplate },
        { Probe::setTriggerIdleImage, &Pictures::triggerIdle },
        { Probe::setTriggerPressedImage, &Pictures::triggerPressed },
        { Probe::setFaderCapImage, &Pictures::faderCap },
    };

    for (const auto& [setPicture, member] : pictureCases)
    {
        Window window;
        auto pictures = picturesOf (*window.h.editor);
        setPicture (*window.h.editor, {});
        pictures.*member = {};

        for (const auto& controls : controlCases)
            EXPECT_TRUE (window.paintsAsReference (controls, pictures)) << controls.text;
    }
}

TEST (EditorPixelIdentity, MatchesTheStretchingPainterOnAnOpaqueDisplay)
{
    Window window;
    const auto pictures = picturesOf (*window.h.editor);

    for (const auto& controls : { controlCases[0], controlCases[1] })
        EXPECT_TRUE (window.paintsAsReference (controls, pictures, 1.0f, juce::Image::RGB)) << controls.text;
}

TEST (EditorPixelIdentity, CopiesPicturesPreparedAtTheDisplaysScale)
{
    Window window;
    auto& editor = *window.h.editor;
    const auto pictures = picturesOf (editor);

    // Sizes of a whole number of display pixels at every scale, and sizes that end between display
    // pixels at 1.25 and 1.5 (1000 x 351 is 438.75 rows at 1.25, 1450 x 510 is 1812.5 columns),
    // which a copy could not match and which are stretched instead.
    const juce::Point<int> sizes[] = { { 1000, 352 }, { 1448, 508 }, { 812, 284 }, { 1000, 351 }, { 1450, 510 }, { 813, 286 } };
    const float scales[] = { 1.25f, 1.5f, 2.0f, 3.0f };

    for (auto size : sizes)
    {
        editor.setSize (size.x, size.y);

        for (auto scale : scales)
        {
            for (const auto& controls : controlCases)
                EXPECT_TRUE (window.paintsAsReference (controls, pictures, scale)) << size.x << " x " << size.y << " at " << scale << ", " << controls.text;

            // Copied where the window is whole display pixels: the pictures are held at that scale.
            const auto wholePixels = juce::approximatelyEqual ((float) size.x * scale, std::floor ((float) size.x * scale))
                                     && juce::approximatelyEqual ((float) size.y * scale, std::floor ((float) size.y * scale));
            EXPECT_EQ (Probe::preparedScale (editor), wholePixels ? scale : 0.0f) << size.x << " x " << size.y << " at " << scale;
        }
    }

    // Back at scale 1, the pictures are prepared for it again.
    EXPECT_TRUE (window.paintsAsReference (controlCases[1], pictures));
    EXPECT_EQ (Probe::preparedScale (editor), 1.0f);
}

TEST (EditorPixelIdentity, MatchesTheStretchingPainterThroughAnyTransform)
{
    Window window;
    const auto pictures = picturesOf (*window.h.editor);
    const auto windowArea = window.h.editor->getLocalBounds();

    // A copy lands where the stretched pictures do only when the window's origin falls on a display
    // pixel and its pixels stay upright squares; anywhere else the pictures are stretched.
    const struct
    {
        const char* name;
        juce::AffineTransform transform;
    } cases[] = {
        { "scaled 1.25x, origin between display pixels", juce::AffineTransform::translation (1.0f, 1.0f).scaled (1.25f) },
        { "scaled 2x, origin half a pixel in", juce::AffineTransform::scale (2.0f).translated (0.5f, 0.0f) },
        { "rotated a quarter turn", juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (351.0f, 0.0f) },
        { "rotated a little", juce::AffineTransform::rotation (0.01f).translated (4.0f, 0.0f) },
        { "sheared", juce::AffineTransform::shear (0.1f, 0.0f) },
        { "wider than high", juce::AffineTransform::scale (2.0f, 1.5f) },
        { "mirrored", juce::AffineTransform::scale (-1.0f, 1.0f).translated (1000.0f, 0.0f) },
    };

    for (const auto& c : cases)
    {
        const auto imageSize = windowArea.toFloat().transformedBy (c.transform).getSmallestIntegerContainer().withZeroOrigin() + juce::Point<int> (8, 8);

        for (const auto& controls : { controlCases[0], controlCases[1] })
            EXPECT_TRUE (window.paintsAsReferenceThrough (c.transform, imageSize, controls, pictures)) << c.name << ", " << controls.text;
    }
}

TEST (EditorPixelIdentity, WindowsBeyondTheLimitsPaintWithoutPreparedPictures)
{
    Window window;
    auto& editor = *window.h.editor;
    const auto pictures = picturesOf (editor);

    // A host may set any size; the test looks through a small image at the trigger's corner.
    const juce::Point<int> sizes[] = { { 100000, 100000 }, { 20000, 7000 }, { 1451, 510 } };

    for (auto size : sizes)
    {
        editor.setSize (size.x, size.y);
        EXPECT_EQ (Probe::preparedPictureBytes (editor), 0u) << size.x << " x " << size.y;

        const auto corner = Probe::triggerRect (editor).getTopLeft().toInt() - juce::Point<int> (40, 30);
        const auto view = juce::AffineTransform::translation (-corner.toFloat());

        for (const auto& controls : { controlCases[0], controlCases[1] })
            EXPECT_TRUE (window.paintsAsReferenceThrough (view, { 160, 120 }, controls, pictures)) << size.x << " x " << size.y << ", " << controls.text;

        EXPECT_EQ (Probe::preparedPictureBytes (editor), 0u) << size.x << " x " << size.y;
    }

    // A scale past the largest prepared one paints stretched too, without preparing.
    editor.setSize (1450, 510);
    const auto view = juce::AffineTransform::scale (8.0f).translated (-4000.0f, -2000.0f);
    EXPECT_TRUE (window.paintsAsReferenceThrough (view, { 200, 150 }, controlCases[1], pictures));
    EXPECT_EQ (Probe::preparedPictureBytes (editor), 0u);

    // Back within the limits, the pictures are prepared again.
    EXPECT_TRUE (window.paintsAsReference (controlCases[0], pictures));
    EXPECT_GT (Probe::preparedPictureBytes (editor), 0u);
}
