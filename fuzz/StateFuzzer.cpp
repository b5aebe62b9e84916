// Feeds arbitrary bytes to setStateInformation, as a host restoring a damaged or foreign project
// would, and checks what the processor makes of them:
// - a block that is refused changes nothing: the same values, the same saved block;
// - a block that is taken leaves every parameter inside its range, holds no more binary data
//   ("base64:" attributes, which JUCE sizes by the count written in them) than the block has
//   bytes, and the block saved after it is taken by a fresh processor with the same values (but
//   for a parameter saved without a value, which a restore sets to its default).
// Crashes and sanitizer reports end the run on their own, and so does a single allocation of a
// megabyte or more (scripts/fuzz.sh sets libFuzzer's limit).

#include "FuzzProcess.h"
#include "RawParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    const char* const parameterIds[] = { ParameterIDs::media, ParameterIDs::timeMode, ParameterIDs::time, ParameterIDs::skip };

    using Values = std::array<float, std::size (parameterIds)>;

    void require (bool condition, const char* what, const juce::String& details = {})
    {
        if (! condition)
        {
            std::fprintf (stderr, "property broken: %s\n%s\n", what, details.toRawUTF8());
            std::abort();
        }
    }

    Values rawValues (VantroAudioProcessor& processor)
    {
        Values values {};

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = rawParameter (processor, parameterIds[i]);

        return values;
    }

    bool sameBits (const Values& a, const Values& b) { return std::memcmp (a.data(), b.data(), sizeof (Values)) == 0; }

    // Starts away from the defaults, so that "changes nothing" and "keeps its value" can be told
    // apart from a reset.
    void setStartingValues (VantroAudioProcessor& processor)
    {
        const std::pair<const char*, float> startingValues[] = { { ParameterIDs::media, 1.0f }, { ParameterIDs::timeMode, 2.0f }, { ParameterIDs::time, 777.0f }, { ParameterIDs::skip, 1.0f } };

        for (const auto& [id, rawValue] : startingValues)
            setRawParameter (processor, id, rawValue);
    }

    bool isOneOf (float value, std::initializer_list<float> allowed)
    {
        return std::any_of (allowed.begin(), allowed.end(), [value] (float a) { return juce::exactlyEqual (value, a); });
    }

    size_t binaryBytesIn (const juce::ValueTree& tree)
    {
        size_t bytes = 0;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (const auto* data = tree.getProperty (tree.getPropertyName (i)).getBinaryData())
                bytes += data->getSize();

        for (const auto& child : tree)
            bytes += binaryBytesIn (child);

        return bytes;
    }

    // Whether the last child of the saved state that names the parameter carries a value; without
    // one, a restore sets the parameter's default instead.
    bool savedWithValue (const juce::XmlElement& state, const char* id)
    {
        const juce::XmlElement* named = nullptr;

        for (auto* child : state.getChildIterator())
            if (child->getStringAttribute ("id") == id)
                named = child;

        return named != nullptr && named->hasAttribute ("value");
    }
    // Brings a processor to the state that the block holds, and proves it got there: the same
    // values and, saved again, the same block. Why nothing else of an input can leak into the next:
    // - the parameters: every one is named in the block with its value, so a restore sets each
    //   (they step by 1, so two different values are never close enough for JUCE to skip one);
    // - the state tree: the restore installs a new tree made from the block, so no child or
    //   attribute that an input added or left survives;
    // - JUCE's bookkeeping for each parameter: whether it changed since last written into the tree
    //   (the save that checks the reset writes and clears it), and whether it ever changed (every
    //   parameter of both processors is set once before the first input);
    // - the skip engine and lastRandomMs: only prepareToPlay and processBlock touch them, and the
    //   fuzzer calls neither (lastRandomMs is checked all the same);
    // - beyond the processor, JUCE keeps only its pool of names, which holds text, not values.
    void resetTo (VantroAudioProcessor& processor, const juce::MemoryBlock& block, const Values& values)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        require (saved == block && sameBits (rawValues (processor), values), "a reset restores the starting state");
        require (processor.lastRandomMs.load() == 0, "the state functions leave lastRandomMs alone");
    }

    // One processor takes the inputs and another reloads what the first saves; both live for the
    // whole run, since building one costs far more than a restore.
    struct Processors
    {
        VantroAudioProcessor fuzzed, reloaded;
        juce::MemoryBlock startingBlock, defaultBlock;
        Values startingValues {}, defaultValues {};

        Processors()
        {
            // Until "time" is first set it sits a hair off 125 ms (JUCE doesn't snap a default),
            // where no restore can bring it back: the processor that reloads starts from the
            // defaults, each set once.
            for (const auto* id : parameterIds)
            {
                auto* parameter = reloaded.apvts.getParameter (id);
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
            }

            reloaded.getStateInformation (defaultBlock);
            defaultValues = rawValues (reloaded);
            resetTo (reloaded, defaultBlock, defaultValues);

            setStartingValues (fuzzed);
            fuzzed.getStateInformation (startingBlock);
            startingValues = rawValues (fuzzed);
            resetTo (fuzzed, startingBlock, startingValues); // from here on, every input meets the same tree
        }
    };

    Processors* processors = nullptr;
} // namespace

// The entry points that libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    keepJuceRunning();

    static Processors shared;
    processors = &shared;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& [processor, reloaded, startingBlock, defaultBlock, startingValues, defaultValues] = *processors;
    const auto stateBefore = processor.apvts.state;

    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock savedAfter;
    processor.getStateInformation (savedAfter);
    const auto values = rawValues (processor);

    // A block that is taken replaces the state tree: the tree is then another object. A refused
    // one leaves the processor in its starting state, ready for the next input.
    if (processor.apvts.state == stateBefore)
    {
        require (sameBits (values, startingValues), "a refused block changed a parameter");
        require (savedAfter == startingBlock, "a refused block changed the saved state");
        return 0;
    }

    require (isOneOf (values[0], { 0.0f, 1.0f, 2.0f }), "media is 0, 1 or 2");
    require (isOneOf (values[1], { 0.0f, 1.0f, 2.0f }), "timeMode is 0, 1 or 2");
    require (values[2] >= 10.0f && values[2] <= 2000.0f, "time is within 10..2000 ms");
    require (isOneOf (values[3], { 0.0f, 1.0f }), "skip is 0 or 1");
    require (binaryBytesIn (processor.apvts.state) <= size, "a taken block holds no more binary data than its size");

    const auto savedText = juce::String::fromUTF8 (static_cast<const char*> (savedAfter.getData()) + 8, (int) savedAfter.getSize() - 9);
    const auto defaultState = reloaded.apvts.state;
    reloaded.setStateInformation (savedAfter.getData(), (int) savedAfter.getSize());
    require (reloaded.apvts.state != defaultState, "the saved block is taken again", savedText);

    const auto savedState = juce::AudioProcessor::getXmlFromBinary (savedAfter.getData(), (int) savedAfter.getSize());
    const auto reloadedValues = rawValues (reloaded);

    for (size_t i = 0; i < values.size(); ++i)
        if (savedWithValue (*savedState, parameterIds[i]))
            require (juce::exactlyEqual (reloadedValues[i], values[i]),
                     "the saved block reloads to the same values",
                     juce::String (parameterIds[i]) + ": " + juce::String (values[i]) + " restored, " + juce::String (reloadedValues[i]) + " reloaded from\n" + savedText);

    resetTo (reloaded, defaultBlock, defaultValues);
    resetTo (processor, startingBlock, startingValues);
    return 0;
}
