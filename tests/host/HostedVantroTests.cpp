#include "HostedVantro.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // 8 ms of release at 48 kHz: from this many samples after the block that sees "skip" off,
    // the output must be the input again.
    constexpr int releaseSamples = 384;

    // The loop replaces the input as x + (s - x), which is the loop sample to single precision.
    constexpr float loopTolerance = 1.0e-6f;

    juce::String shownText (const juce::AudioProcessorParameter& parameter, float normalisedValue)
    {
        return (parameter.getText (normalisedValue, 1024) + " " + parameter.getLabel()).trim();
    }

    /** The parameter's current value as the host writes it, without the unit. */
    juce::String currentText (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getText (parameter.getValue(), 1024);
    }

    /** Expects the medium, the time mode and the time to show these texts. */
    void expectSettingsText (juce::AudioPluginInstance& instance, const char* medium, const char* timeMode, const char* time)
    {
        EXPECT_EQ (currentText (HostedVantro::parameter (instance, mediaParameter)), medium);
        EXPECT_EQ (currentText (HostedVantro::parameter (instance, timeModeParameter)), timeMode);
        EXPECT_EQ (currentText (HostedVantro::parameter (instance, timeParameter)), time);
    }

    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    /** The loop length that explains the output right after a trigger: the length L for which
        the output from the trigger on is the input that ended at the trigger, L samples long.
        Returns 0 when no length up to the trigger explains it. */
    int measuredLoopLength (const HostedRun& run, int triggerSample)
    {
        constexpr int samplesCompared = 64;

        for (int length = samplesCompared; length <= triggerSample; ++length)
        {
            bool matches = true;

            for (int i = 0; i < samplesCompared && matches; ++i)
                matches = std::abs (run.output (0, triggerSample + i) - run.input (0, triggerSample - length + i)) <= loopTolerance;

            if (matches)
                return length;
        }

        return 0;
    }

    /** Counts the samples in the first two passes of the loop that are not the captured stretch. */
    int samplesOffTheCapturedStretch (const HostedRun& run, int triggerSample, int loopLength)
    {
        int mismatches = 0;

        for (int channel = 0; channel < run.numChannels(); ++channel)
            for (int i = 0; i < 2 * loopLength; ++i)
                if (std::abs (run.output (channel, triggerSample + i) - run.input (channel, triggerSample - loopLength + i % loopLength)) > loopTolerance)
                    ++mismatches;

        return mismatches;
    }

    juce::MemoryBlock randomBytes (size_t size)
    {
        juce::MemoryBlock bytes (size);
        juce::Random (42).fillBitsRandomly (bytes.getData(), bytes.getSize());
        return bytes;
    }

    /** A block in JUCE's binary XML whose root carries binary data ("base64:"): JUCE's value tree
        allocates the byte count written before the '.' whatever follows it. */
    juce::MemoryBlock blockStatingBinaryData (const char* countAndData)
    {
        juce::XmlElement root ("VANTRO_STATE");
        root.setAttribute ("base64:note", countAndData);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    /** A saved state that the format's host-side code still takes, with the plug-in's own bytes
        inside replaced by others: those reach the plug-in itself. */
    juce::MemoryBlock withPayload (const juce::String& formatName, const juce::MemoryBlock& savedState, const juce::MemoryBlock& payload)
    {
        if (formatName == "VST3")
        {
            // JUCE's VST3 host keeps the component's state as base64 text in an XML element.
            auto wrapper = juce::AudioProcessor::getXmlFromBinary (savedState.getData(), (int) savedState.getSize());
            auto* componentState = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;

            if (componentState == nullptr)
                return {};

            componentState->deleteAllTextElements();
            componentState->addTextElement (payload.toBase64Encoding());
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (*wrapper, state);
            return state;
        }

        // LV2 keeps it as a Turtle preset whose state string is the plug-in's own text.
        const auto preset = savedState.toString();
        const auto stringStart = preset.indexOf ("StateString>");
        const auto valueStart = preset.indexOfChar (stringStart, '"') + 1;
        const auto valueEnd = preset.indexOfChar (valueStart, '"');
        const auto text = preset.substring (0, valueStart) + payload.toBase64Encoding() + preset.substring (valueEnd);
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
} // namespace

//==============================================================================
class HostedVantroTest : public ::testing::TestWithParam<const char*>
{
protected:
    juce::String formatName() const { return GetParam(); }

    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        juce::String error;
        auto instance = HostedVantro::instantiate (formatName(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << "the " << formatName() << " bundle did not load: " << error;
        return instance;
    }

    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, VantroParameter which)
    {
        return HostedVantro::parameter (instance, which);
    }
};

//==============================================================================
TEST_P (HostedVantroTest, ScanFindsOneStereoEffectNamedVantroWithoutMidi)
{
    const auto description = HostedVantro::describe (formatName());
    EXPECT_EQ (description.name, "VANTRO");
    EXPECT_EQ (description.pluginFormatName, formatName());
    EXPECT_FALSE (description.isInstrument);

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "VANTRO");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_FALSE (instance->isMidiEffect());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_P (HostedVantroTest, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    struct LayoutCase
    {
        const char* name;
        juce::AudioChannelSet input, output;
        bool acceptedAsVst3, acceptedAsLv2;
    };

    // The LV2 bundle declares one fixed stereo pair of ports on each side, so an LV2 host can
    // only ever run it in stereo.
    const LayoutCase cases[] = {
        { "mono to mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, false },
        { "stereo to stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, true },
        { "mono to stereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false, false },
        { "stereo to mono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false, false },
        { "two discrete channels", juce::AudioChannelSet::discreteChannels (2), juce::AudioChannelSet::discreteChannels (2), false, false },
        { "5.1 to 5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false, false },
    };

    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    for (const auto& layoutCase : cases)
    {
        SCOPED_TRACE (layoutCase.name);
        const auto accepted = formatName() == "VST3" ? layoutCase.acceptedAsVst3 : layoutCase.acceptedAsLv2;
        const auto layout = layoutOf (layoutCase.input, layoutCase.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), accepted);
        EXPECT_EQ (instance->setBusesLayout (layout), accepted);

        if (accepted)
        {
            EXPECT_EQ (instance->getTotalNumInputChannels(), layoutCase.input.size());
            EXPECT_EQ (instance->getTotalNumOutputChannels(), layoutCase.output.size());
        }
    }
}

TEST_P (HostedVantroTest, PublishesTheFourParametersWithTheirNamesDefaultsAndRanges)
{
    const auto isVst3 = formatName() == "VST3";

    // A VST3 host keeps the plug-in's order; JUCE's LV2 host lists parameters by their URIs.
    const juce::StringArray expectedOrder = isVst3 ? juce::StringArray { "Media", "Time Mode", "Time", "SKIP" }
                                                   : juce::StringArray { "Media", "SKIP", "Time", "Time Mode" };

    // VST3 carries the "ms" label to the host; the LV2 bundle declares no unit for "time".
    const juce::String ms = isVst3 ? " ms" : "";

    // A host sees "time" as continuous in both formats.
    const auto continuous = juce::AudioProcessor::getDefaultNumParameterSteps();

    struct ParameterCase
    {
        VantroParameter parameter;
        juce::String defaultText, lowestText, middleText, highestText;
        int numSteps;
    };

    const ParameterCase cases[] = {
        { mediaParameter, "CD", "CD", "Record", "Tape", 3 },
        { timeModeParameter, "Sync", "Sync", "Free", "Random", 3 },
        { timeParameter, "125" + ms, "10" + ms, {}, "2000" + ms, continuous },
        { skipParameter, "Off", "Off", {}, "On", 2 },
    };

    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    // Beyond the plug-in's four, a host may only have added the format's own bypass switch.
    juce::StringArray listedNames;

    for (auto* hosted : HostedVantro::vantroParameters (*instance))
        listedNames.add (hosted->getName (64));

    ASSERT_EQ (listedNames, expectedOrder);
    EXPECT_EQ (instance->getParameters().size(), instance->getBypassParameter() != nullptr ? 5 : 4);

    for (const auto& expected : cases)
    {
        const auto& hosted = parameter (*instance, expected.parameter);
        SCOPED_TRACE (vantroParameterNames[expected.parameter]);

        EXPECT_TRUE (hosted.isAutomatable());
        EXPECT_EQ (hosted.getValue(), hosted.getDefaultValue());
        EXPECT_EQ (shownText (hosted, hosted.getDefaultValue()), expected.defaultText);
        EXPECT_EQ (shownText (hosted, 0.0f), expected.lowestText);
        EXPECT_EQ (shownText (hosted, 1.0f), expected.highestText);
        EXPECT_EQ (hosted.getNumSteps(), expected.numSteps);
        EXPECT_EQ (hosted.isDiscrete(), expected.numSteps != continuous);

        if (expected.middleText.isNotEmpty())
        {
            EXPECT_EQ (shownText (hosted, 0.5f), expected.middleText);
        }
    }

    // Through VST3 the plug-in's own text shows the whole-millisecond step; an LV2 host formats
    // the bare number itself.
    if (isVst3)
    {
        const auto& time = parameter (*instance, timeParameter);
        const auto between = (time.getValueForText ("300") + time.getValueForText ("301")) / 2.0f;
        const auto text = shownText (time, between);
        EXPECT_TRUE (text == "300 ms" || text == "301 ms") << text;
    }
}

//==============================================================================
TEST_P (HostedVantroTest, AutomatedSkipRepeatsTheCapturedStretchThenReleasesToTheDryInput)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    HostedRun run (*instance, 2, sampleRate, blockSize);
    run.setParameterText (timeModeParameter, "Free");
    run.setParameterText (timeParameter, "100");

    run.play (40);
    EXPECT_TRUE (run.outputIsInput (0, run.samplesPlayed())) << "the output was not the input before any skip";

    const auto trigger = run.samplesPlayed();
    run.setParameter (skipParameter, 1.0f);
    run.play (24);

    const auto loopLength = measuredLoopLength (run, trigger);
    EXPECT_EQ (loopLength, 4800) << "100 ms at 48 kHz";

    if (loopLength > 0)
    {
        EXPECT_EQ (samplesOffTheCapturedStretch (run, trigger, loopLength), 0);
    }

    EXPECT_FALSE (run.outputIsInput (trigger, run.samplesPlayed()));

    const auto release = run.samplesPlayed();
    run.setParameter (skipParameter, 0.0f);
    run.play (8);

    EXPECT_FALSE (run.outputIsInput (release, release + releaseSamples)) << "the loop stopped without its fade";
    EXPECT_TRUE (run.outputIsInput (release + releaseSamples, run.samplesPlayed())) << "the output was not the dry input after the release";
}

TEST_P (HostedVantroTest, SyncLoopLengthFollowsTheTempoOfTheHostsPlayHead)
{
    struct TempoCase
    {
        double bpm;
        int loopSamples; // the default Sync division, a sixteenth note, at 48 kHz
    };

    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    for (const auto& tempoCase : { TempoCase { 60.0, 12000 }, TempoCase { 120.0, 6000 }, TempoCase { 150.0, 4800 } })
    {
        SCOPED_TRACE (juce::String (tempoCase.bpm) + " bpm");
        HostedRun run (*instance, 2, sampleRate, blockSize);
        run.playHead.bpm = tempoCase.bpm;
        run.setParameter (skipParameter, 0.0f);
        run.play (50);

        const auto trigger = run.samplesPlayed();
        run.setParameter (skipParameter, 1.0f);
        run.play (48);

        EXPECT_EQ (measuredLoopLength (run, trigger), tempoCase.loopSamples);
        EXPECT_EQ (samplesOffTheCapturedStretch (run, trigger, tempoCase.loopSamples), 0);
    }
}

TEST_P (HostedVantroTest, SyncInAnLv2HostKeepsTheLastTempoTheHostSentAndVst3CountsItsOwnDefault)
{
    // LV2 hosts send the transport's position when it changes and expect the plug-in to keep it
    // until the next one. A VST3 host describes the transport in every block: a block without a
    // tempo counts as 120 bpm there, whatever an earlier block said.
    struct TempoChange
    {
        double bpm;
        int lv2LoopSamples; // a sixteenth note at 48 kHz
    };

    constexpr int vst3LoopSamples = 6000; // a sixteenth note at 120 bpm

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    HostedRun run (*instance, 2, sampleRate, blockSize);
    run.setParameter (skipParameter, 0.0f);

    for (const auto& change : { TempoChange { 90.0, 8000 }, TempoChange { 150.0, 4800 } })
    {
        SCOPED_TRACE (juce::String (change.bpm) + " bpm, sent once");

        run.playHead.bpm = change.bpm;
        run.playHead.reportsPosition = true;
        run.play (1);

        // Long after the one position arrived, with nothing from the host since.
        run.playHead.reportsPosition = false;
        run.play (60);

        const auto trigger = run.samplesPlayed();
        run.setParameter (skipParameter, 1.0f);
        run.play (32);

        const auto expectedLoopSamples = formatName() == "LV2" ? change.lv2LoopSamples : vst3LoopSamples;
        EXPECT_EQ (measuredLoopLength (run, trigger), expectedLoopSamples);
        EXPECT_EQ (samplesOffTheCapturedStretch (run, trigger, expectedLoopSamples), 0);

        run.setParameter (skipParameter, 0.0f);
        run.play (2);
    }
}

TEST_P (HostedVantroTest, EveryMediumGivesFiniteOutputWithinASanePeak)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    for (const auto& channels : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        // Each layout the format accepts (the layout test checks which those are).
        if (! instance->setBusesLayout (layoutOf (channels, channels)))
            continue;

        for (const auto* medium : { "CD", "Record", "Tape" })
        {
            SCOPED_TRACE (channels.getDescription() + ", " + medium);
            HostedRun run (*instance, channels.size(), sampleRate, blockSize);
            run.setSettingsText (medium, "Free", "300");
            run.setParameter (skipParameter, 0.0f);
            run.play (20);

            const auto trigger = run.samplesPlayed();
            run.setParameter (skipParameter, 1.0f);
            run.play (100); // over a second: Tape has slowed down and darkened fully

            float peak = 0.0f;
            bool finite = true;

            for (int channel = 0; channel < channels.size(); ++channel)
            {
                for (int i = 0; i < run.samplesPlayed(); ++i)
                {
                    finite = finite && std::isfinite (run.output (channel, i));
                    peak = std::max (peak, std::abs (run.output (channel, i)));
                }
            }

            EXPECT_TRUE (finite);
            EXPECT_LE (peak, 1.0f) << "the input peaks at 0.5";
            EXPECT_FALSE (run.outputIsInput (trigger, run.samplesPlayed()));
            run.setParameter (skipParameter, 0.0f);
        }
    }
}

//==============================================================================
TEST_P (HostedVantroTest, StateSavedThroughTheFormatLoadsIntoAFreshInstance)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    {
        // Set while playing, as a user does in a DAW: LV2 carries parameter changes to the
        // plug-in in its next audio block.
        HostedRun run (*instance, 2, sampleRate, blockSize);
        run.setSettingsText ("Tape", "Random", "250");
        run.setParameter (skipParameter, 1.0f);
        run.play (2);
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Loaded as a DAW opens a project: a fresh instance gets the state, then plays; an LV2 host
    // learns the restored values from the plug-in's messages in that first block.
    const auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    HostedRun (*fresh, 2, sampleRate, blockSize).play (2);

    expectSettingsText (*fresh, "Tape", "Random", "250");
    EXPECT_EQ (currentText (parameter (*fresh, skipParameter)), "On");
}

TEST_P (HostedVantroTest, GarbageStateLeavesTheInstanceWorkingWithItsValues)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    {
        HostedRun settingRun (*instance, 2, sampleRate, blockSize);
        settingRun.setSettingsText ("CD", "Free", "40");
        settingRun.play (2);
    }

    juce::MemoryBlock goodState;
    instance->getStateInformation (goodState);

    struct GarbageCase
    {
        const char* name;
        juce::MemoryBlock state;
    };

    const GarbageCase cases[] = {
        { "random bytes", randomBytes (300) },
        { "the format's wrapper around a garbage payload", withPayload (formatName(), goodState, randomBytes (200)) },
        // Blocks a hostile project can hold: once JUCE's exception ended the host.
        { "the format's wrapper around binary data stating -1 bytes", withPayload (formatName(), goodState, blockStatingBinaryData ("-1.")) },
        { "the format's wrapper around binary data stating 256 MB", withPayload (formatName(), goodState, blockStatingBinaryData ("268435456.")) },
    };

    for (const auto& garbage : cases)
    {
        SCOPED_TRACE (garbage.name);
        instance->setStateInformation (garbage.state.getData(), (int) garbage.state.getSize());

        HostedRun run (*instance, 2, sampleRate, blockSize);
        run.play (20);
        EXPECT_TRUE (run.outputIsInput (0, run.samplesPlayed()));

        const auto trigger = run.samplesPlayed();
        run.setParameter (skipParameter, 1.0f);
        run.play (10);
        EXPECT_EQ (measuredLoopLength (run, trigger), 1920) << "40 ms in Free at 48 kHz";
        run.setParameter (skipParameter, 0.0f);
        run.play (1);

        expectSettingsText (*instance, "CD", "Free", "40");
    }
}

//==============================================================================
TEST_P (HostedVantroTest, EditorOpensAtItsSizeAndKeepsToItsResizeLimits)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 351);

    // Shown in a window of the host's, as a DAW shows a plug-in's editor. A VST3 host fits the
    // view to the plug-in's size constraints as it attaches it: the fixed aspect ratio of the
    // faceplate can take a pixel off the width.
    juce::DocumentWindow window ("VANTRO", juce::Colours::black, 0, true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    pumpMessages (300);

    EXPECT_NEAR (editor->getWidth(), 1000, 1);
    EXPECT_EQ (editor->getHeight(), 351);

    // JUCE's LV2 host never lets the user resize a JUCE plug-in's UI (the UI always lists
    // noUserResize), so only VST3 shows the limits to a host.
    if (formatName() == "VST3")
    {
        EXPECT_TRUE (editor->isResizable());

        struct ResizeCase
        {
            const char* name;
            juce::Rectangle<int> requested;
            int expectedWidth, expectedHeight;
        };

        const ResizeCase cases[] = {
            { "beyond the largest size", { 3000, 1000 }, 1450, 510 },
            { "below the smallest size", { 300, 100 }, 760, 267 },
            { "within the limits", { 1200, 422 }, 1200, 422 },
        };

        for (const auto& resizeCase : cases)
        {
            SCOPED_TRACE (resizeCase.name);

            // A drag of the window's corner goes through the editor's constrainer.
            auto* constrainer = editor->getConstrainer();
            ASSERT_NE (constrainer, nullptr);
            constrainer->setBoundsForComponent (editor.get(), resizeCase.requested, false, false, true, true);
            pumpMessages (200);

            EXPECT_GE (editor->getWidth(), 760);
            EXPECT_LE (editor->getWidth(), 1450);
            EXPECT_GE (editor->getHeight(), 267);
            EXPECT_LE (editor->getHeight(), 510);
            EXPECT_NEAR (editor->getWidth(), resizeCase.expectedWidth, 1);
            EXPECT_NEAR (editor->getHeight(), resizeCase.expectedHeight, 1);
        }
    }

    window.clearContentComponent();
    editor.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedVantroTest,
                          ::testing::Values ("VST3", "LV2"),
                          [] (const auto& formatInfo) { return std::string (formatInfo.param); });
