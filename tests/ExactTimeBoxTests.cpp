/*
 * Drives the editor's exact-time text box through the editor harness: its look, opening over the
 * time display with the rounded time selected, the digit filter on typed and pasted text, and how
 * Return, Escape and focus loss commit or discard. OpenBox opens the box in its constructor by
 * double-clicking the display. Its key and focus helpers deliver posted messages afterwards,
 * because commits and hiding land only once the queue is delivered. Effects on the host are read
 * from the harness's host values and from its event log, which must gain one entry per committed
 * value.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

using Probe = VantroEditorProbe;

namespace
{
    /** An editor whose box has been opened from the display, as a double-click does. */
    struct OpenBox : EditorHarness
    {
        OpenBox() { open(); }

        // The strip of the display around the box, which stays reachable while the box is shown.
        void open() { doubleClick (Probe::displayRect (*editor).getTopLeft().translated (2.0f, 2.0f)); }

        void type (const juce::String& text)
        {
            for (auto character : text)
                box().keyPressed (juce::KeyPress ((int) character, {}, character));
        }

        // Delivers posted messages after the key, so whatever commit or hide it triggered has
        // happened before the caller checks the host or the box's visibility.
        void pressKey (int keyCode)
        {
            box().keyPressed (juce::KeyPress (keyCode));
            deliverPostedMessages();
        }

        // Calls focusLost as the framework would, then flushes the queue; the deletion test shows
        // this commit arrives through a posted message.
        void loseFocus()
        {
            box().focusLost (juce::Component::focusChangedDirectly);
            deliverPostedMessages();
        }
    };
} // namespace

TEST (ExactTimeBox, StartsHiddenAndConfiguredOverTheDisplay)
{
    EditorHarness h;
    auto& box = h.box();

    // A fresh editor keeps the box hidden and parents it to the editor itself, not to the display;
    // it is single-line and centred, and Return does not start a new line.
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (box.getParentComponent(), h.editor.get());
    EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_FALSE (box.isMultiLine());
    EXPECT_FALSE (box.getReturnKeyStartsNewLine());
    EXPECT_EQ (box.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xFF050505));
    EXPECT_EQ (box.findColour (juce::TextEditor::textColourId), juce::Colour (0xFFFFA51B));
    EXPECT_EQ (box.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xFF8B7965));
}

TEST (ExactTimeBox, OpensWithTheRoundedTimeSelectedInEveryMode)
{
    // Each of the three time modes must show the same stored time, so the mode plays no part in
    // the text the box shows.
    for (auto mode : { 0.0f, 1.0f, 2.0f })
    {
        OpenBox h;
        h.host.setRaw (ParameterIDs::timeMode, mode);
        // The log is cleared after setRaw so that only what opening sends is checked, and opening
        // must send nothing.
        h.hostLog.events.clear();
        h.open();

        EXPECT_TRUE (h.box().isVisible()) << mode;
        EXPECT_EQ (h.box().getText(), "125") << mode;
        // The default 125 shows as three digits, and selecting 0 to 3 covers all of them, so the
        // first keystroke replaces the value.
        EXPECT_EQ (h.box().getHighlightedRegion(), juce::Range<int> (0, 3)) << mode;
        EXPECT_TRUE (h.hostLog.events.empty()) << mode;
    }

    // Halves round away from zero.
    OpenBox h;
    // 124.5 lies exactly halfway and must show as 125, not 124.
    h.storeRaw (ParameterIDs::time, 124.5f);
    h.open();
    EXPECT_EQ (h.box().getText(), "125");
}

TEST (ExactTimeBox, TakesAtMostFourDigitsTypedOrPasted)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };

    // Typed and pasted text pass through the same filter: non-digits are dropped and only the
    // first four digits are kept, so "a1-2.3 4" becomes "1234" and "20001" stops at "2000".
    const Case cases[] = {
        { "2000", "2000" },
        { "20001", "2000" },
        { "a1-2.3 4", "1234" },
        { "9 x", "9" },
        { "-", "" },
    };

    for (const auto& c : cases)
    {
        OpenBox typed;
        typed.type (c.input);
        EXPECT_EQ (typed.box().getText(), c.expected) << "typed " << c.input;

        OpenBox pasted;
        pasted.box().insertTextAtCaret (c.input);
        EXPECT_EQ (pasted.box().getText(), c.expected) << "pasted " << c.input;
    }

    // The whole value is selected on opening, so a typed time replaces it instead of counting it.
    OpenBox h;
    h.type ("77");
    // After "77" replaced the selection, only two more digits fit under the cap, so "8899" adds
    // just "88".
    h.box().insertTextAtCaret ("8899");
    EXPECT_EQ (h.box().getText(), "7788");
}

TEST (ExactTimeBox, ReturnSendsOneClampedValueWithoutGesture)
{
    struct Case
    {
        const char* typed;
        float expectedMs;
    };

    // Commits are clamped to 10..2000 ms: empty text and anything below 10 become 10, and anything
    // past 2000 becomes 2000.
    const Case cases[] = { { "", 10.0f }, { "0", 10.0f }, { "5", 10.0f }, { "10", 10.0f }, { "777", 777.0f }, { "2000", 2000.0f }, { "2001", 2000.0f }, { "9999", 2000.0f } };

    for (const auto& c : cases)
    {
        OpenBox h;
        h.box().insertTextAtCaret (c.typed);
        h.pressKey (juce::KeyPress::returnKey);

        EXPECT_EQ (h.host.raw (ParameterIDs::time), c.expectedMs) << '"' << c.typed << '"';
        ASSERT_EQ (h.hostLog.events.size(), 1u) << '"' << c.typed << '"';
        // rfind at position 0 checks by its prefix that the single event is a time change.
        EXPECT_EQ (h.hostLog.events[0].rfind ("time ", 0), 0u) << h.hostLog.events[0];
        EXPECT_FALSE (h.box().isVisible());

        // The focus loss that follows the hiding finds the box hidden and sends nothing more.
        h.loseFocus();
        EXPECT_EQ (h.hostLog.events.size(), 1u);
    }
}

TEST (ExactTimeBox, KeysInOneBurstCommitOnlyWhileTheBoxIsOpen)
{
    struct Case
    {
        const char* name;
        std::vector<int> keys; // all pressed before the box handles any of them
        size_t valuesSent;
    };

    const Case cases[] = {
        { "Escape, Return", { juce::KeyPress::escapeKey, juce::KeyPress::returnKey }, 0 },
        { "Return, Return", { juce::KeyPress::returnKey, juce::KeyPress::returnKey }, 1 },
        { "Return, Escape", { juce::KeyPress::returnKey, juce::KeyPress::escapeKey }, 1 },
    };

    for (const auto& c : cases)
    {
        OpenBox h;
        h.type ("999");

        // No messages are delivered between these keys, so the first key decides. After Escape,
        // the queued Return finds the box closed; after Return, a second key sends nothing more.
        for (auto key : c.keys)
            h.box().keyPressed (juce::KeyPress (key));

        deliverPostedMessages();
        h.loseFocus();

        EXPECT_EQ (h.hostLog.events.size(), c.valuesSent) << c.name;
        EXPECT_NEAR (h.host.raw (ParameterIDs::time), c.valuesSent > 0 ? 999.0f : 125.0f, 1.0e-3f) << c.name;
        EXPECT_FALSE (h.box().isVisible()) << c.name;
    }
}

TEST (ExactTimeBox, CommitReadsTheTextAsAtoiDoesButSaturatesPastTheIntRange)
{
    struct Case
    {
        const char* text; // set whole, as an accessibility client can, past the typing filter
        float expectedMs;
    };

    // Read like atoi: leading whitespace and a plus sign are skipped, reading stops at the first
    // non-digit, leading zeros vanish, and text with no digits reads as 0, which clamps to 10.
    // Values past the int range must saturate: wrapping 4294967297 modulo 2^32 would give 1 and
    // commit 10, but 2000 is expected.
    const Case cases[] = {
        { "  777", 777.0f },
        { "\t+300", 300.0f },
        { "1500x9", 1500.0f },
        { "0042", 42.0f },
        { "abc", 10.0f },
        { "-300", 10.0f },
        { "2147483647", 2000.0f },
        { "2147483648", 2000.0f },
        { "4294967297", 2000.0f },
        { "12345678901", 2000.0f },
        { "99999999999999999999999", 2000.0f },
        { "-12345678901", 10.0f },
        { "-99999999999999999999999", 10.0f },
    };

    for (const auto& c : cases)
    {
        OpenBox h;
        // setText with false sends no change message, and the text bypasses the typing filter.
        h.box().setText (c.text, false);
        h.pressKey (juce::KeyPress::returnKey);

        EXPECT_EQ (h.host.raw (ParameterIDs::time), c.expectedMs) << '"' << c.text << '"';
        EXPECT_EQ (h.hostLog.events.size(), 1u) << '"' << c.text << '"';
    }
}

TEST (ExactTimeBox, EscapeHidesWithoutChangingTime)
{
    OpenBox h;
    h.type ("999");
    h.pressKey (juce::KeyPress::escapeKey);
    h.loseFocus();

    EXPECT_FALSE (h.box().isVisible());
    EXPECT_TRUE (h.hostLog.events.empty());
    EXPECT_NEAR (h.host.raw (ParameterIDs::time), 125.0f, 1.0e-3f);

    // The next opening shows the current value, not the discarded text.
    h.open();
    EXPECT_EQ (h.box().getText(), "125");
}

TEST (ExactTimeBox, FocusLossCommitsOnlyWhileShown)
{
    OpenBox h;
    h.type ("300");
    // While the box is shown, a focus loss commits 300 and hides it; the second loss finds it
    // hidden and adds no event.
    h.loseFocus();

    EXPECT_EQ (h.host.raw (ParameterIDs::time), 300.0f);
    EXPECT_EQ (h.hostLog.events.size(), 1u);
    EXPECT_FALSE (h.box().isVisible());

    h.loseFocus();
    EXPECT_EQ (h.hostLog.events.size(), 1u);
}

TEST (ExactTimeBox, ReopeningReplacesTheTypedText)
{
    OpenBox h;
    h.type ("42");
    // Reopening refills the box from the stored time and selects it, so the 42 typed earlier is
    // gone.
    h.open();

    EXPECT_EQ (h.box().getText(), "125");
    EXPECT_EQ (h.box().getHighlightedText(), "125");
    EXPECT_TRUE (h.box().isVisible());
}

TEST (ExactTimeBox, CommitOverwritesAHostChangeMadeWhileOpen)
{
    OpenBox h;
    // The box keeps its text when the host changes the value under it, so the commit sends 125 and
    // replaces the host's 500.
    h.host.setRaw (ParameterIDs::time, 500.0f);
    EXPECT_EQ (h.box().getText(), "125");

    h.pressKey (juce::KeyPress::returnKey);
    EXPECT_EQ (h.host.raw (ParameterIDs::time), 125.0f);
}

TEST (ExactTimeBox, StaysOpenWhileOtherControlsAreUsed)
{
    OpenBox h;
    h.type ("3");
    // Clicks on other controls take effect (the tape click sets media to 2) but neither close the
    // box nor touch its text.
    h.click (Probe::triggerRect (*h.editor).getCentre());
    h.click (Probe::tapeRect (*h.editor).getCentre());

    EXPECT_EQ (h.host.raw (ParameterIDs::media), 2.0f);
    EXPECT_TRUE (h.box().isVisible());
    EXPECT_EQ (h.box().getText(), "3");
}

TEST (ExactTimeBox, FollowsTheDisplayWhenResized)
{
    OpenBox h;
    h.type ("3");
    // The expected bounds are fixed for this size; the box must move with the display and keep its
    // state.
    h.editor->setSize (760, 267);

    EXPECT_EQ (h.box().getBounds(), juce::Rectangle<int> (563, 155, 155, 31));
    EXPECT_TRUE (h.box().isVisible());
    EXPECT_EQ (h.box().getText(), "3");
}

TEST (ExactTimeBox, DeletingTheEditorWhileOpenCommitsNothing)
{
    OpenBox h;
    h.type ("300");

    // Even a focus loss already on its way finds no box once the editor is gone.
    h.box().focusLost (juce::Component::focusChangedDirectly);
    h.editor.reset();
    deliverPostedMessages();

    EXPECT_TRUE (h.hostLog.events.empty());
    EXPECT_NEAR (h.host.raw (ParameterIDs::time), 125.0f, 1.0e-3f);
}
