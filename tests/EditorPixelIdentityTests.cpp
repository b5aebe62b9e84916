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

TEST (EditorPixelIdentity, MatchesTheStretchingPainterOnOpaqueAndScaledDisplays)
{
    Window window;
    const auto pictures = picturesOf (*window.h.editor);

    for (const auto& controls : { controlCases[0], controlCases[1] })
    {
        EXPECT_TRUE (window.paintsAsReference (controls, pictures, 1.0f, juce::Image::RGB)) << "opaque, " << controls.text;
        EXPECT_TRUE (window.paintsAsReference (controls, pictures, 2.0f)) << "scaled 2x, " << controls.text;
        EXPECT_TRUE (window.paintsAsReference (controls, pictures, 1.25f)) << "scaled 1.25x, " << controls.text;
    }
}
