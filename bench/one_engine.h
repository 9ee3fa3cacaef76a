// The main of a bench whose benchmarks run on one engine, as a game does.
#pragma once

#include "engine/engine.h"

#include <benchmark/benchmark.h>

// Makes the engine, runs the benchmarks the arguments pick and gives the exit status.
inline int runBenchmarksOnOneEngine(int argc, char** argv) {
    hd::EngineDef def;
    def.designSize = {960, 640};
    hd::Engine engine(def);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
