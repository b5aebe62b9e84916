// Writes the fuzzer's seed corpus into the folder given: blocks saved by the processor in several
// settings, well-formed documents that a restore must also survive (another root, duplicate,
// unknown or value-less parameters, values out of range or not numbers), and the small ones among
// the state tests' crafted blocks.

#include "FuzzProcess.h"
#include "RawParameters.h"
#include "SavedBlocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Crafted blocks up to this size join the seeds (those at the nesting limit, not those at the
    // size limit): a corpus of 16 KB inputs would slow the fuzzer several times over, and it grows
    // its own inputs up to the size limit.
    constexpr size_t maxCraftedSeedBytes = 4096;

    void writeSeed (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& block)
    {
        folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
    }

    juce::MemoryBlock savedBlock (std::initializer_list<std::pair<const char*, float>> rawValues)
    {
        VantroAudioProcessor processor;

        for (const auto& [id, rawValue] : rawValues)
            setRawParameter (processor, id, rawValue);

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock documentBlock (const juce::String& rootName, std::initializer_list<std::pair<const char*, const char*>> params)
    {
        juce::XmlElement root (rootName);

        for (const auto& [id, value] : params)
        {
            auto* param = root.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);

            if (value != nullptr)
                param->setAttribute ("value", value);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }
} // namespace

int main (int argc, char** argv)
{
    const auto folder = seedFolderFromArguments (argc, argv);
    keepJuceRunning();

    writeSeed (folder, "fresh", savedBlock ({}));
    writeSeed (folder, "tape-random-250", savedBlock ({ { ParameterIDs::media, 2.0f }, { ParameterIDs::time, 250.0f }, { ParameterIDs::timeMode, 2.0f } }));
    writeSeed (folder, "record-free-2000-skip", savedBlock ({ { ParameterIDs::media, 1.0f }, { ParameterIDs::timeMode, 1.0f }, { ParameterIDs::time, 2000.0f }, { ParameterIDs::skip, 1.0f } }));
    writeSeed (folder, "cd-sync-10", savedBlock ({ { ParameterIDs::time, 10.0f } }));

    writeSeed (folder, "other-root", documentBlock ("SOMETHING_ELSE", { { "media", "1.0" }, { "time", "300.0" } }));
    writeSeed (folder, "duplicates-and-strangers", documentBlock ("VANTRO_STATE", { { "time", "50.0" }, { "time", "60.0" }, { "volume", "11.0" } }));
    writeSeed (folder, "without-values", documentBlock ("VANTRO_STATE", { { "media", nullptr }, { "skip", "" }, { "time", nullptr }, { "timeMode", "" } }));
    writeSeed (folder, "out-of-range", documentBlock ("VANTRO_STATE", { { "media", "7" }, { "skip", "0.7" }, { "time", "5000" }, { "timeMode", "-3" } }));
    writeSeed (folder, "not-numbers", documentBlock ("VANTRO_STATE", { { "media", "nan" }, { "skip", "inf" }, { "time", "-inf" }, { "timeMode", "two" } }));

    for (const auto& crafted : SavedBlocks::craftedCases())
        if (const auto block = crafted.make(); block.getSize() <= maxCraftedSeedBytes)
            writeSeed (folder, crafted.name, block);

    return 0;
}
