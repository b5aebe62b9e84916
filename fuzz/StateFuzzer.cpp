// Feeds arbitrary bytes to setStateInformation, as a host restoring a damaged or foreign project
// would, and checks what the processor makes of them:
// - a block that is refused changes nothing: the same values, the same saved block;
// - a block that is taken leaves every parameter inside its range, and the block saved after it
//   is taken by a fresh processor with the same values (but for a parameter saved without a
//   value, which a restore sets to its default).
// Crashes and sanitizer reports end the run on their own.

#include "processor/VantroAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    const char* const parameterIds[] = { "media", "timeMode", "time", "skip" };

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
            values[i] = processor.apvts.getRawParameterValue (parameterIds[i])->load();

        return values;
    }

    bool sameBits (const Values& a, const Values& b) { return std::memcmp (a.data(), b.data(), sizeof (Values)) == 0; }

    // Starts away from the defaults, so that "changes nothing" and "keeps its value" can be told
    // apart from a reset.
    void setStartingValues (VantroAudioProcessor& processor)
    {
        const std::pair<const char*, float> startingValues[] = { { "media", 1.0f }, { "timeMode", 2.0f }, { "time", 777.0f }, { "skip", 1.0f } };

        for (const auto& [id, rawValue] : startingValues)
        {
            auto* parameter = processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
        }
    }

    bool isOneOf (float value, std::initializer_list<float> allowed)
    {
        return std::any_of (allowed.begin(), allowed.end(), [value] (float a) { return juce::exactlyEqual (value, a); });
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
} // namespace

// The entry points that libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameters and the value-tree state need JUCE's message manager; it lives for the whole run.
    static const auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    VantroAudioProcessor processor;
    setStartingValues (processor);
    juce::MemoryBlock savedBefore;
    processor.getStateInformation (savedBefore);
    const auto valuesBefore = rawValues (processor);
    const auto stateBefore = processor.apvts.state;

    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock savedAfter;
    processor.getStateInformation (savedAfter);
    const auto values = rawValues (processor);

    // A block that is taken replaces the state tree: the tree is then another object.
    if (processor.apvts.state == stateBefore)
    {
        require (sameBits (values, valuesBefore), "a refused block changed a parameter");
        require (savedAfter == savedBefore, "a refused block changed the saved state");
        return 0;
    }

    require (isOneOf (values[0], { 0.0f, 1.0f, 2.0f }), "media is 0, 1 or 2");
    require (isOneOf (values[1], { 0.0f, 1.0f, 2.0f }), "timeMode is 0, 1 or 2");
    require (values[2] >= 10.0f && values[2] <= 2000.0f, "time is within 10..2000 ms");
    require (isOneOf (values[3], { 0.0f, 1.0f }), "skip is 0 or 1");

    const auto savedText = juce::String::fromUTF8 (static_cast<const char*> (savedAfter.getData()) + 8, (int) savedAfter.getSize() - 9);
    VantroAudioProcessor reloaded;
    const auto freshState = reloaded.apvts.state;
    reloaded.setStateInformation (savedAfter.getData(), (int) savedAfter.getSize());
    require (reloaded.apvts.state != freshState, "the saved block is taken again", savedText);

    const auto savedState = juce::AudioProcessor::getXmlFromBinary (savedAfter.getData(), (int) savedAfter.getSize());
    const auto reloadedValues = rawValues (reloaded);

    for (size_t i = 0; i < values.size(); ++i)
        if (savedWithValue (*savedState, parameterIds[i]))
            require (juce::exactlyEqual (reloadedValues[i], values[i]),
                     "the saved block reloads to the same values",
                     juce::String (parameterIds[i]) + ": " + juce::String (values[i]) + " restored, " + juce::String (reloadedValues[i]) + " reloaded from\n" + savedText);

    return 0;
}
