/*
 * Drives the editor with synthetic presses, releases, drags and double-clicks through
 * EditorHarness, then checks the host log of gesture and value events, whether the box is visible,
 * and the trigger and time-drag state. Most table cases build a fresh harness so that one case's
 * gesture cannot leak into the next. The drag-origin test shares one harness and clears the log
 * between steps. Positions come from Probe's control rectangles, so the cases follow the layout at
 * any window size. The last test attaches a listener that deletes the editor from inside a host
 * callback, then checks that the log still holds every event the user's action caused.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

using Probe = VantroEditorProbe;
using Events = std::vector<std::string>;

namespace
{
    using Rects = std::array<juce::Rectangle<float>, 6>;
    // Indexes the array Probe::rects returns, so the order of these names must match the order of
    // its rectangles.
    enum Control
    {
        cd,
        record,
        tape,
        timeMode,
        trigger,
        display
    };

    std::string value (float v) { return juce::String (v).toStdString(); }

    // A click on a choice control is one whole gesture: begin, one normalised value, end. For
    // example, Record is the middle of three media choices, so it sends 0.5.
    Events choiceGesture (const std::string& id, float normalised) { return { "begin " + id, id + " " + value (normalised), "end " + id }; }

    // The trigger raises skip to 1 on the press and drops it to 0 on the release, both inside one
    // gesture.
    const Events triggerGesture { "begin skip", "skip " + value (1.0f), "skip " + value (0.0f), "end skip" };
    // A press and release on the display with no drag between them opens and closes a time gesture
    // but sends no value.
    const Events dragWithoutMovement { "begin time", "end time" };

    /** The first y at which the switch reads the given fraction of its height or more. */
    float switchY (juce::Rectangle<float> sw, float fraction)
    {
        // Multiplying fraction by the height, adding it to y and dividing back can round to either
        // side of fraction. So the loops walk float by float: first down until the reading falls
        // below fraction, then up to the first float that reaches it. The result reads at least
        // fraction, while the next smaller float reads less, which the switch's boundary cases
        // rely on.
        auto y = sw.getY() + fraction * sw.getHeight();

        while ((y - sw.getY()) / sw.getHeight() >= fraction)
            y = std::nextafter (y, -1.0f);

        while ((y - sw.getY()) / sw.getHeight() < fraction)
            y = std::nextafter (y, 1.0e6f);

        return y;
    }

    // Modifier sets for the simulated presses; each key combination below also carries the left
    // button.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);
    const auto ctrl = left.withFlags (juce::ModifierKeys::ctrlModifier);
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);
    const auto ctrlAltCommand = left.withFlags (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);

    enum class HostCallback
    {
        gestureBegin,
        valueChange,
        gestureEnd
    };

    // Classifies a host log line by its prefix; any line that starts with neither "begin " nor
    // "end " counts as a value change.
    HostCallback callbackOf (const std::string& event)
    {
        if (event.rfind ("begin ", 0) == 0)
            return HostCallback::gestureBegin;

        return event.rfind ("end ", 0) == 0 ? HostCallback::gestureEnd : HostCallback::valueChange;
    }

    /** A host that deletes the editor from inside one kind of callback, as hosts do that answer a
        gesture or a value change by showing another window. It hears the parameters either through
        their own listeners or through the processor's, the two ways a host's wrapper hears them. */
    struct EditorDeletingHost : private juce::AudioProcessorParameter::Listener,
                                private juce::AudioProcessorListener
    {
        // Registers on one route only, so each parameter change reaches this host once rather than
        // through both listener kinds.
        EditorDeletingHost (EditorHarness& harness, bool hearsTheProcessor, HostCallback deletesOn)
            : h (harness)
            , deletingCallback (deletesOn)
        {
            if (hearsTheProcessor)
                h.host.processor.addListener (this);
            else
                for (auto* parameter : h.host.processor.getParameters())
                    parameter->addListener (this);
        }

        // Removes itself from the processor and from every parameter, whichever route it joined,
        // so it need not remember the route. It must be destroyed while the harness's processor
        // still exists.
        ~EditorDeletingHost() override
        {
            h.host.processor.removeListener (this);

            for (auto* parameter : h.host.processor.getParameters())
                parameter->removeListener (this);
        }

    private:
        // Deletes the editor through the harness's owning pointer only when the callback kind
        // matches the one chosen at construction.
        void heard (HostCallback callback)
        {
            if (callback == deletingCallback)
                h.editor.reset();
        }

        void parameterValueChanged (int, float) override { heard (HostCallback::valueChange); }
        void parameterGestureChanged (int, bool starting) override { heard (starting ? HostCallback::gestureBegin : HostCallback::gestureEnd); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { heard (HostCallback::valueChange); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { heard (HostCallback::gestureBegin); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { heard (HostCallback::gestureEnd); }
        // Structural processor changes are not one of the three kinds this host deletes on, so
        // they are ignored.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        EditorHarness& h;
        // The one kind of callback that deletes the editor.
        HostCallback deletingCallback;
    };
} // namespace

// Each case presses and releases at one point with one button and modifier set, then checks the
// whole host log, whether the box opened, and that no trigger hold or time drag is left behind.
// Top-left corners hit while right and bottom edges miss, so each control's area includes its top
// and left edges and excludes its right and bottom ones.
TEST (EditorMouse, PressAndReleaseSendTheControlsGestures)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const Rects&)> position;
        juce::ModifierKeys modifiers;
        Events expected;
        // Whether the press should open the box instead of logging a gesture; most cases leave it
        // false.
        bool opensBox = false;
    };

    // Each helper takes a Control and returns a position function, so positions are read inside
    // the loop from that case's fresh harness.
    const auto centre = [] (Control c) { return [c] (const Rects& r) { return r[c].getCentre(); }; };
    const auto topLeft = [] (Control c) { return [c] (const Rects& r) { return r[c].getTopLeft(); }; };
    const auto rightEdge = [] (Control c) { return [c] (const Rects& r) { return juce::Point<float> (r[c].getRight(), r[c].getCentreY()); }; };
    const auto bottomEdge = [] (Control c) { return [c] (const Rects& r) { return juce::Point<float> (r[c].getCentreX(), r[c].getBottom()); }; };
    // A point on the switch at the first y reading fraction, or at the next smaller float when
    // justBelow. This pins the mode boundaries: 0.34 separates the first mode from the second, and
    // 0.67 the second from the third.
    const auto switchAt = [] (float fraction, bool justBelow) {
        return [fraction, justBelow] (const Rects& r) {
            const auto y = switchY (r[timeMode], fraction);
            return juce::Point<float> (r[timeMode].getCentreX(), justBelow ? std::nextafter (y, -1.0f) : y);
        };
    };

    // Ctrl is the pop-up menu key on macOS only; elsewhere Ctrl and a left click drag the time.
    const auto ctrlOnDisplay = ctrl.isPopupMenu() ? Events {} : dragWithoutMovement;

    // Ctrl+Alt+Command cases expect nothing at all. Alt, Ctrl on the trigger and the middle button
    // act like a left click. The right button acts as a click on every control except the display,
    // where it opens the box instead of starting a drag.
    const Case cases[] = {
        { "CD, already selected", centre (cd), left, choiceGesture (ParameterIDs::media, 0.0f) },
        { "Record", centre (record), left, choiceGesture (ParameterIDs::media, 0.5f) },
        { "Tape", centre (tape), left, choiceGesture (ParameterIDs::media, 1.0f) },
        { "CD top-left corner", topLeft (cd), left, choiceGesture (ParameterIDs::media, 0.0f) },
        { "CD right edge", rightEdge (cd), left, {} },
        { "CD bottom edge, gap to Record", bottomEdge (cd), left, {} },
        { "Record top-left corner", topLeft (record), left, choiceGesture (ParameterIDs::media, 0.5f) },
        { "gap between Record and Tape", [] (const Rects& r) { return juce::Point<float> (r[record].getCentreX(), (r[record].getBottom() + r[tape].getY()) / 2.0f); }, left, {} },
        { "Tape bottom edge", bottomEdge (tape), left, {} },
        { "switch top-left corner", topLeft (timeMode), left, choiceGesture (ParameterIDs::timeMode, 0.0f) },
        { "switch right edge", rightEdge (timeMode), left, {} },
        { "switch just below 0.34", switchAt (0.34f, true), left, choiceGesture (ParameterIDs::timeMode, 0.0f) },
        { "switch at 0.34", switchAt (0.34f, false), left, choiceGesture (ParameterIDs::timeMode, 0.5f) },
        { "switch just below 0.67", switchAt (0.67f, true), left, choiceGesture (ParameterIDs::timeMode, 0.5f) },
        { "switch at 0.67", switchAt (0.67f, false), left, choiceGesture (ParameterIDs::timeMode, 1.0f) },
        { "switch over the display's top", [] (const Rects& r) { return juce::Point<float> (r[timeMode].getCentreX(), (r[display].getY() + r[timeMode].getBottom()) / 2.0f); }, left, choiceGesture (ParameterIDs::timeMode, 1.0f) },
        { "trigger", centre (trigger), left, triggerGesture },
        { "trigger top-left corner", topLeft (trigger), left, triggerGesture },
        { "trigger right edge", rightEdge (trigger), left, {} },
        { "trigger bottom edge", bottomEdge (trigger), left, {} },
        { "display", centre (display), left, dragWithoutMovement },
        { "display top-left corner", topLeft (display), left, dragWithoutMovement },
        { "display right edge", rightEdge (display), left, {} },
        { "display bottom edge", bottomEdge (display), left, {} },
        { "outside every control", [] (const Rects&) { return juce::Point<float> (5.0f, 5.0f); }, left, {} },
        { "Ctrl+Alt+Command on Record", centre (record), ctrlAltCommand, {} },
        { "Ctrl+Alt+Command on the switch", centre (timeMode), ctrlAltCommand, {} },
        { "Ctrl+Alt+Command on the trigger", centre (trigger), ctrlAltCommand, {} },
        { "Ctrl+Alt+Command on the display", centre (display), ctrlAltCommand, {} },
        { "Ctrl on the trigger", centre (trigger), ctrl, triggerGesture },
        { "Ctrl on the display", centre (display), ctrl, ctrlOnDisplay, ctrl.isPopupMenu() },
        { "Alt on Tape", centre (tape), alt, choiceGesture (ParameterIDs::media, 1.0f) },
        { "right button on Record", centre (record), right, choiceGesture (ParameterIDs::media, 0.5f) },
        { "right button on the switch", switchAt (0.67f, false), right, choiceGesture (ParameterIDs::timeMode, 1.0f) },
        { "right button on the trigger", centre (trigger), right, triggerGesture },
        { "right button on the display", centre (display), right, {}, true },
        { "middle button on Tape", centre (tape), middle, choiceGesture (ParameterIDs::media, 1.0f) },
        { "middle button on the display", centre (display), middle, dragWithoutMovement },
    };

    for (const auto& c : cases)
    {
        // A fresh harness per case, so a gesture one case leaves open cannot appear in the next
        // case's log.
        EditorHarness h;
        const auto position = c.position (Probe::rects (*h.editor));

        h.press (position, c.modifiers);
        h.release (position);

        EXPECT_EQ (h.hostLog.events, c.expected) << c.name;
        EXPECT_EQ (h.box().isVisible(), c.opensBox) << c.name;
        EXPECT_FALSE (Probe::triggerHeld (*h.editor)) << c.name;
        EXPECT_FALSE (Probe::timeDragActive (*h.editor)) << c.name;
    }
}

// skip must read 1 as soon as the press lands and 0 after the release, wherever the release
// happens: on the trigger, elsewhere in the window or outside it.
TEST (EditorMouse, TriggerHoldsSkipUntilTheReleaseWhereverItHappens)
{
    struct Case
    {
        const char* name;
        juce::Point<float> release;
        bool skipOnBeforePress;
    };

    const Case cases[] = {
        { "on the trigger", { 500.0f, 200.0f }, false },
        { "on the CD row", { 100.0f, 130.0f }, false },
        { "outside the window", { -40.0f, 900.0f }, false },
        { "outside, host had skip on", { 1200.0f, -30.0f }, true },
    };

    for (const auto& c : cases)
    {
        EditorHarness h;

        // With skip already on, the press must still log its own skip 1, because every case
        // expects the full trigger gesture.
        if (c.skipOnBeforePress)
            h.host.setRaw (ParameterIDs::skip, 1.0f);

        // Clears the events logged by construction and setRaw, so only the press and release are
        // compared.
        h.hostLog.events.clear();
        h.press (Probe::triggerRect (*h.editor).getCentre());
        EXPECT_EQ (h.host.raw (ParameterIDs::skip), 1.0f) << c.name;
        EXPECT_TRUE (Probe::triggerHeld (*h.editor)) << c.name;

        // Calls mouseUp on the editor directly with the case's position, including positions
        // outside the editor's bounds.
        h.editor->mouseUp (h.mouseEventFrom (*h.editor, c.release, {}));
        EXPECT_EQ (h.host.raw (ParameterIDs::skip), 0.0f) << c.name;
        EXPECT_EQ (h.hostLog.events, triggerGesture) << c.name;
    }
}

// Horizontal movement must map linearly to normalised time, with one span covering 0 to 1, clamped
// at both ends; vertical movement must be ignored.
TEST (EditorMouse, DragMovesTimeAcrossItsWholeRangeInOneSpan)
{
    struct Case
    {
        int width, height;
        float span;
    };

    // The span is 80 % of the display's width, but never below 120 px.
    const Case cases[] = { { 1000, 351, 0.8f * 355.0f * 1000.0f / 1616.0f }, { 1450, 510, 0.8f * 355.0f * 1450.0f / 1616.0f }, { 600, 211, 120.0f } };

    // Worked spans: at 1000 px wide the display is 355 * 1000 / 1616 ≈ 219.7 px, so the span is
    // 175.7 px. At 1450 px the span is 254.8 px. At 600 px, 80 % would be 105.5 px, which is below
    // the floor, so the span is 120 px.
    for (const auto& c : cases)
    {
        EditorHarness h;
        h.editor->setSize (c.width, c.height);
        auto& time = *h.host.processor.apvts.getParameter (ParameterIDs::time);
        const auto start = Probe::displayRect (*h.editor).getCentre();
        const auto startValue = time.getValue();
        const auto dragTo = [&h] (juce::Point<float> p) { h.editor->mouseDrag (h.mouseEventFrom (*h.editor, p, juce::ModifierKeys::leftButtonModifier)); };

        h.press (start);
        ASSERT_TRUE (Probe::timeDragActive (*h.editor));

        // A reference into the log, so it reads the latest value sent after each drag.
        const auto& sent = h.hostLog.lastValueSent;

        dragTo (start.translated (0.25f * c.span, 0.0f));
        EXPECT_NEAR (sent, startValue + 0.25f, 1.0e-5f) << c.width;
        EXPECT_GT (h.host.raw (ParameterIDs::time), 125.0f);

        dragTo (start);
        EXPECT_EQ (sent, startValue) << c.width;

        dragTo (start.translated (0.0f, 150.0f)); // vertical movement is ignored
        EXPECT_EQ (sent, startValue) << c.width;

        // A full span from the start overshoots the top whenever the start value is above 0, so
        // the raw time clamps to 2000 ms.
        dragTo (start.translated (c.span, 0.0f)); // past the top end, over other controls
        EXPECT_EQ (h.host.raw (ParameterIDs::time), 2000.0f) << c.width;

        dragTo (start.translated (-5000.0f, 40.0f)); // past the bottom end, outside the window
        EXPECT_EQ (h.host.raw (ParameterIDs::time), 10.0f) << c.width;

        h.release (start);
        EXPECT_FALSE (Probe::timeDragActive (*h.editor));

        // One gesture around one value per drag event.
        const auto& events = h.hostLog.events;
        // Seven events: begin, one value for each of the five drags (including the vertical and
        // clamped ones), and end.
        ASSERT_EQ (events.size(), 7u) << c.width;
        EXPECT_EQ (events.front(), "begin time");
        EXPECT_EQ (events.back(), "end time");

        for (size_t i = 1; i + 1 < events.size(); ++i)
            EXPECT_EQ (events[i].rfind ("time ", 0), 0u) << events[i];
    }
}

// When the raw time is NaN or infinite, the drag starts from the normalised value the engine
// clamps it to: 0 for NaN and minus infinity, 1 for infinity. From there it moves like any other
// drag.
TEST (EditorMouse, DragFromATimeThatIsNotFiniteStartsWhereTheEngineLimitsIt)
{
    struct Case
    {
        const char* name;
        float rawTimeMs;
        float startValue; // normalised: 0 is the shortest time, 1 the longest
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();

    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "infinity", infinity, 1.0f },
        { "minus infinity", -infinity, 0.0f },
    };

    for (const auto& c : cases)
    {
        EditorHarness h;
        auto& time = *h.host.processor.apvts.getParameter (ParameterIDs::time);
        // The normalised value set here is finite; storeRaw then overwrites only the raw value the
        // editor reads.
        time.setValueNotifyingHost (time.convertTo0to1 (c.rawTimeMs)); // as a host sets it
        h.storeRaw (ParameterIDs::time, c.rawTimeMs); // infinities reach only the raw value
        // Drops the setup's events so the checks read only the drag's values.
        h.hostLog.events.clear();

        const auto start = Probe::displayRect (*h.editor).getCentre();
        const auto span = 0.8f * Probe::displayRect (*h.editor).getWidth();
        const auto dragBy = [&h, start] (float dx) { h.editor->mouseDrag (h.mouseEventFrom (*h.editor, start.translated (dx, 0.0f), left)); };

        h.press (start);
        dragBy (0.0f);
        // A drag with no movement already sends a value, so the first logged value shows where the
        // drag began.
        EXPECT_EQ (h.hostLog.lastValueSent, c.startValue) << c.name;
        dragBy (0.25f * span);
        // From 1, a quarter span to the right stays clamped at 1; from 0 it reaches 0.25.
        EXPECT_NEAR (h.hostLog.lastValueSent, juce::jmin (1.0f, c.startValue + 0.25f), 1.0e-5f) << c.name;
        dragBy (-0.25f * span);
        EXPECT_NEAR (h.hostLog.lastValueSent, juce::jmax (0.0f, c.startValue - 0.25f), 1.0e-5f) << c.name;
        h.release (start);

        // The drag writes a finite time back, replacing the NaN or infinity.
        EXPECT_TRUE (std::isfinite (h.host.raw (ParameterIDs::time))) << c.name;
    }
}

// One harness is reused: each case presses, clears the log, drags 80 px to the right and releases,
// so only the drag itself must log nothing.
TEST (EditorMouse, DragsThatDidNotStartOnTheDisplayChangeNothing)
{
    EditorHarness h;
    const auto display = Probe::displayRect (*h.editor).getCentre();

    struct Case
    {
        const char* name;
        juce::Point<float> press;
        juce::ModifierKeys modifiers;
    };

    // The third case presses the display with the right button, which opens the box instead of
    // starting a time drag.
    const Case cases[] = {
        { "from the trigger", Probe::triggerRect (*h.editor).getCentre(), left },
        { "from the CD row", Probe::cdRect (*h.editor).getCentre(), left },
        { "from a pop-up click on the display", display, right },
    };

    for (const auto& c : cases)
    {
        h.press (c.press, c.modifiers);
        h.hostLog.events.clear();
        h.editor->mouseDrag (h.mouseEventFrom (*h.editor, c.press.translated (80.0f, 0.0f), c.modifiers));
        EXPECT_TRUE (h.hostLog.events.empty()) << c.name;
        h.release (c.press);
    }
}

// A double-click event with click count 2 opens the box only over the display, even with
// Ctrl+Alt+Command, which makes single clicks do nothing. On its own it logs nothing.
TEST (EditorMouse, DoubleClickOnTheDisplayOpensTheBox)
{
    struct Case
    {
        const char* name;
        Control control;
        juce::ModifierKeys modifiers;
        bool opensBox;
    };

    const Case cases[] = {
        { "display", display, left, true },
        { "display, Ctrl+Alt+Command", display, ctrlAltCommand, true },
        { "trigger", trigger, left, false },
        { "switch", timeMode, left, false },
    };

    for (const auto& c : cases)
    {
        EditorHarness h;
        h.editor->mouseDoubleClick (h.mouseEvent (Probe::rects (*h.editor)[c.control].getCentre(), c.modifiers, 2));
        EXPECT_EQ (h.box().isVisible(), c.opensBox) << c.name;
        EXPECT_TRUE (h.hostLog.events.empty()) << c.name;
    }

    // A real double-click: both presses and releases arrive first, each a drag without movement.
    EditorHarness h;
    const auto position = Probe::displayRect (*h.editor).getCentre();
    // Each click logs its own empty time gesture; the double-click that follows adds nothing to
    // the log and opens the box.
    h.click (position);
    h.click (position);
    h.doubleClick (position);
    EXPECT_EQ (h.hostLog.events, (Events { "begin time", "end time", "begin time", "end time" }));
    EXPECT_TRUE (h.box().isVisible());
}

// The three media rows share index 0, the switch has 1, the display 2 and the trigger 3. The
// editor itself and the box are not controls and give -1.
TEST (EditorMouse, ControlParameterIndexFollowsTheHitArea)
{
    EditorHarness h;
    const auto hitAreas = Probe::hitAreas (*h.editor);

    // In hit-area order: cd, record, tape, timeMode, trigger, display.
    const int expected[] = { 0, 0, 0, 1, 3, 2 };

    for (size_t i = 0; i < hitAreas.size(); ++i)
        EXPECT_EQ (h.editor->getControlParameterIndex (*hitAreas[i]), expected[i]) << i;

    EXPECT_EQ (h.editor->getControlParameterIndex (*h.editor), -1);
    EXPECT_EQ (h.editor->getControlParameterIndex (h.box()), -1);
}

// A handler that reads the editor after the host deleted it shows only under AddressSanitizer
// (scripts/test-sanitizers.sh runs this suite so); any build checks that the host still hears the
// whole of what the user did.
TEST (EditorMouse, NoHandlerTouchesTheEditorAfterTheHostDeletesIt)
{
    // prepare runs before the deleting host is attached, so its own callbacks cannot delete the
    // editor; act is the step whose callbacks are under test.
    struct Case
    {
        const char* name;
        std::function<void (EditorHarness&)> prepare;
        std::function<void (EditorHarness&)> act;
        Events heard; // what the host hears, whichever callback deleted the editor
    };

    // Reads the rectangles at call time through the harness it is given, so each run uses its own
    // editor.
    const auto centreOf = [] (Control c) { return [c] (EditorHarness& h) { return Probe::rects (*h.editor)[c].getCentre(); }; };
    const auto nothing = [] (EditorHarness&) {};
    const auto pressOn = [] (auto position) { return [position] (EditorHarness& h) { h.press (position (h)); }; };
    const auto releaseOn = [] (auto position) { return [position] (EditorHarness& h) { h.release (position (h)); }; };
    // A point 90 % of the way down the switch, which lies in its third mode.
    const auto randomModePosition = [] (EditorHarness& h) { return juce::Point<float> (Probe::timeModeRect (*h.editor).getCentreX(), switchY (Probe::timeModeRect (*h.editor), 0.9f)); };

    // Double-clicks just inside the display's top-left corner to open the box, then types 300 into
    // it.
    const auto openBoxWith = [] (EditorHarness& h) {
        h.doubleClick (Probe::displayRect (*h.editor).getTopLeft().translated (2.0f, 2.0f));
        h.box().insertTextAtCaret ("300");
    };

    // The normalised value for 300 ms, taken from a separate processor so the expected line does
    // not depend on the harness under test.
    const auto typedTimeSent = [] {
        ProcessorHarness p;
        return "time " + value (p.processor.apvts.getParameter (ParameterIDs::time)->convertTo0to1 (300.0f));
    }();

    // Each heard list is what the action logs with no deletion; the test expects the same list
    // when the editor is deleted partway through.
    const Case cases[] = {
        { "Tape click", nothing, pressOn (centreOf (tape)), choiceGesture (ParameterIDs::media, 1.0f) },
        { "Random click", nothing, pressOn (randomModePosition), choiceGesture (ParameterIDs::timeMode, 1.0f) },
        { "trigger press", nothing, pressOn (centreOf (trigger)), { "begin skip", "skip " + value (1.0f) } },
        { "trigger release", pressOn (centreOf (trigger)), releaseOn (centreOf (trigger)), { "skip " + value (0.0f), "end skip" } },
        { "display press", nothing, pressOn (centreOf (display)), { "begin time" } },
        { "display drag",
          pressOn (centreOf (display)),
          [centreOf] (EditorHarness& h) { h.editor->mouseDrag (h.mouseEventFrom (*h.editor, centreOf (display) (h).translated (1000.0f, 0.0f), left)); },
          { "time " + value (1.0f) } },
        { "display release", pressOn (centreOf (display)), releaseOn (centreOf (display)), { "end time" } },
        { "box's Return",
          openBoxWith,
          [] (EditorHarness& h) {
              h.box().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              deliverPostedMessages();
          },
          { typedTimeSent } },
        { "box's focus loss",
          openBoxWith,
          [] (EditorHarness& h) {
              h.box().focusLost (juce::Component::focusChangedDirectly);
              deliverPostedMessages();
          },
          { typedTimeSent } },
    };

    for (const auto& c : cases)
    {
        // The callback kinds the action raises, each used once as the deletion point; the set
        // keeps a kind that appears twice from being tested twice.
        std::set<HostCallback> callbacks;

        for (const auto& event : c.heard)
            callbacks.insert (callbackOf (event));

        // Tries every callback kind once for each of the two routes by which a host wrapper hears
        // parameters.
        for (auto hearsTheProcessor : { false, true })
        {
            for (auto callback : callbacks)
            {
                const char* callbackNames[] = { "gesture begin", "value change", "gesture end" };
                const auto name = std::string (c.name) + (hearsTheProcessor ? ", processor's " : ", parameter's ") + callbackNames[(int) callback];
                // A fresh harness per combination, since each run ends with the editor gone.
                EditorHarness h;
                c.prepare (h);
                h.hostLog.events.clear();

                // Declared after h so it is destroyed first and unregisters while the processor
                // still exists.
                EditorDeletingHost deletingHost (h, hearsTheProcessor, callback);
                c.act (h);

                // The deletion must have happened; an action that never raised the chosen callback
                // fails here.
                EXPECT_EQ (h.editor.get(), nullptr) << name;
                EXPECT_EQ (h.hostLog.events, c.heard) << name;
            }
        }
    }
}
