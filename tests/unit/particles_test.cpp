/*
 * Steps particle systems with fixed frame times and compares their counts, positions, colours and
 * draw commands with values worked out by hand. The tests up to the particle files fill a
 * ParticleDef, create a system from it and call update directly, with no scene or director. The
 * file tests write small property lists into a temporary folder, load them with createFromFile and
 * read the warnings from a log sink that lives as long as the fixture. The last test puts systems
 * into a running layer, where whole frames advance them and a visit of the scene draws them.
 */
#include "engine/assets.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using hd::Color4F;
using hd::ParticleDef;
using hd::ParticleSystem;
using hd::Vec2;

// Simulates dt * frames seconds in equal steps. The step size matters: emission and ageing happen
// per update, so one long step is a case of its own.
void run(ParticleSystem& system, float dt, int frames) {
    for (int i = 0; i < frames; ++i)
        system.update(dt);
}

// A definition whose particles live long enough not to die during a test.
ParticleDef longLived() {
    ParticleDef def;
    def.life = 100;
    // Without speed a particle stays at its emission point unless a test adds an acceleration, so
    // positions can be compared exactly.
    def.speed = 0;
    return def;
}

// Positive when b points counter-clockwise of a, negative when clockwise, and zero when the two
// are parallel.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
// Positive when b points along a, negative when it points against it.
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Collects warnings so tests can check what a bad file reports.
class LogCapture {
public:
    // Keeps only warnings tagged "assets", so other log traffic cannot upset the checks that count
    // lines. The sink holds this, so the object has to stay where it is while the sink is
    // registered.
    LogCapture() {
        hd::setLogToStderr(false);
        id_ = hd::addLogSink(
            [this](hd::LogPriority priority, std::string_view tag, std::string_view text) {
                if (priority == hd::LogPriority::Warn && tag == "assets")
                    lines.emplace_back(text);
            });
    }
    ~LogCapture() {
        hd::removeLogSink(id_);
        hd::setLogToStderr(true);
    }
    // Looks for the text anywhere in a line, so callers can name just the part that matters.
    bool contains(const std::string& text) const {
        for (auto& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

// ---- Emission ----

struct EmissionCase {
    const char* name;
    float rate;
    float duration;
    // The most particles that may be alive at one time.
    int total;
    // dt times frames is the simulated time, which may run well past the duration.
    float dt;
    int frames;
    int expected;
};

TEST(ParticleEmission, CountFollowsRateDurationAndCapacity) {
    // The expected count is the rate times the emitting time, held to the capacity. Ten per second
    // for 0.5 s gives 5 even though the run lasts 1 s. A single 1 s frame with a duration of 0.1 s
    // gives 100 * 0.1 = 10 and not 100, so the emitting time is cut inside a frame as well.
    const EmissionCase cases[] = {
        {"rate over one second", 10, ParticleDef::kForever, 100, 0.1f, 10, 10},
        {"rate at 30 fps", 30, ParticleDef::kForever, 100, 1 / 30.0f, 30, 30},
        {"duration cuts emission", 10, 0.5f, 100, 0.1f, 10, 5},
        {"capacity caps emission", 100, ParticleDef::kForever, 20, 0.1f, 10, 20},
        {"one long frame counts only the duration", 100, 0.1f, 100, 1.0f, 1, 10},
        {"burst emits its whole count", 5000, 0.1f, 500, 1 / 30.0f, 10, 500},
        {"no rate, no particles", 0, ParticleDef::kForever, 100, 0.1f, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleDef def = longLived();
        def.emissionRate = c.rate;
        def.duration = c.duration;
        def.totalParticles = c.total;
        auto system = ParticleSystem::create(def);
        run(*system, c.dt, c.frames);
        EXPECT_EQ(system->particleCount(), c.expected);
    }
}

TEST(ParticleEmission, FiniteDurationEndsActivity) {
    ParticleDef def = longLived();
    def.duration = 0.5f;
    auto system = ParticleSystem::create(def);
    EXPECT_TRUE(system->isActive());
    // Checked at 0.4 s and then at 0.6 s. The end at exactly 0.5 s is stepped over because sums of
    // 0.1f need not hit it precisely.
    run(*system, 0.1f, 4);
    EXPECT_TRUE(system->isActive());
    run(*system, 0.1f, 2);
    EXPECT_FALSE(system->isActive());
}

TEST(ParticleEmission, FullSystemDoesNotCatchUpLater) {
    // Particles due while the system is full are dropped, not saved for a flood later.
    ParticleDef def = longLived();
    def.totalParticles = 2;
    def.emissionRate = 10;
    auto system = ParticleSystem::create(def);
    // Ten particles fall due in this second but only two fit.
    run(*system, 0.1f, 10);
    ASSERT_EQ(system->particleCount(), 2);
    // With room for eight more, the next 0.1 s may add only the one particle due in it: 2 + 1 = 3.
    // A saved backlog would fill all ten places.
    system->setTotalParticles(10);
    system->update(0.1f);
    EXPECT_EQ(system->particleCount(), 3);
}

// ---- Start, stop and restart ----

TEST(ParticleControl, StopKeepsLiveParticlesUntilTheirLifeEnds) {
    ParticleDef def;
    def.emissionRate = 10;
    def.life = 1;
    def.speed = 0;
    auto system = ParticleSystem::create(def);
    // The oldest particle has lived about 0.5 s here. Three more frames bring it to 0.8 s, still
    // under its life of 1 s; the ten after that take even the youngest past it.
    run(*system, 0.1f, 5);
    ASSERT_EQ(system->particleCount(), 5);
    system->stop();
    EXPECT_FALSE(system->isActive());
    run(*system, 0.1f, 3);
    EXPECT_EQ(system->particleCount(), 5) << "no new particles, and none has died yet";
    run(*system, 0.1f, 10);
    EXPECT_EQ(system->particleCount(), 0);
}

TEST(ParticleControl, StoppedBeforeFirstFrameEmitsNothing) {
    auto system = ParticleSystem::createExplosion(50);
    // Stopping before the first update must cancel the whole burst, since the system is active
    // from creation on.
    system->stop();
    run(*system, 1 / 30.0f, 30);
    EXPECT_EQ(system->particleCount(), 0);
}

TEST(ParticleControl, ResetDropsLiveParticlesAndBurstsAgain) {
    ParticleDef def = longLived();
    def.totalParticles = 40;
    def.duration = 0.1f;
    // 400 per second for 0.1 s is 40, exactly the capacity. The second burst can therefore reach
    // 40 only if the reset really removed the old particles.
    def.emissionRate = 400;
    auto system = ParticleSystem::create(def);
    run(*system, 1 / 30.0f, 6);
    ASSERT_EQ(system->particleCount(), 40);
    ASSERT_FALSE(system->isActive());

    // Starts the duration again as well as clearing the particles, so the system is active until
    // another 0.1 s has been emitted.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->particleCount(), 0);
    run(*system, 1 / 30.0f, 6);
    EXPECT_EQ(system->particleCount(), 40);
    EXPECT_FALSE(system->isActive());
}

TEST(ParticleControl, StartEmitsAgainWithoutDroppingLiveParticles) {
    ParticleDef def = longLived();
    def.totalParticles = 100;
    def.duration = 0.1f;
    // Each start yields 100 * 0.1 = 10 particles, and the capacity of 100 leaves room for both
    // lots.
    def.emissionRate = 100;
    auto system = ParticleSystem::create(def);
    run(*system, 0.05f, 4);
    ASSERT_EQ(system->particleCount(), 10);
    // Unlike a reset, this restarts the emission time and leaves the live particles alone, hence
    // 10 + 10 below.
    system->start();
    run(*system, 0.05f, 4);
    EXPECT_EQ(system->particleCount(), 20);
}

TEST(ParticleControl, ExplosionPresetBurstsOnceAtViewCentre) {
    auto system = ParticleSystem::createExplosion(500);
    EXPECT_EQ(system->position(), (Vec2{480, 320}));
    EXPECT_EQ(system->totalParticles(), 500);
    EXPECT_GE(system->definition().duration, 0) << "a burst has a finite duration";
    // Four frames, about 0.13 s, are enough for the whole burst to be out and the system to be
    // inactive.
    run(*system, 1 / 30.0f, 4);
    EXPECT_EQ(system->particleCount(), 500);
    EXPECT_FALSE(system->isActive());
    // Five more seconds outlast the life of every particle, and no new ones come because the
    // duration is over.
    run(*system, 1 / 30.0f, 150);
    EXPECT_EQ(system->particleCount(), 0) << "a one-shot burst fades away on its own";
}

TEST(ParticleControl, FlowerPresetKeepsEmitting) {
    auto system = ParticleSystem::createFlower(10);
    // A negative duration means that emission has no end.
    EXPECT_LT(system->definition().duration, 0);
    EXPECT_EQ(system->definition().startSizeVar, 10);
    // Twenty seconds of running: the system must still hold live particles and must keep within
    // its capacity of 10 throughout the refilling.
    run(*system, 1 / 30.0f, 30 * 20);
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(system->particleCount(), 3);
    EXPECT_LE(system->particleCount(), 10);
}

// ---- Life ----

TEST(ParticleLife, ParticlesDieWhenTheirLifeRunsOut) {
    ParticleDef def;
    def.totalParticles = 50;
    def.duration = 0.05f;
    // 1000 per second for 0.05 s puts all 50 out in a single frame, so they share one birth time.
    def.emissionRate = 1000;
    def.life = 0.5f;
    def.lifeVar = 0.2f;
    def.speed = 0;
    auto system = ParticleSystem::create(def);
    system->update(0.05f);
    ASSERT_EQ(system->particleCount(), 50);
    for (int i = 0; i < system->particleCount(); ++i) {
        // Lives range from 0.5 - 0.2 = 0.3 s to 0.5 + 0.2 = 0.7 s. The frame that emits a particle
        // also ages it, which takes off 0.05 s before the first look.
        float left = system->particle(i).lifeLeft;
        EXPECT_GE(left, 0.3f - 0.05f - 1e-4f);
        EXPECT_LE(left, 0.7f - 0.05f + 1e-4f);
    }
    run(*system, 0.05f, 4); // 0.25 s: none has reached the shortest life
    EXPECT_EQ(system->particleCount(), 50);
    run(*system, 0.05f, 10); // 0.75 s: all are past the longest
    EXPECT_EQ(system->particleCount(), 0);
}

TEST(ParticleLife, SizeAndColourReachTheirEndValues) {
    ParticleDef def;
    // With room for one particle, index 0 is the same particle throughout.
    def.totalParticles = 1;
    def.emissionRate = 10;
    def.life = 1;
    def.speed = 0;
    def.startSize = 40;
    def.endSize = 10;
    def.startColor = {0, 0, 0, 1};
    def.endColor = {1, 1, 1, 0};
    auto system = ParticleSystem::create(def);
    run(*system, 0.1f, 1); // emitted and aged by one frame
    run(*system, 0.1f, 8); // 0.9 s into its life
    ASSERT_EQ(system->particleCount(), 1);
    auto p = system->particle(0);
    // Values move in a straight line over the life: at 0.9 s of 1 s the size is 40 + (10 - 40) *
    // 0.9 = 13, red is 0.9 and alpha is 0.1.
    EXPECT_NEAR(p.size, 13, 0.01);
    EXPECT_NEAR(p.color.r, 0.9, 1e-4);
    EXPECT_NEAR(p.color.a, 0.1, 1e-4);
}

TEST(ParticleLife, SameAsStartEndSizeKeepsEachParticlesSize) {
    ParticleDef def = longLived();
    def.startSize = 30;
    def.startSizeVar = 10;
    def.endSize = ParticleDef::kSameAsStart;
    auto system = ParticleSystem::create(def);
    system->update(0.5f);
    // The variance gives start sizes between 20 and 40, so they are noted per particle and not
    // compared with one number.
    std::vector<float> before;
    for (int i = 0; i < system->particleCount(); ++i)
        before.push_back(system->particle(i).size);
    // With no emission after this and no deaths, index i still means the same particle in the
    // second loop.
    system->stop();
    run(*system, 1.0f, 5);
    ASSERT_EQ(system->particleCount(), static_cast<int>(before.size()));
    for (int i = 0; i < system->particleCount(); ++i)
        EXPECT_FLOAT_EQ(system->particle(i).size, before[static_cast<std::size_t>(i)]);
}

// ---- Motion ----

TEST(ParticleMotion, AccelerationsPushTheWayTheySay) {
    struct Case {
        const char* name;
        Vec2 gravity;
        float radial, tangential;
        // Checks a particle's offset from its emission point and its velocity.
        bool (*holds)(Vec2 offset, Vec2 velocity);
    };
    const Case cases[] = {
        {"gravity pulls down",
         {0, -100},
         0,
         0,
         [](Vec2, Vec2 v) { return v.y < 0 && std::abs(v.x) < 1e-3f; }},
        {"positive radial pushes outwards",
         {},
         100,
         0,
         [](Vec2 o, Vec2 v) { return dot(o, v) > 0 && std::abs(cross(o, v)) < 1e-3f; }},
        {"negative radial pulls inwards",
         {},
         -100,
         0,
         [](Vec2 o, Vec2 v) { return dot(o, v) < 0; }},
        {"positive tangential turns counter-clockwise",
         {},
         0,
         100,
         [](Vec2 o, Vec2 v) { return cross(o, v) > 0; }},
        {"negative tangential turns clockwise",
         {},
         0,
         -100,
         [](Vec2 o, Vec2 v) { return cross(o, v) < 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleDef def = longLived();
        def.totalParticles = 20;
        // 1000 per second fills all 20 places in the first 0.02 s frame, so every particle feels
        // the acceleration for the whole run.
        def.emissionRate = 1000;
        // With no start speed, the velocity read below comes from the accelerations alone.
        def.speed = 0;
        // Spreads the particles around the centre; radial and tangential pushes need an offset
        // from it to have a direction.
        def.posVar = {30, 30};
        def.gravity = c.gravity;
        def.radialAccel = c.radial;
        def.tangentialAccel = c.tangential;
        auto system = ParticleSystem::create(def);
        system->setPosition({200, 100});
        run(*system, 0.02f, 5);
        ASSERT_EQ(system->particleCount(), 20);
        for (int i = 0; i < system->particleCount(); ++i) {
            auto p = system->particle(i);
            // Measured from the system's position, which is the centre the radial and tangential
            // rows refer to. For a purely outward push the velocity is parallel to this offset, so
            // their cross product is close to zero.
            Vec2 offset = p.position - Vec2{200, 100};
            EXPECT_TRUE(c.holds(offset, p.velocity))
                << "offset " << offset.x << "," << offset.y << " velocity " << p.velocity.x << ","
                << p.velocity.y;
        }
    }
}

TEST(ParticleMotion, AngleSetsTheStartDirection) {
    // Angles are in degrees counter-clockwise from +x with y pointing up, so 90 sends a particle
    // up and -90 sends it down.
    const struct {
        float angle;
        Vec2 direction;
    } cases[] = {{0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {-90, {0, -1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        ParticleDef def = longLived();
        def.speed = 50;
        def.angle = c.angle;
        auto system = ParticleSystem::create(def);
        system->update(0.1f);
        ASSERT_EQ(system->particleCount(), 1);
        auto p = system->particle(0);
        // Not compared exactly: the cosine of a quarter turn comes out as a tiny number and not as
        // zero.
        EXPECT_NEAR(p.velocity.x, 50 * c.direction.x, 1e-3);
        EXPECT_NEAR(p.velocity.y, 50 * c.direction.y, 1e-3);
    }
}

TEST(ParticleMotion, EmittedParticlesStayWhereTheyWereEmitted) {
    ParticleDef def = longLived();
    def.totalParticles = 2;
    auto system = ParticleSystem::create(def);
    system->setPosition({100, 100});
    system->update(0.1f);
    // Moves the system between two emissions. The first particle must stay behind at (100, 100),
    // because positions are kept in the parent's space and not relative to the system.
    system->setPosition({500, 300});
    system->update(0.1f);
    ASSERT_EQ(system->particleCount(), 2);
    EXPECT_EQ(system->particle(0).position, (Vec2{100, 100}));
    EXPECT_EQ(system->particle(1).position, (Vec2{500, 300}));
}

TEST(ParticleMotion, SameSeedSameParticles) {
    ParticleDef def = longLived();
    def.totalParticles = 30;
    def.emissionRate = 300;
    def.speed = 100;
    def.speedVar = 50;
    def.angleVar = 180;
    def.posVar = {20, 20};
    auto a = ParticleSystem::create(def);
    auto b = ParticleSystem::create(def);
    auto c = ParticleSystem::create(def);
    // Set before the first update so that it governs all the random values. The other two systems
    // keep their initial seed and must therefore agree exactly.
    c->setSeed(12345);
    run(*a, 0.05f, 4);
    run(*b, 0.05f, 4);
    run(*c, 0.05f, 4);
    ASSERT_EQ(a->particleCount(), 30);
    ASSERT_EQ(b->particleCount(), 30);
    bool anyDifferent = false;
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(a->particle(i).position, b->particle(i).position);
        // One differing position is enough; asking for all of them to differ would ask more than a
        // seed promises.
        anyDifferent = anyDifferent || !(a->particle(i).position == c->particle(i).position);
    }
    EXPECT_TRUE(anyDifferent);
}

// ---- Drawing ----

TEST(ParticleDraw, UnnormalisedColoursAreClampedWhenDrawn) {
    // Each channel is held to 0 to 1, scaled by 255 and rounded: 105 gives 255, -3 gives 0, 0.5
    // gives 127.5 and so 128, and 0.2 gives 51.
    const struct {
        Color4F color;
        uint8_t r, g, b, a;
    } cases[] = {
        {{105, 0, 255, 0.5f}, 255, 0, 255, 128},
        {{-3, 0.5f, 1.5f, 1}, 0, 128, 255, 255},
        {{0.2f, 0.4f, 0.6f, 7}, 51, 102, 153, 255},
    };
    for (const auto& c : cases) {
        ParticleDef def = longLived();
        def.startColor = c.color;
        // Start and end are equal so that the colour does not drift as the particle ages.
        def.endColor = c.color;
        def.startSize = 10;
        auto system = ParticleSystem::create(def);
        system->setPosition({50, 60});
        system->update(0.1f);
        ASSERT_EQ(system->particleCount(), 1);
        // The particle keeps the colour exactly as given.
        EXPECT_EQ(system->particle(0).color, c.color);

        hd::RenderQueue queue;
        // The transform passed in is the one the system would have directly under an unmoved
        // parent.
        system->draw(queue, system->nodeToParentTransform());
        const auto& commands = queue.sorted();
        ASSERT_EQ(commands.size(), 1u);
        // Six vertices are the two triangles of one particle's quad.
        ASSERT_EQ(commands[0].vertices.size(), 6u);
        for (const auto& v : commands[0].vertices) {
            EXPECT_EQ(v.r, c.r);
            EXPECT_EQ(v.g, c.g);
            EXPECT_EQ(v.b, c.b);
            EXPECT_EQ(v.a, c.a);
        }
    }
}

TEST(ParticleDraw, QuadsSitAtParticlesInTheParentsSpace) {
    ParticleDef def = longLived();
    def.startSize = 10;
    def.additive = true;
    auto system = ParticleSystem::create(def);
    system->setPosition({50, 60});
    system->setScale(3); // the system's own transform does not apply to emitted particles
    system->update(0.1f);
    // A parent moved by (100, 0) on screen.
    hd::Affine parentWorld{1, 0, 0, 1, 100, 0};
    hd::RenderQueue queue;
    // The matrix includes the system's own position and scale, as it would during a visit, so draw
    // has to take them out again for particles already emitted.
    system->draw(queue, parentWorld * system->nodeToParentTransform());
    const auto& commands = queue.sorted();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].blend, hd::BlendMode::Additive);
    // Start values far outside the picture, so the first vertex replaces all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : commands[0].vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // The particle at (50, 60) under a parent moved by 100 has its centre at (150, 60). A size of
    // 10 then covers x 145 to 155 and y 55 to 65; with the system's scale applied the quad would
    // be 30 wide.
    EXPECT_NEAR(minX, 145, 1e-3);
    EXPECT_NEAR(maxX, 155, 1e-3);
    EXPECT_NEAR(minY, 55, 1e-3);
    EXPECT_NEAR(maxY, 65, 1e-3);
}

TEST(ParticleDraw, InvisibleParticlesAreNotDrawn) {
    ParticleDef def = longLived();
    def.startColor = {1, 1, 1, 0};
    def.endColor = {1, 1, 1, 0};
    auto system = ParticleSystem::create(def);
    system->update(0.1f);
    ASSERT_EQ(system->particleCount(), 1);
    hd::RenderQueue queue;
    system->draw(queue, {});
    // The particle is alive but fully transparent at both ends of its life, and it must not leave
    // even an empty command in the queue.
    EXPECT_TRUE(queue.sorted().empty());
}

// ---- Particle files ----

class ParticleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs that run side by side out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("hd_particles_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Replaces a file of the same name. The stream is a temporary that closes at the end of its
    // statement, so the text is completely written before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        std::ofstream(path) << text;
        return path.string();
    }
    // Wraps the body in the root and the dictionary the reader expects, so a test spells out only
    // its keys and values.
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    }

    std::filesystem::path dir_;
    // A member, so it listens from before SetUp until the fixture is destroyed and sees the
    // warnings of the whole test.
    LogCapture log_;
};

TEST_F(ParticleFileTest, ReadsEveryKey) {
    // Speed is written as an integer on purpose: a number setting must accept both number
    // elements. The start colour goes far beyond 1 and has to be stored as written, since clamping
    // belongs to drawing.
    auto path = write("full.plist", plist(R"(
        <key>maxParticles</key><integer>25</integer>
        <key>duration</key><real>0.2</real>
        <key>emissionRate</key><real>125</real>
        <key>life</key><real>0.4</real>
        <key>lifeVariance</key><real>0.1</real>
        <key>speed</key><integer>80</integer>
        <key>speedVariance</key><real>20</real>
        <key>angle</key><real>45</real>
        <key>angleVariance</key><real>360</real>
        <key>gravity</key><array><real>1.5</real><real>-40</real></array>
        <key>radialAcceleration</key><real>-60</real>
        <key>radialAccelerationVariance</key><real>6</real>
        <key>tangentialAcceleration</key><real>7</real>
        <key>tangentialAccelerationVariance</key><real>8</real>
        <key>startSize</key><real>20</real>
        <key>startSizeVariance</key><real>5</real>
        <key>endSize</key><real>10</real>
        <key>endSizeVariance</key><real>2</real>
        <key>startColor</key><array><real>105</real><real>0</real><real>255</real><real>0.5</real></array>
        <key>startColorVariance</key><array><real>0.1</real><real>0.2</real><real>0.3</real><real>0.4</real></array>
        <key>endColor</key><array><real>1</real><real>0.9</real><real>0.6</real><real>0</real></array>
        <key>endColorVariance</key><array><real>0</real><real>0</real><real>0</real><real>0.25</real></array>
        <key>positionVariance</key><array><real>4</real><real>3</real></array>
        <key>texture</key><string>no/such/picture.png</string>
        <key>additive</key><true/>
    )"));
    auto system = ParticleSystem::createFromFile(path);
    const ParticleDef& d = system->definition();
    EXPECT_EQ(d.totalParticles, 25);
    EXPECT_FLOAT_EQ(d.duration, 0.2f);
    EXPECT_FLOAT_EQ(d.emissionRate, 125);
    EXPECT_FLOAT_EQ(d.life, 0.4f);
    EXPECT_FLOAT_EQ(d.lifeVar, 0.1f);
    EXPECT_FLOAT_EQ(d.speed, 80);
    EXPECT_FLOAT_EQ(d.speedVar, 20);
    EXPECT_FLOAT_EQ(d.angle, 45);
    EXPECT_FLOAT_EQ(d.angleVar, 360);
    EXPECT_EQ(d.gravity, (Vec2{1.5f, -40}));
    EXPECT_FLOAT_EQ(d.radialAccel, -60);
    EXPECT_FLOAT_EQ(d.radialAccelVar, 6);
    EXPECT_FLOAT_EQ(d.tangentialAccel, 7);
    EXPECT_FLOAT_EQ(d.tangentialAccelVar, 8);
    EXPECT_FLOAT_EQ(d.startSize, 20);
    EXPECT_FLOAT_EQ(d.startSizeVar, 5);
    EXPECT_FLOAT_EQ(d.endSize, 10);
    EXPECT_FLOAT_EQ(d.endSizeVar, 2);
    EXPECT_EQ(d.startColor, (Color4F{105, 0, 255, 0.5f}));
    EXPECT_EQ(d.startColorVar, (Color4F{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(d.endColor, (Color4F{1, 0.9f, 0.6f, 0}));
    EXPECT_EQ(d.endColorVar, (Color4F{0, 0, 0, 0.25f}));
    EXPECT_EQ(d.posVar, (Vec2{4, 3}));
    EXPECT_EQ(d.texture, "no/such/picture.png");
    EXPECT_TRUE(d.additive);
    EXPECT_EQ(system->texture(), nullptr) << "a missing picture leaves the system untextured";
    // Rules out only warnings about the particle file, because the picture named in it does not
    // exist and may be reported separately.
    EXPECT_FALSE(log_.contains("particle file")) << "no complaint about the file itself";

    // Six frames are 0.2 s, the whole duration, and 0.2 * 125 is exactly the 25 particles allowed.
    run(*system, 1 / 30.0f, 6);
    EXPECT_EQ(system->particleCount(), 25) << "0.2 s at 125 per second";
}

TEST_F(ParticleFileTest, LeftOutKeysKeepDefaultsAndRateFollowsLife) {
    auto path = write("short.plist", plist("<key>maxParticles</key><integer>20</integer>"
                                           "<key>life</key><real>2</real>"));
    auto system = ParticleSystem::createFromFile(path);
    const ParticleDef& d = system->definition();
    EXPECT_EQ(d.totalParticles, 20);
    // With no rate in the file, it is the count divided by the life: 20 / 2 = 10 per second, which
    // keeps the system just full.
    EXPECT_FLOAT_EQ(d.emissionRate, 10);
    // Compared with a fresh definition and not a number, so the test holds if the default is
    // changed.
    EXPECT_FLOAT_EQ(d.speed, ParticleDef{}.speed);
    EXPECT_FALSE(d.additive);
    // Leaving keys out is normal and must not be reported.
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ParticleFileTest, UnknownKeyIsSkippedWithAWarning) {
    auto path = write("unknown.plist", plist("<key>sparkliness</key><real>9</real>"
                                             "<key>maxParticles</key><integer>7</integer>"));
    auto system = ParticleSystem::createFromFile(path);
    // The count comes after the unknown key in the file, so this also shows that reading carries
    // on past it.
    EXPECT_EQ(system->totalParticles(), 7);
    EXPECT_TRUE(log_.contains("sparkliness"));
}

// The file source, counting the files opened.
class CountingOpens : public hd::AssetSource {
public:
    // Counts the attempt and passes it on, so the tests still read real files. Queries for
    // existence or a stamp are not counted, which leaves the loader free to check for changes.
    SDL_RWops* open(const std::string& path) const override {
        ++opens;
        return files_->open(path);
    }
    bool exists(const std::string& path) const override { return files_->exists(path); }
    hd::AssetStamp stamp(const std::string& path) const override { return files_->stamp(path); }
    // Mutable because open is const in the interface.
    mutable int opens = 0;

private:
    std::shared_ptr<hd::AssetSource> files_ = hd::fileAssetSource();
};

// Every scene starts the same few particle files: one unchanged since it was read is not read
// again; a rewritten one is, and one whose faults were logged is read (and complained of) again.
TEST_F(ParticleFileTest, AFileIsReadAgainOnlyOnceItChanges) {
    auto source = std::make_shared<CountingOpens>();
    // Installed for the whole program, while the test keeps its own shared pointer to read the
    // counter.
    hd::files::setAssetSource(source);
    auto path = write("kept.plist", plist("<key>maxParticles</key><integer>7</integer>"));
    EXPECT_EQ(ParticleSystem::createFromFile(path)->totalParticles(), 7);
    EXPECT_EQ(ParticleSystem::createFromFile(path)->totalParticles(), 7);
    EXPECT_EQ(source->opens, 1);

    // The new text is one byte longer than the old, so the file differs in size as well as in
    // content.
    write("kept.plist", plist("<key>maxParticles</key><integer>12</integer>"));
    EXPECT_EQ(ParticleSystem::createFromFile(path)->totalParticles(), 12);
    EXPECT_EQ(source->opens, 2);

    auto odd = write("odd.plist", plist("<key>sparkliness</key><real>9</real>"));
    ParticleSystem::createFromFile(odd);
    ParticleSystem::createFromFile(odd);
    // Two opens so far plus one for each load of the faulty file; a result with warnings is not
    // reused, so the warning is repeated too.
    EXPECT_EQ(source->opens, 4);
    EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                            [](auto& w) { return w.find("sparkliness") != std::string::npos; }),
              2);
    // Takes the counting source out again so that later tests do not open files through it. The
    // checks above are all EXPECTs, so a failed one does not skip this line.
    hd::files::setAssetSource(nullptr);
}

TEST_F(ParticleFileTest, MissingFileGivesAnEmptySystem) {
    auto system = ParticleSystem::createFromFile("no_such_particles.plist");
    EXPECT_TRUE(log_.contains("missing file no_such_particles.plist"));
    EXPECT_EQ(system->totalParticles(), 0);
    // A caller may treat the result like any other system: with a capacity of zero, restarting,
    // updating and drawing it all do nothing.
    system->resetSystem();
    run(*system, 0.1f, 10);
    EXPECT_EQ(system->particleCount(), 0);
    hd::RenderQueue queue;
    system->draw(queue, {});
    EXPECT_TRUE(queue.sorted().empty());
}

TEST_F(ParticleFileTest, MalformedFilesGiveAnEmptySystemAndAWarning) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not xml", "maxParticles = 30"},
        {"unclosed element", "<plist><dict><key>life</key><real>1</real>"},
        {"wrong root", "<dict><key>life</key><real>1</real></dict>"},
        {"no dict", "<plist><array/></plist>"},
        {"key without value", plist("<key>maxParticles</key><integer>5</integer><key>life</key>")},
        {"two keys in a row", plist("<key>life</key><key>speed</key><real>1</real>")},
        {"value without key", plist("<real>1</real>")},
        {"text for a number", plist("<key>life</key><string>long</string>")},
        {"number with trailing text", plist("<key>life</key><real>1.5s</real>")},
        {"empty number", plist("<key>life</key><real></real>")},
        {"infinite number", plist("<key>life</key><real>inf</real>")},
        {"real for the count", plist("<key>maxParticles</key><real>2.5</real>")},
        {"negative count", plist("<key>maxParticles</key><integer>-3</integer>")},
        {"huge count", plist("<key>maxParticles</key><integer>100000000</integer>")},
        {"short colour", plist("<key>startColor</key><array><real>1</real></array>")},
        {"long pair", plist("<key>gravity</key><array><real>1</real><real>2</real>"
                            "<real>3</real></array>")},
        {"number for a flag", plist("<key>additive</key><integer>1</integer>")},
        {"number for the texture", plist("<key>texture</key><real>3</real>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one log, so it is emptied to tie the warning to the current row.
        log_.lines.clear();
        auto path = write("bad.plist", c.text);
        auto system = ParticleSystem::createFromFile(path);
        EXPECT_TRUE(log_.contains("malformed particle file")) << "no warning";
        // Zero even for the row that gives a valid count of 5 before its fault: a file is used as
        // a whole or not at all.
        EXPECT_EQ(system->totalParticles(), 0);
        // A restart must not bring a rejected system to life.
        system->resetSystem();
        run(*system, 0.1f, 5);
        EXPECT_EQ(system->particleCount(), 0);
    }
}

TEST_F(ParticleFileTest, AFileLongerThanTheLimitIsNotReadWithOneWarningNamingIt) {
    const std::string body = "<key>maxParticles</key><integer>9</integer>";
    const std::string small = plist(body);
    const struct {
        const char* name;
        std::size_t bytes;
        bool used;
    } cases[] = {{"at_limit.plist", 256 * 1024, true},
                 {"over.plist", 256 * 1024 + 1, false},
                 {"far_over.plist", 50u << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.lines.clear();
        // Padded with a comment inside the document, so only the length tells them apart.
        std::string text = small;
        // The comment marks take 4 + 3 = 7 bytes, which are left out of the filler so that the
        // total is exactly the wanted size. The padding goes in front of the root element because
        // the XML declaration has to stay first.
        text.insert(text.find("<plist"),
                    "<!--" + std::string(c.bytes - small.size() - 7, 'x') + "-->");
        ASSERT_EQ(text.size(), c.bytes);
        auto path = write(c.name, text);
        auto system = ParticleSystem::createFromFile(path);
        EXPECT_EQ(system->totalParticles(), c.used ? 9 : 0);
        if (c.used) {
            EXPECT_TRUE(log_.lines.empty());
        } else {
            // Checks for exactly one warning, so an oversized file is not also reported as
            // malformed.
            ASSERT_EQ(log_.lines.size(), 1u);
            EXPECT_EQ(log_.lines[0],
                      "particle file " + path + " is larger than 262144 bytes; not used");
        }
    }
}

TEST_F(ParticleFileTest, TouchSparkleAssetIsAShortAdditiveBurst) {
    // Reads the file that ships with the program and not a copy made here, so an edit to that
    // asset can fail this test.
    std::string path =
        std::string(HD_TEST_SOURCE_DIR) + "/../assets/starsPop/particle_texture.plist";
    auto system = ParticleSystem::createFromFile(path);
    EXPECT_FALSE(log_.contains("particle file")) << "the authored file parses cleanly";
    const ParticleDef& d = system->definition();
    EXPECT_EQ(d.texture, "starsPop/particle_texture.png");
    EXPECT_TRUE(d.additive);
    // Shortest and longest possible life, with a little room for float rounding.
    EXPECT_GE(d.life - d.lifeVar, 0.3f - 1e-4f);
    EXPECT_LE(d.life + d.lifeVar, 0.6f + 1e-4f);

    system->setPosition({300, 200});
    system->resetSystem();
    run(*system, 1 / 30.0f, 6);
    EXPECT_GE(system->particleCount(), 20);
    EXPECT_LE(system->particleCount(), 40);
    EXPECT_FALSE(system->isActive()) << "a touch gives one brief burst";
    // One more second is longer than the longest life of 0.6 s, so nothing may be left.
    run(*system, 1 / 30.0f, 30);
    EXPECT_EQ(system->particleCount(), 0);
}

// ---- In a running scene ----

class ParticleSceneTest : public hdtest::EngineTest {};

TEST_F(ParticleSceneTest, SceneSparklesBurstWhenRestartedAndFadeAway) {
    hdtest::writePng(assets.path() / "star.png", 8, 8);
    hdtest::writePng(assets.path() / "starsPop" / "particle_texture.png", 8, 8);
    // copy_file creates no folders, so this relies on starsPop being there from the picture
    // written just before.
    std::filesystem::copy_file(std::string(HD_TEST_SOURCE_DIR) +
                                   "/../assets/starsPop/particle_texture.plist",
                               assets.path() / "starsPop" / "particle_texture.plist");
    // Needed for the bare file name used below. The picture is named inside the file with its
    // folder and is found from the root.
    hd::files::addSearchPath("starsPop");
    hd::Layer* layer = runLayer();

    // The layer owns both systems and these pointers only refer to them. Both have z 10, so the
    // order of adding decides the order of drawing.
    auto* burst = layer->add(ParticleSystem::createExplosion(500), 10);
    burst->setStartColor({105, 0, 255, 0.5f});
    burst->setTexture("star.png");
    burst->setBlendAdditive(true);
    burst->stop();
    auto* touch = layer->add(ParticleSystem::createFromFile("particle_texture.plist"), 10);
    // Setters called after loading replace the values that came from the file.
    touch->setStartSize(20);
    touch->setStartSizeVar(5);
    touch->setEndSize(10);
    touch->stop();
    ASSERT_NE(burst->texture(), nullptr);
    ASSERT_NE(touch->texture(), nullptr);

    frames(10);
    EXPECT_EQ(burst->particleCount(), 0) << "stopped right after creation";
    EXPECT_EQ(touch->particleCount(), 0);

    // Moved before the restart, because particles keep the place where they were emitted.
    touch->setPosition({300, 200});
    touch->resetSystem();
    burst->resetSystem();
    frames(4);
    EXPECT_EQ(burst->particleCount(), 500);
    EXPECT_GE(touch->particleCount(), 20);

    hd::RenderQueue queue;
    director().runningScene()->visit(queue, {});
    const auto& commands = queue.sorted();
    // One command per system, however many particles it has: the 500 of the burst share a single
    // one.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].texture, burst->texture().get());
    EXPECT_EQ(commands[0].blend, hd::BlendMode::Additive);
    EXPECT_EQ(commands[1].texture, touch->texture().get());
    for (const auto& v : commands[1].vertices) {
        // In four frames the sparkles may have flown only a short way, so every corner must lie
        // within 60 of the touch point.
        EXPECT_NEAR(v.position.x, 300, 60);
        EXPECT_NEAR(v.position.y, 200, 60);
    }

    // Two seconds outlast both effects, and neither starts again by itself.
    frames(60);
    EXPECT_EQ(burst->particleCount(), 0);
    EXPECT_EQ(touch->particleCount(), 0);
}

} // namespace
