#pragma once

#include "processor/VantroAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
class VantroAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer
{
public:
    explicit VantroAudioProcessorEditor (VantroAudioProcessor&);
    ~VantroAudioProcessorEditor() override;

private:
    void timerCallback() override {}

    VantroAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantroAudioProcessorEditor)
};
