#include "editor/VantroAudioProcessorEditor.h"

#include "editor/FaceplateGeometry.h"

#include <BinaryData.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    const juce::Colour displayAmber { 0xFFFFA51B };

    // Labels of the Sync divisions, indexed by syncDivisionIndex().
    constexpr const char* syncNames[] = { "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4T", "1/4" };

    // Every region is laid out in the faceplate picture's own pixels.
    constexpr auto designWidth = static_cast<float> (FaceplateGeometry::designWidth);
    constexpr auto designHeight = static_cast<float> (FaceplateGeometry::designHeight);

    constexpr int repaintIntervalMs = 33;

    // Typed times are whole milliseconds within the "time" parameter's range.
    constexpr int shortestTypedMs = 10;
    constexpr int longestTypedMs = 2000;

    /** Whole milliseconds, halves away from zero, saturating at the ends of int's range. A host can
        leave "time" at NaN, which would have no integer value: it shows as the shortest time instead. */
    int wholeMilliseconds (float timeMs)
    {
        if (std::isnan (timeMs))
            return shortestTypedMs;

        // Rounded as a double, which holds both ends of int's range exactly.
        constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
        return static_cast<int> (juce::jlimit (lowest, highest, std::round (static_cast<double> (timeMs))));
    }

    // Some hosts answer a gesture or a value change by showing another window, deleting the editor
    // from inside the call. These touch nothing but the parameter, which the processor owns, so
    // they finish what the user did; a handler touches the editor after one only if it still exists.

    /** Sends one choice as a complete gesture, as a click does. */
    void sendChoice (juce::RangedAudioParameter& parameter, int index)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (index)));
        parameter.endChangeGesture();
    }

    /** Opens a gesture at a value, as a press does. */
    void beginGestureAt (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
    }

    /** Closes a gesture at a value, as a release does. */
    void endGestureAt (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
    }

    /** A design rectangle in window pixels; the axes scale independently, as the stretched faceplate does. */
    juce::Rectangle<float> scaledToWindow (juce::Rectangle<float> designRect, float scaleX, float scaleY)
    {
        return { designRect.getX() * scaleX, designRect.getY() * scaleY, designRect.getWidth() * scaleX, designRect.getHeight() * scaleY };
    }

    // Pictures are prepared for displays scaled up to this and windows up to the largest size; the
    // faceplate at both holds 5800 x 2040 RGB pixels.
    constexpr float largestPreparedScale = 4.0f;

    /** JUCE's software renderer keeps its transform to itself; this reads it. */
    struct SoftwareRendererTransform : private juce::LowLevelGraphicsSoftwareRenderer
    {
        static const juce::RenderingHelpers::TranslationOrTransform& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            return (renderer.*(&SoftwareRendererTransform::stack))->transform;
        }
    };

    /** The display pixels per window pixel at which pictures prepared in display pixels can be
        copied 1:1 into g and land exactly where stretching them would; 0 where they cannot: under a
        rotation, shear, mirroring or unequal axes, or with the window's origin between display
        pixels. Other renderers do not show their transform, so they get the copy only where
        nothing scales them, as before. */
    float copyScaleOf (juce::Graphics& g)
    {
        auto& context = g.getInternalContext();
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);

        if (renderer == nullptr)
            return juce::approximatelyEqual (context.getPhysicalPixelScaleFactor(), 1.0f) ? 1.0f : 0.0f;

        const auto& transform = SoftwareRendererTransform::of (*renderer);

        if (transform.isOnlyTranslated)
            return 1.0f;

        const auto& m = transform.complexTransform;
        const auto upright = juce::exactlyEqual (m.mat01, 0.0f) && juce::exactlyEqual (m.mat10, 0.0f) && juce::exactlyEqual (m.mat00, m.mat11) && m.mat00 > 0.0f;
        const auto originOnPixel = juce::exactlyEqual (m.mat02, std::floor (m.mat02)) && juce::exactlyEqual (m.mat12, std::floor (m.mat12));

        return upright && originOnPixel ? m.mat00 : 0.0f;
    }

    /** Copies an image prepared in display pixels to its display-pixel position in g, scaled by copyScale. */
    void copyDisplayPixels (juce::Graphics& g, const juce::Image& image, juce::Point<int> position, float copyScale)
    {
        if (juce::exactlyEqual (copyScale, 1.0f))
        {
            g.drawImageAt (image, position.x, position.y);
            return;
        }

        // The renderer blits an image whose whole transform comes out within 1/500 of unscaled
        // and less than an eighth of a pixel past a whole-pixel offset, at that offset. Aiming a
        // sixteenth of a pixel in keeps the rounding in composing the transforms inside that.
        constexpr auto sixteenth = 1.0f / 16.0f;
        g.drawImageTransformed (image, juce::AffineTransform::translation (position.toFloat() + juce::Point<float> (sixteenth, sixteenth)).scaled (1.0f / copyScale));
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
    , mediaParameter (*p.apvts.getParameter (ParameterIDs::media))
    , timeModeParameter (*p.apvts.getParameter (ParameterIDs::timeMode))
    , timeParameter (*p.apvts.getParameter (ParameterIDs::time))
    , skipParameter (*p.apvts.getParameter (ParameterIDs::skip))
    , mediaValue (*p.apvts.getRawParameterValue (ParameterIDs::media))
    , timeModeValue (*p.apvts.getRawParameterValue (ParameterIDs::timeMode))
    , timeValue (*p.apvts.getRawParameterValue (ParameterIDs::time))
    , skipValue (*p.apvts.getRawParameterValue (ParameterIDs::skip))
{
    faceplateImage = juce::ImageCache::getFromMemory (BinaryData::vantro_faceplate_png, BinaryData::vantro_faceplate_pngSize);
    triggerIdleImage = juce::ImageCache::getFromMemory (BinaryData::skip_trigger_idle_png, BinaryData::skip_trigger_idle_pngSize);
    triggerPressedImage = juce::ImageCache::getFromMemory (BinaryData::skip_trigger_pressed_png, BinaryData::skip_trigger_pressed_pngSize);
    faderCapImage = juce::ImageCache::getFromMemory (BinaryData::skip_time_fader_cap_v9_png, BinaryData::skip_time_fader_cap_v9_pngSize);

    setSize (FaceplateGeometry::openingWidth, FaceplateGeometry::openingHeight);
    setResizable (true, true);
    setResizeLimits (FaceplateGeometry::smallestWidth, FaceplateGeometry::smallestHeight, FaceplateGeometry::largestWidth, FaceplateGeometry::largestHeight);

    // Set after the size, so the window opens at exactly its opening size and the ratio governs resizes.
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth) / static_cast<double> (designHeight));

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
    exactTimeEditor.onFocusLost = [this] { commitExactTimeEditor(); };
    addChildComponent (exactTimeEditor);

    startTimer (repaintIntervalMs);
}

VantroAudioProcessorEditor::~VantroAudioProcessorEditor() {}

//==============================================================================
void VantroAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && event.mods.isAltDown() && event.mods.isCommandDown())
        return;

    const auto position = event.getEventRelativeTo (this).position;

    if (cdRect.contains (position))
    {
        sendChoice (mediaParameter, VantroAudioProcessor::cdMedium);
    }
    else if (recordRect.contains (position))
    {
        sendChoice (mediaParameter, VantroAudioProcessor::recordMedium);
    }
    else if (tapeRect.contains (position))
    {
        sendChoice (mediaParameter, VantroAudioProcessor::tapeMedium);
    }
    else if (timeModeRect.contains (position))
    {
        // The switch's thirds, top to bottom: Sync, Free, Random.
        const auto relativeY = (position.y - timeModeRect.getY()) / timeModeRect.getHeight();
        sendChoice (timeModeParameter, relativeY < 0.34f ? VantroAudioProcessor::syncMode : (relativeY < 0.67f ? VantroAudioProcessor::freeMode : VantroAudioProcessor::randomMode));
    }
    else if (triggerRect.contains (position))
    {
        triggerHeld = true;
        beginGestureAt (skipParameter, 1.0f);
    }
    else if (displayRect.contains (position))
    {
        if (event.mods.isPopupMenu())
        {
            showExactTimeEditor();
            return;
        }

        // From the time the engine plays, which is finite whatever the host left "time" at.
        dragStartX = position.x;
        dragStartValue = timeParameter.convertTo0to1 (static_cast<float> (limitedTimeMs (timeValue.load())));
        timeDragActive = true;
        timeParameter.beginChangeGesture();
    }
}

void VantroAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! timeDragActive)
        return;

    // The whole range lies across 80 % of the display, but never across fewer than 120 px. Each
    // value comes from the press, so returning to it restores the start value.
    const auto x = event.getEventRelativeTo (this).position.x;
    const auto span = juce::jmax (0.8f * displayRect.getWidth(), 120.0f);
    timeParameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartValue + (x - dragStartX) / span));
}

void VantroAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    const BailOutChecker ifDeleted (this);

    if (triggerHeld)
    {
        triggerHeld = false;
        endGestureAt (skipParameter, 0.0f);

        if (ifDeleted.shouldBailOut())
            return;
    }

    if (timeDragActive)
    {
        timeDragActive = false;
        timeParameter.endChangeGesture();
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
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto scaleX = width / designWidth;
    const auto scaleY = height / designHeight;

    // Pictures prepared for the scale g paints at, copied 1:1, equal the stretched ones; where no
    // copy can (see copyScaleOf) or none are held, the pictures are stretched in every call.
    const auto copyScale = copyScaleOf (g);

    if (copyScale > 0.0f && ! juce::exactlyEqual (copyScale, preparedScale))
    {
        displayScale = copyScale;
        preparePictures (copyScale);
    }

    const auto copyPrepared = copyScale > 0.0f && juce::exactlyEqual (copyScale, preparedScale);
    const auto copy = [&g, copyScale] (const PreparedArea& area) { copyDisplayPixels (g, area.image, area.position, copyScale); };

    if (copyPrepared)
        copyDisplayPixels (g, preparedFaceplate, {}, copyScale);
    else
        drawFaceplate (g);

    const auto selectedMedium = choiceIndex (mediaValue.load());

    for (int medium = 0; medium < 3; ++medium)
        paintLamp (g, scaledToWindow (FaceplateGeometry::lampSquare (medium), scaleX, scaleY), medium == selectedMedium);

    // The trigger's and the cap's prepared areas are opaque: they may replace only pixels that
    // nothing drawn before them touches, which holds because no lamp lies near either.
    const auto skipOn = skipValue.load() >= 0.5f;

    if (copyPrepared)
        copy (preparedTriggers[skipOn ? 1 : 0]);
    else
        drawTrigger (g, skipOn);

    const auto capPosition = choiceIndex (timeModeValue.load());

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
    g.drawImage (faderCapImage, FaceplateGeometry::capRectangle (position));
    g.restoreState();
}

void VantroAudioProcessorEditor::preparePictures (float scale)
{
    preparedFaceplate = {};
    preparedTriggers = {};
    preparedFaderCaps = {};
    preparedScale = 0.0f;

    // Past the limits a user can resize to, or on a display scaled past the largest scale, the
    // pictures are stretched in every call rather than held: a host can set any size at all.
    const auto window = getLocalBounds();
    const auto withinLimits = window.getWidth() <= FaceplateGeometry::largestWidth && window.getHeight() <= FaceplateGeometry::largestHeight;

    if (window.isEmpty() || ! withinLimits || ! (scale > 0.0f && scale <= largestPreparedScale))
        return;

    // JUCE's renderer resamples a stretched picture along each run of pixels it fills, so what it
    // draws depends on where the clip ends a row. A window ending between display pixels may be
    // clipped at either side of its last one; only a whole number of display pixels is certain.
    const auto toDisplay = juce::AffineTransform::scale (scale);
    const auto displaySize = window.toFloat().transformedBy (toDisplay);

    if (! displaySize.isFinite() || ! juce::exactlyEqual (displaySize.getRight(), std::floor (displaySize.getRight()))
        || ! juce::exactlyEqual (displaySize.getBottom(), std::floor (displaySize.getBottom())))
        return;

    const auto displayArea = displaySize.toNearestInt();

    // Opaque, since black lies under everything: copying RGB pixels skips the alpha blend.
    preparedFaceplate = juce::Image (juce::Image::RGB, displayArea.getWidth(), displayArea.getHeight(), false);
    {
        juce::Graphics g (preparedFaceplate);
        g.addTransform (toDisplay);
        drawFaceplate (g);
    }

    // Each picture goes onto a copy of the whole window, drawn exactly as paint would draw it, so
    // that it resamples the same; only the display pixels its rectangle can touch are kept.
    const auto prepare = [this, displayArea, toDisplay] (juce::Rectangle<float> drawnArea, const auto& draw) {
        auto composite = preparedFaceplate.createCopy();
        {
            juce::Graphics g (composite);
            g.addTransform (toDisplay);
            draw (g);
        }
        const auto area = drawnArea.transformedBy (toDisplay).getSmallestIntegerContainer().getIntersection (displayArea);
        return PreparedArea { composite.getClippedImage (area).createCopy(), area.getPosition() };
    };

    for (size_t pressed = 0; pressed < preparedTriggers.size(); ++pressed)
        preparedTriggers[pressed] = prepare (triggerRect, [this, pressed] (juce::Graphics& g) { drawTrigger (g, pressed == 1); });

    const auto scaleX = static_cast<float> (window.getWidth()) / designWidth;

    for (int position = 0; position < 3; ++position)
        preparedFaderCaps[static_cast<size_t> (position)] = prepare (FaceplateGeometry::capRectangle (position) * scaleX,
                                                                     [this, position] (juce::Graphics& g) { drawFaderCap (g, position); });

    preparedScale = scale;
}

juce::String VantroAudioProcessorEditor::timeDisplayText() const
{
    const auto timeMs = timeValue.load();
    const auto timeMode = timeModeValue.load();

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

    const auto* mediaRows = FaceplateGeometry::mediaRows;
    cdRect = scaledToWindow (mediaRows[VantroAudioProcessor::cdMedium], scaleX, scaleY);
    recordRect = scaledToWindow (mediaRows[VantroAudioProcessor::recordMedium], scaleX, scaleY);
    tapeRect = scaledToWindow (mediaRows[VantroAudioProcessor::tapeMedium], scaleX, scaleY);
    triggerRect = scaledToWindow (FaceplateGeometry::trigger, scaleX, scaleY);
    timeModeRect = scaledToWindow (FaceplateGeometry::timeModeSwitch, scaleX, scaleY);
    displayRect = scaledToWindow (FaceplateGeometry::timeDisplay, scaleX, scaleY);

    // The box leaves a 6 px strip of the display around it at every size.
    exactTimeEditor.setBounds (displayRect.reduced (6.0f).toNearestInt());

    cdHitArea.setBounds (cdRect.toNearestInt());
    recordHitArea.setBounds (recordRect.toNearestInt());
    tapeHitArea.setBounds (tapeRect.toNearestInt());
    timeModeHitArea.setBounds (timeModeRect.toNearestInt());
    triggerHitArea.setBounds (triggerRect.toNearestInt());
    displayHitArea.setBounds (displayRect.toNearestInt());

    exactTimeEditor.toFront (false);

    preparePictures (displayScale);
}

//==============================================================================
int VantroAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    juce::AudioProcessorParameter* parameter = nullptr;

    if (&component == &cdHitArea || &component == &recordHitArea || &component == &tapeHitArea)
        parameter = &mediaParameter;
    else if (&component == &timeModeHitArea)
        parameter = &timeModeParameter;
    else if (&component == &triggerHitArea)
        parameter = &skipParameter;
    else if (&component == &displayHitArea)
        parameter = &timeParameter;
    else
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
    exactTimeEditor.setText (juce::String (wholeMilliseconds (timeValue.load())), false);
    exactTimeEditor.setVisible (true);
    exactTimeEditor.toFront (true);
    exactTimeEditor.grabKeyboardFocus();
    exactTimeEditor.selectAll();
}

void VantroAudioProcessorEditor::commitExactTimeEditor()
{
    // Keys pressed in one burst are all handled after the burst: a Return that follows Escape, or
    // another Return, finds the box already hidden and commits nothing.
    if (! exactTimeEditor.isVisible())
        return;

    // Read as atoi reads (leading spaces, a sign, digits up to the first other character), but a
    // number past long's range saturates where atoi's result is undefined.
    const auto typedMs = std::strtol (exactTimeEditor.getText().toRawUTF8(), nullptr, 10);

    // A typed time goes to the host as one plain value change, without a gesture.
    const auto timeMs = static_cast<float> (juce::jlimit<long> (shortestTypedMs, longestTypedMs, typedMs));

    const BailOutChecker ifDeleted (this);
    timeParameter.setValueNotifyingHost (timeParameter.convertTo0to1 (timeMs));

    if (ifDeleted.shouldBailOut())
        return;

    exactTimeEditor.setVisible (false);
    repaint();
}
