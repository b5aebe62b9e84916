#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

/** Collects each benchmark's figure while the console shows the usual table, then prints every
    processing figure beside its floor and every target as met or missed. */
class BenchmarkFigures : public benchmark::ConsoleReporter
{
public:
    /** Counter holding seconds per stereo sample. */
    static constexpr const char* perSampleCounter = "perSample";

    void ReportRuns (const std::vector<Run>& runs) override;

    void printSummary() const;

private:
    // Seconds per stereo sample, or per iteration for benchmarks without the counter, by name.
    std::map<std::string, double> figures;
};
