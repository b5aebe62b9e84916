/*
 * Tests the editor's layout and lifetime through EditorHarness, reading private state through
 * VantroEditorProbe. The tests cover the opening size and resize limits, the integer hit areas and
 * float rectangles at several window sizes, the order of children, the repaint timer, and
 * reopening. Each test builds its own harness, which owns the editor in a unique_ptr beside a host
 * processor. Resetting that pointer closes the window while the processor and its parameters stay.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

using Probe = VantroEditorProbe;

TEST (EditorLayout, OpensAtItsOwnSizeWithinRatioLockedResizeLimits)
{
    EditorHarness h;
    auto& editor = *h.editor;

    // 1000 x 351 is slightly off the faceplate's ratio and must not be corrected on opening.
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 351);

    EXPECT_TRUE (editor.isResizable());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 760);
    EXPECT_EQ (constrainer->getMinimumHeight(), 267);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1450);
    EXPECT_EQ (constrainer->getMaximumHeight(), 510);
    // The ratio 1616 / 568 is about 2.845, while 1000 / 351 is about 2.849, so the opening size
    // breaks the constraint by a little.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 1616.0 / 568.0);

    // The ratio governs resizes from then on.
    editor.setBoundsConstrained ({ 0, 0, 1200, 351 });
    // 1200 x 351 would be about 3.42, so the constrainer must change a side to bring the ratio
    // back near 2.845.
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 1616.0 / 568.0, 0.01);
}

TEST (EditorLayout, HitAreasRoundEachCoordinateHalvesToEven)
{
    using Bounds = juce::Rectangle<int>;

    struct Case
    {
        int width, height;
        Bounds cd, record, tape, timeMode, trigger, display, box;
    };

    // An empty rectangle marks a value the case does not check.
    const Case cases[] = {
        { 1000, 351, { 38, 95, 222, 70 }, { 38, 171, 222, 69 }, { 38, 246, 222, 68 }, { 819, 72, 109, 127 }, { 364, 125, 277, 152 }, { 733, 197, 220, 56 }, { 739, 203, 208, 44 } },
        { 808, 284, { 30, 77, 180, 57 }, { 30, 138, 180, 56 }, { 30, 199, 180, 55 }, { 662, 58, 88, 102 }, { 294, 101, 224, 123 }, { 592, 159, 178, 46 }, {} },
        { 760, 267, { 29, 72, 169, 54 }, {}, {}, {}, {}, {}, { 563, 155, 155, 31 } },
        { 1450, 510, { 55, 138, 322, 102 }, {}, {}, {}, {}, {}, {} },
    };

    EditorHarness h;

    // Worked case at 808 x 284: the scale is 0.5, so cd's float rectangle is 30.5, 77, 179.5, 57
    // and its hit area is 30, 77, 180, 57, because 30.5 goes down and 179.5 goes up to the even
    // neighbour.
    for (const auto& c : cases)
    {
        h.editor->setSize (c.width, c.height);
        const auto hitAreas = Probe::hitAreas (*h.editor);
        const Bounds expected[] = { c.cd, c.record, c.tape, c.timeMode, c.trigger, c.display };

        // The expected bounds are in the order cd, record, tape, time mode, trigger, display, and
        // index 5 is the display.
        for (size_t i = 0; i < hitAreas.size(); ++i)
        {
            EXPECT_TRUE (hitAreas[i]->isVisible());
            EXPECT_EQ (hitAreas[i]->getParentComponent(), h.editor.get());

            if (! expected[i].isEmpty())
            {
                EXPECT_EQ (hitAreas[i]->getBounds(), expected[i]) << c.width << " x " << c.height << ", hit area " << i;
            }
        }

        if (! c.box.isEmpty())
        {
            EXPECT_EQ (h.box().getBounds(), c.box) << c.width << " x " << c.height;
        }
    }
}

// The x scale is width / 1616 and the y scale is height / 568. At 808 x 284 both are 0.5. At 1616
// x 284 the trigger's x and width double relative to 808 x 284, while y and height stay.
TEST (EditorLayout, RectanglesKeepTheUnroundedScale)
{
    EditorHarness h;
    h.editor->setSize (808, 284);

    EXPECT_EQ (Probe::cdRect (*h.editor), juce::Rectangle<float> (30.5f, 77.0f, 179.5f, 57.0f));
    EXPECT_EQ (Probe::displayRect (*h.editor), juce::Rectangle<float> (592.0f, 159.0f, 177.5f, 45.5f));

    // A window off the faceplate's ratio stretches each axis by itself.
    h.editor->setSize (1616, 284);
    EXPECT_EQ (Probe::triggerRect (*h.editor), juce::Rectangle<float> (589.0f, 101.0f, 448.0f, 123.0f));
}

TEST (EditorLayout, ChildrenStackHitAreasThenTheBoxInFront)
{
    EditorHarness h;
    auto& editor = *h.editor;
    const auto hitAreas = Probe::hitAreas (editor);

    // A later child is in front, so each hit area must sit in front of the one before it.
    for (size_t i = 1; i < hitAreas.size(); ++i)
        EXPECT_GT (editor.getIndexOfChildComponent (hitAreas[i]), editor.getIndexOfChildComponent (hitAreas[i - 1]));

    EXPECT_GT (editor.getIndexOfChildComponent (&h.box()), editor.getIndexOfChildComponent (hitAreas.back()));
    EXPECT_FALSE (h.box().isVisible());

    // Where the switch reaches into the display, the display's hit area is the one in front.
    const auto overlap = Probe::timeModeRect (editor).getIntersection (Probe::displayRect (editor)).getCentre();
    // getComponentAt returns the frontmost child under the point, and that must be the display's
    // hit area at index 5.
    EXPECT_EQ (editor.getComponentAt (overlap.toInt()), hitAreas[5]);

    for (auto* hitArea : hitAreas)
    {
        EXPECT_FALSE (hitArea->getWantsKeyboardFocus());
        EXPECT_FALSE (hitArea->isOpaque());
    }
}

TEST (EditorLayout, RepaintTimerStopsWithTheEditor)
{
    EditorHarness h;
    EXPECT_TRUE (Probe::timer (*h.editor).isTimerRunning());
    EXPECT_EQ (Probe::timer (*h.editor).getTimerInterval(), 33);

    // A tick delivered after deletion would land on freed memory.
    h.editor.reset();
    // 80 ms is more than two 33 ms intervals, so a stray tick would already be queued. The test
    // passes by not crashing under the sanitizer.
    juce::Thread::sleep (80);
    deliverPostedMessages();
    SUCCEED();
}

TEST (EditorLayout, ReopenedEditorStartsIdleWhileTheProcessorKeepsItsValues)
{
    EditorHarness h;
    h.press (Probe::triggerRect (*h.editor).getCentre());
    ASSERT_TRUE (Probe::triggerHeld (*h.editor));

    // Closing the window does not release the trigger: "skip" stays on, its gesture open.
    h.editor.reset();
    EXPECT_EQ (h.host.raw (ParameterIDs::skip), 1.0f);
    EXPECT_EQ (h.hostLog.events.back(), "skip 1");

    // The new editor is built on the same processor, which still holds "skip" at 1, yet it opens
    // at 1000 wide with nothing held.
    h.editor = std::make_unique<VantroAudioProcessorEditor> (h.host.processor);
    EXPECT_FALSE (Probe::triggerHeld (*h.editor));
    EXPECT_FALSE (Probe::timeDragActive (*h.editor));
    EXPECT_FALSE (h.box().isVisible());
    EXPECT_EQ (h.editor->getWidth(), 1000);
}
