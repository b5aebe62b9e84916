#pragma once

#include "processor/VantroAudioProcessor.h"

/** Sets a parameter by its raw (unnormalised) value, the way a host's automation does: converted
    to 0..1 and passed through setValueNotifyingHost. */
inline void setRawParameter (VantroAudioProcessor& processor, juce::StringRef id, float rawValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

/** A parameter's raw (unnormalised) value, as the block reads it. */
inline float rawParameter (const VantroAudioProcessor& processor, juce::StringRef id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
