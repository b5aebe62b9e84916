#pragma once

#include "processor/VantroAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

//==============================================================================
/** The faceplate window: one picture stretched over the window, with invisible hit areas over
    its controls. It polls the parameters: a 33 ms timer repaints everything, so changes from the
    host and from the mouse reach the screen the same way. */
class VantroAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer
{
public:
    explicit VantroAudioProcessorEditor (VantroAudioProcessor&);
    ~VantroAudioProcessorEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    int getControlParameterIndex (juce::Component& component) override;

private:
    //==============================================================================
    void timerCallback() override;

    void showExactTimeEditor();
    void commitExactTimeEditor();

    /** The time display's text: the Sync division, or the milliseconds in Free and Random. */
    juce::String timeDisplayText() const;

    // The pictures stretched to the window, each as paint has always drawn it.
    void drawFaceplate (juce::Graphics& g) const;
    void drawTrigger (juce::Graphics& g, bool pressed) const;
    void drawFaderCap (juce::Graphics& g, int position) const;

    /** Stretches the pictures once for the window's current size on a display of the given scale,
        so that paint only copies them; prepares none past the window's limits or the largest scale. */
    void preparePictures (float scale);

    /** An area of the window as the pictures leave it, to be copied back 1:1. */
    struct PreparedArea
    {
        juce::Image image;
        juce::Point<int> position;
    };

    //==============================================================================
    VantroAudioProcessor& audioProcessor;

    // The parameters, looked up by ID once: the handlers set them, paint reads their raw values.
    juce::RangedAudioParameter& mediaParameter;
    juce::RangedAudioParameter& timeModeParameter;
    juce::RangedAudioParameter& timeParameter;
    juce::RangedAudioParameter& skipParameter;
    const std::atomic<float>& mediaValue;
    const std::atomic<float>& timeModeValue;
    const std::atomic<float>& timeValue;
    const std::atomic<float>& skipValue;

    juce::Image faceplateImage;
    juce::Image triggerIdleImage;
    juce::Image triggerPressedImage;
    juce::Image faderCapImage;

    // Black under the faceplate over the whole window; then the trigger's area over that, idle and
    // pressed, and the cap's area at each of its positions. In display pixels, derived from the
    // pictures, the window's size and the display's scale alone, so they change only in resized()
    // and when paint meets another scale.
    juce::Image preparedFaceplate;
    std::array<PreparedArea, 2> preparedTriggers;
    std::array<PreparedArea, 3> preparedFaderCaps;
    float preparedScale = 0.0f; // the display scale they were made for; 0 while none are held
    float displayScale = 1.0f; // the scale paint last copied at, for which resized() prepares

    // The controls' regions in window pixels, scaled from the faceplate's own pixels by resized().
    juce::Rectangle<float> cdRect;
    juce::Rectangle<float> recordRect;
    juce::Rectangle<float> tapeRect;
    juce::Rectangle<float> triggerRect;
    juce::Rectangle<float> timeModeRect;
    juce::Rectangle<float> displayRect;

    // Invisible components over the controls: they collect mouse events for this editor and give
    // each control an identity for getControlParameterIndex().
    juce::Component cdHitArea;
    juce::Component recordHitArea;
    juce::Component tapeHitArea;
    juce::Component timeModeHitArea;
    juce::Component triggerHitArea;
    juce::Component displayHitArea;

    bool triggerHeld = false;
    bool timeDragActive = false;
    float dragStartX = 0.0f;
    float dragStartValue = 0.0f;

    juce::TextEditor exactTimeEditor;

    friend struct VantroEditorProbe; // lets the tests reach the layout, images and entry box

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantroAudioProcessorEditor)
};
