#include "editor/VantroAudioProcessorEditor.h"

VantroAudioProcessorEditor::VantroAudioProcessorEditor (VantroAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
{
    setSize (1000, 351);
}

VantroAudioProcessorEditor::~VantroAudioProcessorEditor() {}
