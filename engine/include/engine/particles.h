// Particle systems: a gravity-mode emitter node for sparkles, bursts and
// showers. Particles live in the parent's space from the moment they are
// emitted, so moving the system moves where new particles start, not the
// ones already flying. Colours are kept exactly as given (components may lie
// far outside 0-1) and clamped to 0-1 only when drawn.
#pragma once

#include "engine/math.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/textures.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd {

// Every parameter of an emitter. Angles are in degrees counter-clockwise from
// the +x axis (90 is up); times in seconds; sizes in design units; every
// "Var" field spreads its value uniformly by plus or minus that amount.
struct ParticleDef {
    // Emission ends after this long; kForever emits until stopped.
    static constexpr float kForever = -1;
    // An end size of kSameAsStart keeps each particle at its start size.
    static constexpr float kSameAsStart = -1;

    int totalParticles = 100; // the most particles alive at once
    float duration = kForever;
    float emissionRate = 10; // particles per second
    float life = 1, lifeVar = 0;
    float speed = 100, speedVar = 0;
    float angle = 90, angleVar = 0;
    Vec2 gravity;                              // acceleration in units per second squared
    float radialAccel = 0, radialAccelVar = 0; // positive pushes away from the emission point
    float tangentialAccel = 0, tangentialAccelVar = 0; // positive turns counter-clockwise
    float startSize = 10, startSizeVar = 0;
    float endSize = kSameAsStart, endSizeVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar;
    Color4F endColor{1, 1, 1, 1}, endColorVar;
    Vec2 posVar;         // start positions spread over plus or minus this around the emitter
    std::string texture; // picture name; empty draws flat-coloured squares
    bool additive = false;
};

class ParticleSystem : public Node {
public:
    // A system from a definition; it starts emitting as soon as its scene runs.
    static std::unique_ptr<ParticleSystem> create(const ParticleDef& def = {});
    // A one-shot burst of `count` particles at the centre of the view.
    static std::unique_ptr<ParticleSystem> createExplosion(int count);
    // A gentle endless emitter of about `count` live particles at the centre of the view.
    static std::unique_ptr<ParticleSystem> createFlower(int count);
    // A system from a particle file (see docs/particle-format.md); an empty, harmless
    // system if the file is missing or malformed.
    static std::unique_ptr<ParticleSystem> createFromFile(const std::string& plistName);

    explicit ParticleSystem(const ParticleDef& def);
    ~ParticleSystem() override;

    // The current definition.
    const ParticleDef& definition() const { return def_; }

    // Capacity; live particles beyond a smaller capacity are dropped.
    void setTotalParticles(int count);
    int totalParticles() const { return def_.totalParticles; }
    void setLife(float seconds) { def_.life = seconds; }
    void setLifeVar(float seconds) { def_.lifeVar = seconds; }
    void setSpeed(float speed) { def_.speed = speed; }
    void setSpeedVar(float speed) { def_.speedVar = speed; }
    void setAngle(float degrees) { def_.angle = degrees; }
    void setAngleVar(float degrees) { def_.angleVar = degrees; }
    void setGravity(Vec2 gravity) { def_.gravity = gravity; }
    void setRadialAccel(float accel) { def_.radialAccel = accel; }
    void setRadialAccelVar(float accel) { def_.radialAccelVar = accel; }
    void setTangentialAccel(float accel) { def_.tangentialAccel = accel; }
    void setTangentialAccelVar(float accel) { def_.tangentialAccelVar = accel; }
    void setStartSize(float size) { def_.startSize = size; }
    void setStartSizeVar(float size) { def_.startSizeVar = size; }
    void setEndSize(float size) { def_.endSize = size; }
    void setEndSizeVar(float size) { def_.endSizeVar = size; }
    void setStartColor(Color4F color) { def_.startColor = color; }
    void setStartColorVar(Color4F color) { def_.startColorVar = color; }
    void setEndColor(Color4F color) { def_.endColor = color; }
    void setEndColorVar(Color4F color) { def_.endColorVar = color; }
    void setPosVar(Vec2 var) { def_.posVar = var; }
    // Seconds of emission after each start; ParticleDef::kForever for no end.
    void setDuration(float seconds) { def_.duration = seconds; }
    void setEmissionRate(float perSecond) { def_.emissionRate = perSecond; }
    // Takes a picture through the picture cache; a missing picture draws flat squares.
    void setTexture(const std::string& picture);
    // Takes a texture directly.
    void setTexture(TexturePtr texture);
    const TexturePtr& texture() const { return texture_; }
    // Additive blending (source alpha, one) or normal alpha blending.
    void setBlendAdditive(bool additive) { def_.additive = additive; }
    void setBlendMode(BlendMode mode) { def_.additive = mode == BlendMode::Additive; }
    BlendMode blendMode() const { return def_.additive ? BlendMode::Additive : BlendMode::Normal; }
    // Reseeds the random source (every system starts from the same seed).
    void setSeed(uint64_t seed) { rng_ = seed; }

    // Starts emitting again for a full duration; live particles carry on.
    void start();
    // Stops emitting; live particles finish their life.
    void stop();
    // Drops every live particle and starts emitting afresh.
    void resetSystem();
    // Whether the system is emitting.
    bool isActive() const { return active_; }
    // Number of live particles.
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // A live particle's state, for inspection.
    struct ParticleState {
        Vec2 position; // in the parent's space
        Vec2 velocity;
        float size;
        Color4F color; // unclamped
        float lifeLeft;
    };
    ParticleState particle(int index) const;

    void update(float dt) override;
    void draw(RenderQueue& queue, const Affine& world) override;

private:
    // Plain data so that a frame's update is a tight loop over one array.
    struct Particle {
        float x, y;   // offset from the emission point
        float ox, oy; // emission point in the parent's space
        float vx, vy;
        float radial, tangential;
        float size, dSize;
        float r, g, b, a;
        float dr, dg, db, da;
        float life;
    };

    void emitOne();
    float random11();

    ParticleDef def_;
    TexturePtr texture_;
    std::vector<Particle> particles_;
    bool active_ = true;
    double elapsed_ = 0;
    double owed_ = 0; // particles due but not yet emitted
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

} // namespace hd
