// Cost of one frame of particle work: 1,000 live particles advanced by one step,
// and the same particles turned into triangles for the render queue.
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "one_engine.h"

#include <benchmark/benchmark.h>

namespace {

// The scene burst's settings with a capacity of 1,000 and a life long enough to
// keep every particle alive for the whole measurement.
std::unique_ptr<hd::ParticleSystem> makeFullSystem() {
    auto system = hd::ParticleSystem::createExplosion(1000);
    system->setRadialAccel(-460);
    system->setRadialAccelVar(740);
    system->setSpeed(250);
    system->setSpeedVar(445);
    system->setTangentialAccel(-460);
    system->setLife(1e6f);
    system->setLifeVar(0);
    system->setStartSize(70);
    system->setStartSizeVar(30);
    system->setEndSize(50);
    system->setEndSizeVar(30);
    system->setStartColor({105, 0, 255, 0.5f});
    system->setStartColorVar({100, 105, 0, 1});
    system->setEndColorVar({105, 0, 255, 0.5f});
    system->setBlendAdditive(true);
    for (int i = 0; i < 10; ++i)
        system->update(1 / 30.0f);
    return system;
}

void BM_ParticlesUpdate1000(benchmark::State& state) {
    auto system = makeFullSystem();
    if (system->particleCount() != 1000)
        state.SkipWithError("system did not fill");
    for (auto _ : state) {
        system->update(1e-6f);
        benchmark::DoNotOptimize(system.get());
    }
    state.SetItemsProcessed(state.iterations() * system->particleCount());
}
BENCHMARK(BM_ParticlesUpdate1000);

void BM_ParticlesDraw1000(benchmark::State& state) {
    auto system = makeFullSystem();
    hd::RenderQueue queue;
    for (auto _ : state) {
        queue.clear();
        system->draw(queue, system->nodeToParentTransform());
        benchmark::DoNotOptimize(queue);
    }
    state.SetItemsProcessed(state.iterations() * system->particleCount());
}
BENCHMARK(BM_ParticlesDraw1000);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksOnOneEngine(argc, argv);
}
