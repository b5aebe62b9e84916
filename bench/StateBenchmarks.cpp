// setStateInformation on each crafted block of the state tests: how long a host's loading thread
// waits on a damaged or hostile block, whether it is taken or refused.

#include "SavedBlocks.h"
#include "processor/VantroAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    void restoreCrafted (benchmark::State& state, const SavedBlocks::CraftedCase& crafted)
    {
        const auto block = crafted.make();
        VantroAudioProcessor processor;

        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        state.counters["bytes"] = (double) block.getSize();
    }

    const bool registered = [] {
        for (const auto& crafted : SavedBlocks::craftedCases())
            benchmark::RegisterBenchmark ((std::string ("setState/") + crafted.name).c_str(), restoreCrafted, crafted)
                ->Unit (benchmark::kMillisecond);

        return true;
    }();
} // namespace
