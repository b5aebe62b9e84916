/*
 * Checks the processor's fixed answers to the host and its parameter layout. These cover name,
 * tail, latency and MIDI flags, a single program, one stereo bus each way, and which channel
 * layouts are accepted. They also cover the four parameters with their IDs, names, types, ranges,
 * defaults and the mapping from normalised to raw values. Each test builds its own processor. Raw
 * values are read through rawParameter, while the local helper returns the ranged parameter for
 * normalised access.
 */
#include "RawParameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace
{
    // Dereferences the tree's lookup without a check, so it must only be given an ID the processor
    // publishes.
    juce::RangedAudioParameter& parameter (VantroAudioProcessor& processor, const char* id)
    {
        return *processor.apvts.getParameter (id);
    }
} // namespace

TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    VantroAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "VANTRO");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Program 3 does not exist and the processor stays at program 0; the rename is dropped, so
    // every index, even -1 or 7, gives an empty name.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "renamed");
    for (auto index : { -1, 0, 1, 7 })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;
}

TEST (ProcessorShell, HasOneStereoInputAndOutputBus)
{
    VantroAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
    // The bus count is fixed: a host can neither add an input bus nor remove the output bus.
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    const auto none = std::optional<Set> {};

    struct Case
    {
        const char* name;
        std::optional<Set> input, output;
        bool accepted;
    };

    // Only equal mono or stereo sets on both sides pass. Mismatched sides, disabled or missing
    // buses, two discrete channels (not the stereo set) and 5.1 are refused.
    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input, stereo output", Set::disabled(), Set::stereo(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
        { "no input bus, stereo output", none, Set::stereo(), false },
        { "two discrete channels", Set::discreteChannels (2), Set::discreteChannels (2), false },
        { "5.1 on both sides", Set::create5point1(), Set::create5point1(), false },
    };

    VantroAudioProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;

        if (c.input)
            layout.inputBuses.add (*c.input);

        if (c.output)
            layout.outputBuses.add (*c.output);

        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

TEST (ProcessorShell, PublishesTheFourParametersInLayoutOrder)
{
    VantroAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    // Written out rather than taken from ParameterIDs: these are the IDs that hosts and saved states know.
    const char* ids[] = { "media", "timeMode", "time", "skip" };
    const char* names[] = { "Media", "Time Mode", "Time", "SKIP" };

    ASSERT_EQ (parameters.size(), 4);

    for (int index = 0; index < 4; ++index)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), ids[index]);
        // Asking for up to 100 characters returns each name unshortened.
        EXPECT_EQ (ranged->getName (100), names[index]);
        // Each parameter carries version hint 1, is automatable and is not a meta parameter. The
        // published pointer is the same object the tree returns for that ID.
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged, processor.apvts.getParameter (ids[index]));
    }

    // The parameter types fix how values are stepped: media and timeMode are choices, time is a
    // float, and skip is a bool.
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameters[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameters[1]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[2]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[3]), nullptr);

    EXPECT_EQ (parameters[0]->getLabel(), "");
    EXPECT_EQ (parameters[2]->getLabel(), "ms");

    auto& media = dynamic_cast<juce::AudioParameterChoice&> (*parameters[0]);
    auto& timeMode = dynamic_cast<juce::AudioParameterChoice&> (*parameters[1]);
    // The order of the choice strings fixes the raw index each one stands for; for example, Tape
    // is 2 and Random is 2.
    EXPECT_EQ (media.choices, juce::StringArray ({ "CD", "Record", "Tape" }));
    EXPECT_EQ (timeMode.choices, juce::StringArray ({ "Sync", "Free", "Random" }));

    // Time runs from 10 to 2000 in whole steps with skew 0.4, which spreads the low times over
    // more of the normalised range.
    const auto& timeRange = dynamic_cast<juce::AudioParameterFloat&> (*parameters[2]).range;
    EXPECT_EQ (timeRange.start, 10.0f);
    EXPECT_EQ (timeRange.end, 2000.0f);
    EXPECT_EQ (timeRange.interval, 1.0f);
    EXPECT_EQ (timeRange.skew, 0.4f);
    EXPECT_FALSE (timeRange.symmetricSkew);

    EXPECT_EQ (processor.apvts.state.getType().toString(), "VANTRO_STATE");
    // No undo manager is attached, so parameter changes are not recorded for undo.
    EXPECT_EQ (processor.apvts.undoManager, nullptr);
}

TEST (ProcessorShell, StartsAtTheDefaults)
{
    VantroAudioProcessor processor;

    EXPECT_EQ (rawParameter (processor, ParameterIDs::media), 0.0f);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::timeMode), 0.0f);
    EXPECT_NEAR (rawParameter (processor, ParameterIDs::time), 125.0f, 1.0e-3f);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::skip), 0.0f);

    EXPECT_EQ (parameter (processor, ParameterIDs::media).getValue(), 0.0f);
    EXPECT_EQ (parameter (processor, ParameterIDs::timeMode).getValue(), 0.0f);
    // Worked example: (125 - 10) / 1990 is about 0.0578, and raising that to the 0.4 skew gives
    // about 0.3197.
    EXPECT_NEAR (parameter (processor, ParameterIDs::time).getValue(), 0.3197f, 5.0e-5f);
    EXPECT_EQ (parameter (processor, ParameterIDs::skip).getValue(), 0.0f);

    EXPECT_EQ (parameter (processor, ParameterIDs::media).getCurrentValueAsText(), "CD");
    EXPECT_EQ (parameter (processor, ParameterIDs::timeMode).getCurrentValueAsText(), "Sync");
    EXPECT_EQ (parameter (processor, ParameterIDs::skip).getCurrentValueAsText(), "Off");
}

TEST (ProcessorShell, MapsNormalisedValuesToRawValues)
{
    struct Case
    {
        const char* id;
        std::vector<std::pair<float, float>> normalisedToRaw;
    };

    // Time at 0.5 maps back to 10 + 1990 × 0.5^(1/0.4), about 361.8, which the interval snaps to
    // 362. Three-entry choices map 0.5 to index 1, and skip switches on at 0.5 but not at 0.49.
    const Case cases[] = {
        { ParameterIDs::time, { { 0.0f, 10.0f }, { 0.5f, 362.0f }, { 1.0f, 2000.0f }, { 0.3197f, 125.0f } } },
        { ParameterIDs::media, { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 2.0f } } },
        { ParameterIDs::timeMode, { { 0.5f, 1.0f }, { 1.0f, 2.0f } } },
        { ParameterIDs::skip, { { 0.49f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        for (const auto& [normalised, raw] : c.normalisedToRaw)
        {
            VantroAudioProcessor processor;
            parameter (processor, c.id).setValueNotifyingHost (normalised);
            EXPECT_EQ (rawParameter (processor, c.id), raw) << c.id << " at " << normalised;
        }
    }
}

TEST (ProcessorShell, TimeIsAWholeNumberOfMillisecondsOnceSet)
{
    VantroAudioProcessor processor;
    auto& time = parameter (processor, ParameterIDs::time);

    for (int step = 0; step <= 100; ++step)
    {
        // Every normalised step from 0 to 1 must land on a whole number of milliseconds, which the
        // interval of 1 enforces.
        time.setValueNotifyingHost ((float) step / 100.0f);
        const auto raw = rawParameter (processor, ParameterIDs::time);
        EXPECT_EQ (raw, std::round (raw)) << step;
    }

    // The last value set was 1.0, so the time reads 2000; the text and the label join as "125ms"
    // with no space.
    EXPECT_EQ (time.getCurrentValueAsText(), "2000");
    EXPECT_EQ (time.getText (time.convertTo0to1 (125.0f), 100) + time.getLabel(), "125ms");
}
