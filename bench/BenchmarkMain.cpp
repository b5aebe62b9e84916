/*
 * Runs every registered benchmark through a reporter that keeps the usual console table and also
 * records one figure per benchmark name, then prints a summary that judges those figures against
 * fixed targets. The library calls ReportRuns as runs finish, and the figures map is the only
 * state it shares with printSummary. printSummary must therefore come after
 * RunSpecifiedBenchmarks. It rebuilds names such as "processBlock/cd/512" and skips any benchmark
 * that did not run, for example one left out by a filter.
 */
#include "BenchmarkFigures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <utility>

namespace
{
    // Used only to turn seconds per sample into a real-time factor and into the capture budget.
    constexpr double sampleRate = 48000.0;
    // The summary builds benchmark names from these sizes, so they must match the sizes the
    // benchmarks are registered with.
    const int blockSizes[] = { 64, 512, 4096 };

    // Targets, as multiples of the floor or in seconds.
    constexpr double cdTimesCopy = 3.0;
    constexpr double modulatedTimesFloor = 1.5; // Record and Tape: copy plus their maths
    constexpr double minimumRealTimeFactor = 100.0;
    constexpr double captureBudgetShare = 0.1; // of a 64-sample block at 48 kHz
    constexpr double blockFrameBudget = 25.0e-9; // an idle processor given an empty block
    // The full repaint's budget at the opening and the largest window size, and at the largest on
    // displays scaled by 2 and 3 (benchmark arguments: width, height, display scale in percent).
    constexpr std::pair<const char*, double> repaintTargets[] = { { "paintEditor/1000/351", 0.0005 },
                                                                  { "paintEditor/1450/510", 0.001 },
                                                                  { "paintEditorScaled/1450/510/200", 0.003 },
                                                                  { "paintEditorScaled/1450/510/300", 0.006 } };
} // namespace

void BenchmarkFigures::ReportRuns (const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns (runs);

    for (const auto& run : runs)
    {
        // Error runs and aggregate rows such as mean or median are skipped, so only measured
        // iterations become figures.
        if (run.error_occurred || run.run_type != Run::RT_Iteration)
            continue;

        const auto counter = run.counters.find (perSampleCounter);
        // The counter already holds seconds per sample. A benchmark without it, such as
        // blockFrame, falls back to CPU seconds divided by iterations.
        const auto figure = counter != run.counters.end() ? counter->second.value
                                                          : run.cpu_accumulated_time / (double) run.iterations;
        const auto name = run.benchmark_name();
        const auto known = figures.find (name);

        // With repetitions, the best run stands for the code; the others measured the machine.
        if (known == figures.end() || figure < known->second)
            figures[name] = figure;
    }
}

void BenchmarkFigures::printSummary() const
{
    // A figure of -1 marks a benchmark that never reported, since no measured time is negative.
    const auto find = [this] (const std::string& name) -> double {
        const auto known = figures.find (name);
        return known != figures.end() ? known->second : -1.0;
    };

    const auto verdict = [] (bool met) { return met ? "met" : "MISSED"; };

    const auto decimals = [] (double value, int places) {
        char text[32];
        std::snprintf (text, sizeof (text), "%.*f", places, value);
        return std::string (text);
    };

    std::printf ("\n%-8s %6s %12s %12s %8s %8s %12s %8s\n", "engine", "block", "ns/sample", "floor ns", "ratio", "target", "x real time", "");

    for (const auto* engine : { "idle", "cd", "record", "tape" })
    {
        for (const auto blockSize : blockSizes)
        {
            const auto size = std::to_string (blockSize);
            const auto perSample = find (std::string ("processBlock/") + engine + "/" + size);

            if (perSample < 0.0)
                continue;

            const std::string name (engine);
            const auto copy = find ("copyBlock/" + size);
            // Idle and CD have no per-sample maths, so it counts as 0 and their floor is the copy
            // alone.
            const auto maths = name == "record" ? find ("recordMaths/" + size) : name == "tape" ? find ("tapeMaths/" + size)
                                                                                                : 0.0;
            const bool floorMeasured = copy >= 0.0 && maths >= 0.0; // not when filtered out
            const auto floor = copy + maths;
            // Idle gets no ratio target. Record and Tape get 1.5 only when their maths was
            // measured above zero. Every engine must still meet the real-time factor.
            const auto targetRatio = ! floorMeasured ? 0.0 : name == "cd" ? cdTimesCopy
                                                         : maths > 0.0    ? modulatedTimesFloor
                                                                          : 0.0;
            // For example, 20 ns per sample gives 1 / (20e-9 * 48000), about 1042 times real time,
            // which meets the 100 minimum.
            const auto realTimeFactor = 1.0 / (perSample * sampleRate);
            const auto ratio = perSample / floor;

            bool met = realTimeFactor >= minimumRealTimeFactor;

            if (targetRatio > 0.0)
                met = met && ratio <= targetRatio;

            // The strings from decimals are temporaries, and their c_str pointers stay valid until
            // this printf call finishes.
            std::printf ("%-8s %6d %12.3f %12s %8s %8s %12.0f %8s\n",
                         engine,
                         blockSize,
                         perSample * 1e9,
                         floorMeasured ? decimals (floor * 1e9, 3).c_str() : "-",
                         floorMeasured ? decimals (ratio, 2).c_str() : "-",
                         targetRatio > 0.0 ? ("<= " + decimals (targetRatio, 1)).c_str() : "-",
                         realTimeFactor,
                         verdict (met));
        }
    }

    if (const auto frame = find ("blockFrame"); frame >= 0.0)
        std::printf ("\nfixed cost of every block (empty block): %.1f ns (target <= %.0f ns) %s\n", frame * 1e9, blockFrameBudget * 1e9, verdict (frame <= blockFrameBudget));

    if (const auto capture = find ("captureTwoSecondLoop"); capture >= 0.0)
    {
        // For example, 0.1 * 64 / 48000 gives a budget of about 133.3 µs.
        const auto budget = captureBudgetShare * 64.0 / sampleRate;
        std::printf ("2 s capture in a 64-sample block: %.1f us (target < %.1f us) %s\n", capture * 1e6, budget * 1e6, verdict (capture < budget));
    }

    // Each key is a full benchmark name with its arguments, so a size or scale that is registered
    // differently is simply not found.
    for (const auto& [name, targetSeconds] : repaintTargets)
    {
        if (const auto paint = find (name); paint >= 0.0)
            std::printf ("full repaint, %s: %.3f ms (target <= %g ms) %s\n", name, paint * 1e3, targetSeconds * 1e3, verdict (paint <= targetSeconds));
    }
}

int main (int argc, char** argv)
{
    // The editor needs JUCE's message manager; no display is opened.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    // Arguments the library does not recognise end the program with status 1 before any benchmark
    // runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    BenchmarkFigures figures;
    benchmark::RunSpecifiedBenchmarks (&figures);
    benchmark::Shutdown();

    // The reporter still holds every figure after Shutdown, so the summary prints below the
    // library's table.
    figures.printSummary();
    return 0;
}
