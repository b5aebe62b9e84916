#include "editor/VantroAudioProcessorEditor.h"

#include <BinaryData.h>

#include <cmath>
#include <cstdlib>

namespace
{
    const juce::Colour displayAmber { 0xFFFFA51B };

    // Labels of the Sync divisions, indexed by syncDivisionIndex().
    constexpr const char* syncNames[] = { "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4T", "1/4" };

    // Every region is laid out in the faceplate picture's own pixels.
    constexpr float designWidth = 1616.0f;
    constexpr float designHeight = 568.0f;

    constexpr int repaintIntervalMs = 33;

    // Typed times are whole milliseconds within the "time" parameter's range.
    constexpr int shortestTypedMs = 10;
    constexpr float longestTypedMs = 2000.0f;

    /** Whole milliseconds, halves away from zero. A host can leave "time" at NaN, which would have
        no integer value: it shows as the shortest time instead. */
    int wholeMilliseconds (float timeMs)
    {
        return std::isnan (timeMs) ? shortestTypedMs : static_cast<int> (std::round (timeMs));
    }

    /** Sends one choice as a complete gesture, as a click does. */
    void sendChoice (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID, int index)
    {
        if (auto* parameter = apvts.getParameter (parameterID))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
            parameter->endChangeGesture();
        }
    }

    /** The switch's cap at position 0 (Sync), 1 (Free) or 2 (Random), in the faceplate's pixels. */
    juce::Rectangle<float> faderCapDesignRect (int position)
    {
        constexpr float capCentres[] = { 169.0f, 224.0f, 280.0f };
        return { 1333.0f, capCentres[position] - 57.0f, 154.0f, 114.0f };
    }

    void paintLamp (juce::Graphics& g, juce::Rectangle<float> lamp, bool lit)
    {
        g.setColour (juce::Colour (0x70000000));
        g.fillEllipse (lamp.expanded (3.0f));

        if (lit)
        {
            g.setColour (juce::Colour (0x60FF9616));
            g.fillEllipse (lamp.expanded (8.0f));
        }

        // Centred on the top-left corner, so the body is brightest towards its upper left.
        g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xFFFFBD35 : 0xFF2B2018),
                                                 lamp.getTopLeft(),
                                                 juce::Colour (lit ? 0xFFA52C08 : 0xFF090806),
                                                 lamp.getBottomRight(),
                                                 true));
        g.fillEllipse (lamp);

        g.setColour (juce::Colour (lit ? 0xFFFFD98A : 0xFF7A6955));
        g.drawEllipse (lamp.reduced (2.0f), 1.2f);
    }
} // namespace

//==============================================================================
VantroAudioProcessorEditor::VantroAudioProcessorEditor (VantroAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
{
    faceplateImage = juce::ImageCache::getFromMemory (BinaryData::vantro_faceplate_png, BinaryData::vantro_faceplate_pngSize);
    triggerIdleImage = juce::ImageCache::getFromMemory (BinaryData::skip_trigger_idle_png, BinaryData::skip_trigger_idle_pngSize);
    triggerPressedImage = juce::ImageCache::getFromMemory (BinaryData::skip_trigger_pressed_png, BinaryData::skip_trigger_pressed_pngSize);
    faderCapImage = juce::ImageCache::getFromMemory (BinaryData::skip_time_fader_cap_v9_png, BinaryData::skip_time_fader_cap_v9_pngSize);

    setSize (1000, 351);
    setResizable (true, true);
    setResizeLimits (760, 267, 1450, 510);

    // Set after the size, so the window opens at exactly 1000 x 351 and the ratio governs resizes.
    getConstrainer()->setFixedAspectRatio (1616.0 / 568.0);

    for (auto* hitArea : { &cdHitArea, &recordHitArea, &tapeHitArea, &timeModeHitArea, &triggerHitArea, &displayHitArea })
    {
        addAndMakeVisible (*hitArea);
        hitArea->addMouseListener (this, false);
    }

    exactTimeEditor.setVisible (false);
    exactTimeEditor.setJustification (juce::Justification::centred);
    exactTimeEditor.setInputRestrictions (4, "0123456789");
    exactTimeEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF050505));
    exactTimeEditor.setColour (juce::TextEditor::textColourId, displayAmber);
    exactTimeEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF8B7965));
    exactTimeEditor.onReturnKey = [this] { commitExactTimeEditor(); };
    exactTimeEditor.onEscapeKey = [this] { exactTimeEditor.setVisible (false); };

    // Hiding the box after a commit or Escape also takes its focus; by the time that focus loss
    // arrives the box is already hidden, so it commits nothing more.
    exactTimeEditor.onFocusLost = [this] {
        if (exactTimeEditor.isVisible())
            commitExactTimeEditor();
    };
    addChildComponent (exactTimeEditor);

    startTimer (repaintIntervalMs);
}

VantroAudioProcessorEditor::~VantroAudioProcessorEditor() {}

//==============================================================================
void VantroAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && event.mods.isAltDown() && event.mods.isCommandDown())
        return;

    auto& apvts = audioProcessor.apvts;
    const auto position = event.getEventRelativeTo (this).position;

    if (cdRect.contains (position))
    {
        sendChoice (apvts, "media", 0);
    }
    else if (recordRect.contains (position))
    {
        sendChoice (apvts, "media", 1);
    }
    else if (tapeRect.contains (position))
    {
        sendChoice (apvts, "media", 2);
    }
    else if (timeModeRect.contains (position))
    {
        // The switch's thirds, top to bottom: Sync, Free, Random.
        const auto relativeY = (position.y - timeModeRect.getY()) / timeModeRect.getHeight();
        sendChoice (apvts, "timeMode", relativeY < 0.34f ? 0 : (relativeY < 0.67f ? 1 : 2));
    }
    else if (triggerRect.contains (position))
    {
        if (auto* skip = apvts.getParameter ("skip"))
        {
            triggerHeld = true;
            skip->beginChangeGesture();
            skip->setValueNotifyingHost (1.0f);
        }
    }
    else if (displayRect.contains (position))
    {
        if (event.mods.isPopupMenu())
        {
            showExactTimeEditor();
            return;
        }

        dragStartX = position.x;

        if (auto* time = apvts.getParameter ("time"))
        {
            dragStartValue = time->getValue();
            time->beginChangeGesture();
            timeDragActive = true;
        }
    }
}

void VantroAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! timeDragActive)
        return;

    auto* time = audioProcessor.apvts.getParameter ("time");

    if (time == nullptr)
        return;

    // The whole range lies across 80 % of the display, but never across fewer than 120 px. Each
    // value comes from the press, so returning to it restores the start value.
    const auto x = event.getEventRelativeTo (this).position.x;
    const auto span = juce::jmax (0.8f * displayRect.getWidth(), 120.0f);
    time->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartValue + (x - dragStartX) / span));
}

void VantroAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    auto& apvts = audioProcessor.apvts;

    if (triggerHeld)
    {
        triggerHeld = false;

        if (auto* skip = apvts.getParameter ("skip"))
        {
            skip->setValueNotifyingHost (0.0f);
            skip->endChangeGesture();
        }
    }

    if (timeDragActive)
    {
        timeDragActive = false;

        if (auto* time = apvts.getParameter ("time"))
            time->endChangeGesture();
    }
}

void VantroAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (displayRect.contains (event.getEventRelativeTo (this).position))
        showExactTimeEditor();
}

//==============================================================================
void VantroAudioProcessorEditor::paint (juce::Graphics& g)
{
    auto& apvts = audioProcessor.apvts;
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto scaleX = width / designWidth;
    const auto scaleY = height / designHeight;

    // The prepared pictures equal the stretched ones only where one window pixel is one pixel of
    // g; on a scaled display the pictures are stretched for that scale, in every call.
    const auto copyPrepared = juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto copy = [&g] (const PreparedArea& area) { g.drawImageAt (area.image, area.position.x, area.position.y); };

    if (copyPrepared)
        g.drawImageAt (preparedFaceplate, 0, 0);
    else
        drawFaceplate (g);

    const auto selectedMedium = choiceIndex (apvts.getRawParameterValue ("media")->load());

    for (int medium = 0; medium < 3; ++medium)
    {
        const juce::Rectangle<float> lamp { 93.5f * scaleX,
                                            (201.5f + 121.0f * static_cast<float> (medium)) * scaleY,
                                            22.0f * scaleX,
                                            22.0f * scaleY };
        paintLamp (g, lamp, medium == selectedMedium);
    }

    // The trigger's and the cap's prepared areas are opaque: they may replace only pixels that
    // nothing drawn before them touches, which holds because no lamp lies near either.
    const auto skipOn = apvts.getRawParameterValue ("skip")->load() >= 0.5f;

    if (copyPrepared)
        copy (preparedTriggers[skipOn ? 1 : 0]);
    else
        drawTrigger (g, skipOn);

    const auto capPosition = choiceIndex (apvts.getRawParameterValue ("timeMode")->load());

    if (copyPrepared)
        copy (preparedFaderCaps[static_cast<size_t> (capPosition)]);
    else
        drawFaderCap (g, capPosition);

    g.setColour (displayAmber);
    g.setFont (juce::Font (juce::FontOptions (height / designHeight * 32.0f, juce::Font::plain)));
    g.drawText (timeDisplayText(), displayRect.toNearestInt().toFloat(), juce::Justification::centred, true);
}

void VantroAudioProcessorEditor::drawFaceplate (juce::Graphics& g) const
{
    g.fillAll (juce::Colours::black);
    g.drawImage (faceplateImage, getLocalBounds().toFloat());
}

void VantroAudioProcessorEditor::drawTrigger (juce::Graphics& g, bool pressed) const
{
    g.drawImage (pressed ? triggerPressedImage : triggerIdleImage, triggerRect);
}

void VantroAudioProcessorEditor::drawFaderCap (juce::Graphics& g, int position) const
{
    // The cap keeps its own proportions, so it is scaled by the window's width alone.
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (getWidth()) / designWidth));
    g.drawImage (faderCapImage, faderCapDesignRect (position));
    g.restoreState();
}

void VantroAudioProcessorEditor::preparePictures()
{
    const auto window = getLocalBounds();

    if (window.isEmpty())
    {
        preparedFaceplate = {};
        preparedTriggers = {};
        preparedFaderCaps = {};
        return;
    }

    // Opaque, since black lies under everything: copying RGB pixels skips the alpha blend.
    preparedFaceplate = juce::Image (juce::Image::RGB, window.getWidth(), window.getHeight(), false);
    {
        juce::Graphics g (preparedFaceplate);
        drawFaceplate (g);
    }

    // Each picture goes onto a copy of the whole window, drawn exactly as paint would draw it, so
    // that it resamples the same; only the pixels its rectangle can touch are kept.
    const auto prepare = [this, window] (juce::Rectangle<float> drawnArea, const auto& draw) {
        auto composite = preparedFaceplate.createCopy();
        {
            juce::Graphics g (composite);
            draw (g);
        }
        const auto area = drawnArea.getSmallestIntegerContainer().getIntersection (window);
        return PreparedArea { composite.getClippedImage (area).createCopy(), area.getPosition() };
    };

    for (size_t pressed = 0; pressed < preparedTriggers.size(); ++pressed)
        preparedTriggers[pressed] = prepare (triggerRect, [this, pressed] (juce::Graphics& g) { drawTrigger (g, pressed == 1); });

    const auto scaleX = static_cast<float> (window.getWidth()) / designWidth;

    for (int position = 0; position < 3; ++position)
        preparedFaderCaps[static_cast<size_t> (position)] = prepare (faderCapDesignRect (position) * scaleX,
                                                                     [this, position] (juce::Graphics& g) { drawFaderCap (g, position); });
}

juce::String VantroAudioProcessorEditor::timeDisplayText() const
{
    auto& apvts = audioProcessor.apvts;
    const auto timeMs = apvts.getRawParameterValue ("time")->load();
    const auto timeMode = apvts.getRawParameterValue ("timeMode")->load();

    // The mode cut toward zero, unclamped: 0 is Sync, 2 is Random and anything else (NaN too) Free.
    if (timeMode > -1.0f && timeMode < 1.0f)
        return syncNames[syncDivisionIndex (timeMs)];

    const auto roundedMs = juce::String (wholeMilliseconds (timeMs));

    if (timeMode >= 2.0f && timeMode < 3.0f)
    {
        const auto drawnMs = audioProcessor.lastRandomMs.load();

        if (drawnMs > 0)
            return "RND " + juce::String (drawnMs) + " ms";

        // Before the first Random trigger, show the range a trigger will draw from.
        return juce::String::fromUTF8 ("RND 10\xe2\x80\x93") + roundedMs + " ms";
    }

    return roundedMs + " ms";
}

void VantroAudioProcessorEditor::resized()
{
    const auto scaleX = static_cast<float> (getWidth()) / designWidth;
    const auto scaleY = static_cast<float> (getHeight()) / designHeight;

    // The axes scale independently, exactly as the stretched faceplate does.
    const auto scaled = [scaleX, scaleY] (float x, float y, float w, float h) {
        return juce::Rectangle<float> { x * scaleX, y * scaleY, w * scaleX, h * scaleY };
    };

    cdRect = scaled (61.0f, 154.0f, 359.0f, 114.0f);
    recordRect = scaled (61.0f, 276.0f, 359.0f, 112.0f);
    tapeRect = scaled (61.0f, 398.0f, 359.0f, 110.0f);
    triggerRect = scaled (589.0f, 202.0f, 448.0f, 246.0f);
    timeModeRect = scaled (1324.0f, 116.0f, 176.0f, 205.0f);
    displayRect = scaled (1184.0f, 318.0f, 355.0f, 91.0f);

    // The box leaves a 6 px strip of the display around it at every size.
    exactTimeEditor.setBounds (displayRect.reduced (6.0f).toNearestInt());

    cdHitArea.setBounds (cdRect.toNearestInt());
    recordHitArea.setBounds (recordRect.toNearestInt());
    tapeHitArea.setBounds (tapeRect.toNearestInt());
    timeModeHitArea.setBounds (timeModeRect.toNearestInt());
    triggerHitArea.setBounds (triggerRect.toNearestInt());
    displayHitArea.setBounds (displayRect.toNearestInt());

    exactTimeEditor.toFront (false);

    preparePictures();
}

//==============================================================================
int VantroAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const char* parameterID = nullptr;

    if (&component == &cdHitArea || &component == &recordHitArea || &component == &tapeHitArea)
        parameterID = "media";
    else if (&component == &timeModeHitArea)
        parameterID = "timeMode";
    else if (&component == &triggerHitArea)
        parameterID = "skip";
    else if (&component == &displayHitArea)
        parameterID = "time";
    else
        return -1;

    auto* parameter = audioProcessor.apvts.getParameter (parameterID);

    if (parameter == nullptr)
        return -1;

    return audioProcessor.getParameters().indexOf (parameter);
}

void VantroAudioProcessorEditor::timerCallback()
{
    repaint();
}

//==============================================================================
void VantroAudioProcessorEditor::showExactTimeEditor()
{
    const auto timeMs = audioProcessor.apvts.getRawParameterValue ("time")->load();
    exactTimeEditor.setText (juce::String (wholeMilliseconds (timeMs)), false);
    exactTimeEditor.setVisible (true);
    exactTimeEditor.toFront (true);
    exactTimeEditor.grabKeyboardFocus();
    exactTimeEditor.selectAll();
}

void VantroAudioProcessorEditor::commitExactTimeEditor()
{
    const auto typedMs = std::atoi (exactTimeEditor.getText().toRawUTF8());

    // A typed time goes to the host as one plain value change, without a gesture.
    if (auto* time = audioProcessor.apvts.getParameter ("time"))
    {
        const auto timeMs = typedMs < shortestTypedMs ? static_cast<float> (shortestTypedMs)
                                                      : juce::jmin (longestTypedMs, static_cast<float> (typedMs));
        time->setValueNotifyingHost (time->convertTo0to1 (timeMs));
    }

    exactTimeEditor.setVisible (false);
    repaint();
}
