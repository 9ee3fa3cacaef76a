// One frame of a scene-sized tree: 200 sprites, 50 running action sequences and
// 1,000 live particles, updated by the director on the 1/30 s step.
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/textures.h"
#include "one_engine.h"

#include <benchmark/benchmark.h>

using namespace hd;

namespace {

// The returned pointer does not own the particle system: the scene handed to the director holds
// it, so it is good only until the next reset. The reset at the top lets each call start from a
// fresh tree.
ParticleSystem* buildSceneSizedTree() {
    auto& d = Director::instance();
    d.reset();
    d.setAnimationInterval(1.0 / 30);
    auto scene = std::make_unique<Scene>();
    auto* layer = scene->add(std::make_unique<Layer>());
    for (int i = 0; i < 200; ++i) {
        auto* s = layer->add(Sprite::create(), i % 20);
        s->setContentSize({80, 80});
        s->setPosition({static_cast<float>(i * 4 % 960), static_cast<float>(i * 7 % 640)});
        // Every fourth of the 200 sprites gives the 50 sequences. One pass lasts 0.4 + 0.3 + 0.2 +
        // 0.4 + 0.3 = 1.6 s, or 48 steps, and undoes its own move and scale, so sprites do not
        // drift however long the run.
        if (i % 4 == 0)
            s->runAction(repeatForever(sequence(moveBy(0.4, {10, 0}), scaleTo(0.3, 1.1f),
                                                delayTime(0.2), callFunc([] {}),
                                                moveBy(0.4, {-10, 0}), scaleTo(0.3, 1.0f))));
    }
    ParticleDef def;
    def.totalParticles = 1000;
    // At this rate one 1/30 s step is due about 3,333 particles, more than the capacity of 1,000.
    def.emissionRate = 100000; // fill up at once, then keep it full
    def.life = 1000;
    def.speed = 20;
    def.angleVar = 180;
    def.gravity = {0, -5};
    def.radialAccel = 3;
    def.tangentialAccel = 2;
    auto* particles = layer->add(ParticleSystem::create(def), 30);
    d.runWithScene(std::move(scene));
    // Warm-up outside the timed loop, so entering the scene and filling the particle system are
    // not measured.
    for (int i = 0; i < 10; ++i)
        d.tick();
    return particles;
}

void BM_SceneFrameUpdate(benchmark::State& state) {
    setLogToStderr(false);
    ParticleSystem* particles = buildSceneSizedTree();
    auto& d = Director::instance();
    for (auto _ : state)
        d.tick();
    // Read before the reset below, which ends the tree that holds the particles.
    state.counters["live_particles"] = static_cast<double>(particles->particleCount());
    state.counters["frames"] = static_cast<double>(d.frame());
    d.reset();
}
BENCHMARK(BM_SceneFrameUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksOnOneEngine(argc, argv);
}
