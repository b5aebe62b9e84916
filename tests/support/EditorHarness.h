#pragma once

#include "ProcessorHarness.h"
#include "editor/VantroAudioProcessorEditor.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace juce::detail
{
    // JUCE's own message pump (runDispatchLoopUntil) exists only with modal loops, which the
    // plug-in leaves switched off; this is the function it calls for each message on Linux.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

/** Delivers every message posted so far, such as the entry box's key and focus callbacks. */
inline void deliverPostedMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Reaches the editor's private layout, images, state and entry box. */
struct VantroEditorProbe
{
    using E = VantroAudioProcessorEditor;

    // The controls in the order of the hit areas: cd, record, tape, timeMode, trigger, display.
    static std::array<juce::Rectangle<float>, 6> rects (E& e)
    {
        return { e.cdRect, e.recordRect, e.tapeRect, e.timeModeRect, e.triggerRect, e.displayRect };
    }

    static std::array<juce::Component*, 6> hitAreas (E& e)
    {
        return { &e.cdHitArea, &e.recordHitArea, &e.tapeHitArea, &e.timeModeHitArea, &e.triggerHitArea, &e.displayHitArea };
    }

    static juce::Rectangle<float> cdRect (E& e) { return e.cdRect; }
    static juce::Rectangle<float> recordRect (E& e) { return e.recordRect; }
    static juce::Rectangle<float> tapeRect (E& e) { return e.tapeRect; }
    static juce::Rectangle<float> timeModeRect (E& e) { return e.timeModeRect; }
    static juce::Rectangle<float> triggerRect (E& e) { return e.triggerRect; }
    static juce::Rectangle<float> displayRect (E& e) { return e.displayRect; }

    static const juce::Image& faceplateImage (E& e) { return e.faceplateImage; }
    static const juce::Image& triggerIdleImage (E& e) { return e.triggerIdleImage; }
    static const juce::Image& triggerPressedImage (E& e) { return e.triggerPressedImage; }
    static const juce::Image& faderCapImage (E& e) { return e.faderCapImage; }

    // Each sets a picture and prepares it for the window, as resized() does for the constructor's.
    static void setFaceplateImage (E& e, juce::Image image) { setPicture (e, e.faceplateImage, image); }
    static void setTriggerIdleImage (E& e, juce::Image image) { setPicture (e, e.triggerIdleImage, image); }
    static void setTriggerPressedImage (E& e, juce::Image image) { setPicture (e, e.triggerPressedImage, image); }
    static void setFaderCapImage (E& e, juce::Image image) { setPicture (e, e.faderCapImage, image); }

    static bool triggerHeld (E& e) { return e.triggerHeld; }
    static bool timeDragActive (E& e) { return e.timeDragActive; }
    static juce::TextEditor& exactTimeEditor (E& e) { return e.exactTimeEditor; }
    static juce::String timeDisplayText (E& e) { return e.timeDisplayText(); }
    static juce::Timer& timer (E& e) { return e; }

    /** The display scale the prepared pictures were made for; 0 while none are held. */
    static float preparedScale (E& e) { return e.preparedScale; }

    /** The bytes of memory that the prepared pictures hold. */
    static size_t preparedPictureBytes (E& e)
    {
        const auto bytes = [] (const juce::Image& image) {
            return image.isValid() ? (size_t) juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).lineStride * (size_t) image.getHeight() : 0;
        };

        auto total = bytes (e.preparedFaceplate);

        for (const auto& area : e.preparedTriggers)
            total += bytes (area.image);

        for (const auto& area : e.preparedFaderCaps)
            total += bytes (area.image);

        return total;
    }

private:
    static void setPicture (E& e, juce::Image& picture, juce::Image image)
    {
        picture = std::move (image);
        e.preparePictures (e.displayScale);
    }
};

/** Records what a host hears from the four parameters: gesture begins, values and gesture ends. */
struct ParameterEventLog : private juce::AudioProcessorParameter::Listener
{
    explicit ParameterEventLog (VantroAudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterEventLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    /** Entries read "begin media", "media 0.5" or "end media". */
    std::vector<std::string> events;

    /** The normalised value of the last change, as sent; the parameter itself keeps it snapped. */
    float lastValueSent = -1.0f;

private:
    std::string idOf (int index) const
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        return parameter->getParameterID().toStdString();
    }

    void parameterValueChanged (int index, float newValue) override
    {
        events.push_back (idOf (index) + " " + juce::String (newValue).toStdString());
        lastValueSent = newValue;
    }

    void parameterGestureChanged (int index, bool gestureIsStarting) override
    {
        events.push_back ((gestureIsStarting ? "begin " : "end ") + idOf (index));
    }

    VantroAudioProcessor& processor;
};

/** A processor with an open editor at its opening size, and the parameter events it sends. */
struct EditorHarness
{
    ProcessorHarness host;
    std::unique_ptr<VantroAudioProcessorEditor> editor = std::make_unique<VantroAudioProcessorEditor> (host.processor);
    ParameterEventLog hostLog { host.processor };

    using Probe = VantroEditorProbe;

    // A host shows the editor it embeds; only a visible editor finds its children under a point.
    EditorHarness() { editor->setVisible (true); }

    juce::TextEditor& box() { return Probe::exactTimeEditor (*editor); }

    /** Writes a raw parameter value straight into the value-tree state, as paint reads it. */
    void storeRaw (const juce::String& id, float rawValue) { host.processor.apvts.getRawParameterValue (id)->store (rawValue); }

    //==============================================================================
    /** A mouse event at a point given in editor pixels, delivered the way JUCE delivers it: from
        the component under the press (a hit area, or the editor itself), in that component's
        coordinates. */
    juce::MouseEvent mouseEvent (juce::Point<float> position,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                 int numberOfClicks = 1)
    {
        auto* source = editor->getComponentAt (position.toInt());
        return mouseEventFrom (source != nullptr ? *source : *editor, position, modifiers, numberOfClicks);
    }

    juce::MouseEvent mouseEventFrom (juce::Component& source,
                                     juce::Point<float> position,
                                     juce::ModifierKeys modifiers,
                                     int numberOfClicks = 1)
    {
        const auto local = source.getLocalPoint (editor.get(), position);
        const auto now = juce::Time::getCurrentTime();

        return { juce::Desktop::getInstance().getMainMouseSource(),
                 local,
                 modifiers,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &source,
                 &source,
                 now,
                 local,
                 now,
                 numberOfClicks,
                 false };
    }

    void press (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        editor->mouseDown (mouseEvent (position, modifiers));
    }

    void release (juce::Point<float> position) { editor->mouseUp (mouseEvent (position, {})); }

    void click (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        press (position, modifiers);
        release (position);
    }

    void doubleClick (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        editor->mouseDoubleClick (mouseEvent (position, modifiers, 2));
    }

    //==============================================================================
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds()); }
};
