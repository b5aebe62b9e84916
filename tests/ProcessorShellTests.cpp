#include "processor/VantroAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    VantroAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "VANTRO");
}
