/*
 * Simulates and draws particle effects as scene nodes. A ParticleDef, filled in by a preset, by
 * the caller or from a plist file, is copied into the system, whose update() then emits particles
 * at the definition's rate, moves and ages them, and whose draw() turns the living ones into one
 * command of textured quads. Living particles sit packed and in no lasting order in particles_,
 * and their number never passes def_.totalParticles. Each one remembers where the node stood at
 * its birth, so moving the node does not drag along particles already in flight. Definitions read
 * from files are cached by resolved path and file stamp, so repeated effects skip the parsing.
 */
#include "engine/particles.h"

#include "engine_parts.h"

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string_view>
#include <variant>

namespace hd {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// Files may ask for no more than this many particles, so a bad file cannot exhaust memory.
constexpr int kMaxFileParticles = 100000;

// In the units of the visible size. The presets read it once at creation, so a later change of the
// view does not move them.
Vec2 viewCentre() {
    Size s = Director::instance().visibleSize();
    return {s.width / 2, s.height / 2};
}

float clamp01(float component) {
    return std::clamp(component, 0.0f, 1.0f);
}

// A component already in 0-1 as a byte.
uint8_t toByte(float component) {
    // The cast truncates, so adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, cut to 255. Values outside 0-1 may not fit a byte, which is why callers clamp
    // first.
    return static_cast<uint8_t>(component * 255.0f + 0.5f);
}

// An empty definition: it never emits, whatever is started or stopped.
ParticleDef emptyDef() {
    ParticleDef def;
    def.totalParticles = 0;
    def.emissionRate = 0;
    def.duration = 0;
    return def;
}

// ---- Particle files ----

using FloatField = float ParticleDef::*;
using Vec2Field = Vec2 ParticleDef::*;
using ColorField = Color4F ParticleDef::*;
using IntField = int ParticleDef::*;
using BoolField = bool ParticleDef::*;
using StringField = std::string ParticleDef::*;
using Field = std::variant<FloatField, Vec2Field, ColorField, IntField, BoolField, StringField>;

// Ties a key's name in the file to the member it fills. The alternative held by the variant also
// tells store() which kind of value to accept, so the type of the member decides the syntax.
struct Key {
    std::string_view name;
    Field field;
};

// Adding a key takes one row here, as long as its member has one of the types in Field. The search
// takes the first match, so names must be unique.
const Key kKeys[] = {
    {"maxParticles", &ParticleDef::totalParticles},
    {"duration", &ParticleDef::duration},
    {"emissionRate", &ParticleDef::emissionRate},
    {"life", &ParticleDef::life},
    {"lifeVariance", &ParticleDef::lifeVar},
    {"speed", &ParticleDef::speed},
    {"speedVariance", &ParticleDef::speedVar},
    {"angle", &ParticleDef::angle},
    {"angleVariance", &ParticleDef::angleVar},
    {"gravity", &ParticleDef::gravity},
    {"radialAcceleration", &ParticleDef::radialAccel},
    {"radialAccelerationVariance", &ParticleDef::radialAccelVar},
    {"tangentialAcceleration", &ParticleDef::tangentialAccel},
    {"tangentialAccelerationVariance", &ParticleDef::tangentialAccelVar},
    {"startSize", &ParticleDef::startSize},
    {"startSizeVariance", &ParticleDef::startSizeVar},
    {"endSize", &ParticleDef::endSize},
    {"endSizeVariance", &ParticleDef::endSizeVar},
    {"startColor", &ParticleDef::startColor},
    {"startColorVariance", &ParticleDef::startColorVar},
    {"endColor", &ParticleDef::endColor},
    {"endColorVariance", &ParticleDef::endColorVar},
    {"positionVariance", &ParticleDef::posVar},
    {"texture", &ParticleDef::texture},
    {"additive", &ParticleDef::additive},
};

// Accepts a <real> or <integer> element whose whole text is one finite number; anything else gives
// nullopt. Blanks may surround the number, since strtod skips leading ones and the loop below
// skips trailing ones.
std::optional<double> parseNumber(pugi::xml_node value) {
    std::string_view tag = value.name();
    if (tag != "real" && tag != "integer")
        return std::nullopt;
    const char* text = value.child_value();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    double number = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(number))
        return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    if (*end != '\0')
        return std::nullopt;
    // An <integer> may be written as 5.0 but not as 5.5.
    if (tag == "integer" && number != std::floor(number))
        return std::nullopt;
    return number;
}

// Reads an <array> of exactly `count` numbers.
bool parseNumbers(pugi::xml_node value, float* out, int count) {
    if (std::string_view(value.name()) != "array")
        return false;
    int n = 0;
    for (pugi::xml_node item = value.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        auto number = parseNumber(item);
        // Checking n before the write keeps a longer array from running past `out`. On failure
        // `out` may be partly filled, so its contents count only when the result is true.
        if (!number || n == count)
            return false;
        out[n++] = static_cast<float>(*number);
    }
    return n == count;
}

// Stores one value into its field; an error text if the value does not fit.
const char* store(ParticleDef& def, const Field& field, pugi::xml_node value) {
    std::string_view tag = value.name();
    if (auto* f = std::get_if<FloatField>(&field)) {
        auto number = parseNumber(value);
        // The bound is tested on the double, before it is narrowed to float.
        if (!number || std::abs(*number) > 1e9)
            return "expected a number";
        // get_if returns a pointer to the stored pointer-to-member, hence the two steps: *f is the
        // member pointer, and def.*(*f) is the field itself.
        def.*(*f) = static_cast<float>(*number);
    } else if (auto* i = std::get_if<IntField>(&field)) {
        auto number = parseNumber(value);
        // The upper bound is repeated as text in the message below, so the two must change
        // together.
        if (!number || tag != "integer" || *number < 0 || *number > kMaxFileParticles)
            return "expected an integer from 0 to 100000";
        def.*(*i) = static_cast<int>(*number);
    } else if (auto* v = std::get_if<Vec2Field>(&field)) {
        float xy[2];
        if (!parseNumbers(value, xy, 2))
            return "expected an array of 2 numbers";
        def.*(*v) = {xy[0], xy[1]};
    } else if (auto* c = std::get_if<ColorField>(&field)) {
        float rgba[4];
        if (!parseNumbers(value, rgba, 4))
            return "expected an array of 4 numbers";
        def.*(*c) = {rgba[0], rgba[1], rgba[2], rgba[3]};
    } else if (auto* b = std::get_if<BoolField>(&field)) {
        if (tag != "true" && tag != "false")
            return "expected <true/> or <false/>";
        def.*(*b) = tag == "true";
    } else if (auto* s = std::get_if<StringField>(&field)) {
        if (tag != "string")
            return "expected a string";
        def.*(*s) = value.child_value();
    }
    return nullptr;
}

// Parses a particle file's text; an error text on failure. `clean` is cleared when a warning
// was logged.
const char* parseDef(const std::string& text, const std::string& name, ParticleDef& def,
                     bool& clean) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    // The description is one of pugixml's constant strings, so it stays valid after `doc` is gone.
    if (!parsed)
        return parsed.description();
    pugi::xml_node plist = doc.document_element();
    // An empty handle in pugixml has an empty name, so a document without a root fails here too.
    if (std::string_view(plist.name()) != "plist")
        return "the root element is not <plist>";
    pugi::xml_node dict = plist.first_child();
    while (dict && dict.type() != pugi::node_element)
        dict = dict.next_sibling();
    if (!dict || std::string_view(dict.name()) != "dict")
        return "<plist> does not hold a <dict>";

    bool sawRate = false;
    // Keys and values are sibling elements in turn. Each pass takes a key, finds the next element
    // as its value, and then moves `key` onto that value so that the loop's step goes past it. A
    // key given twice keeps its last value.
    for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling()) {
        if (key.type() != pugi::node_element)
            continue;
        if (std::string_view(key.name()) != "key")
            return "expected <key>";
        pugi::xml_node value = key.next_sibling();
        while (value && value.type() != pugi::node_element)
            value = value.next_sibling();
        // Two keys in a row mean that the first lacks a value; pairing them anyway would shift
        // every later pair by one.
        if (!value || std::string_view(value.name()) == "key")
            return "a <key> has no value";
        std::string_view keyName = key.child_value();
        auto known = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [&](const Key& k) { return k.name == keyName; });
        if (known == std::end(kKeys)) {
            // Unknown keys are skipped so older builds can read newer files.
            HD_LOGW("assets", "particle file %s: unknown key %s", name.c_str(),
                    std::string(keyName).c_str());
            clean = false;
        } else if (const char* error = store(def, known->field, value)) {
            HD_LOGW("assets", "particle file %s: key %s: %s", name.c_str(),
                    std::string(keyName).c_str(), error);
            return "bad value";
        }
        sawRate = sawRate || keyName == "emissionRate";
        key = value;
    }
    // Without a rate the file describes a steady population of its capacity.
    if (!sawRate)
        def.emissionRate = def.life > 0 ? static_cast<float>(def.totalParticles) / def.life : 0;
    return nullptr;
}

} // namespace

// ---- Creation ----

std::unique_ptr<ParticleSystem> ParticleSystem::create(const ParticleDef& def) {
    return std::make_unique<ParticleSystem>(def);
}

// A single short burst in which the whole count is born within 0.1 seconds. A negative count is
// taken as 0 and emits nothing.
std::unique_ptr<ParticleSystem> ParticleSystem::createExplosion(int count) {
    ParticleDef def;
    def.totalParticles = std::max(count, 0);
    def.duration = 0.1f;
    // Rate times duration gives back the count: 50 particles need 500 a second for 0.1 seconds.
    def.emissionRate = static_cast<float>(def.totalParticles) / def.duration;
    def.life = 1.2f;
    def.lifeVar = 0.4f;
    def.speed = 160;
    def.speedVar = 60;
    def.angle = 90;
    def.angleVar = 360;
    def.gravity = {0, -50};
    def.startSize = 24;
    def.startSizeVar = 12;
    def.endSize = 6;
    def.endSizeVar = 4;
    def.startColor = {1.0f, 0.85f, 0.35f, 1.0f};
    def.startColorVar = {0.0f, 0.15f, 0.35f, 0.0f};
    def.endColor = {1.0f, 0.45f, 0.15f, 0.0f};
    def.additive = true;
    auto system = create(def);
    system->setPosition(viewCentre());
    return system;
}

// An endless, slowly swirling fountain with about `count` particles alive at a time.
std::unique_ptr<ParticleSystem> ParticleSystem::createFlower(int count) {
    ParticleDef def;
    def.totalParticles = std::max(count, 0);
    def.duration = ParticleDef::kForever;
    def.life = 4;
    def.lifeVar = 1;
    // Needs `life` to be set already. 100 particles living 4 seconds on average are replaced at 25
    // a second.
    def.emissionRate = static_cast<float>(def.totalParticles) / def.life;
    def.speed = 40;
    def.speedVar = 15;
    def.angle = 90;
    def.angleVar = 360;
    def.gravity = {0, -25};
    def.tangentialAccel = 10;
    def.tangentialAccelVar = 5;
    def.startSize = 30;
    def.startSizeVar = 10;
    def.endSize = ParticleDef::kSameAsStart;
    def.startColor = {0.95f, 0.85f, 0.5f, 1.0f};
    def.startColorVar = {0.05f, 0.15f, 0.3f, 0.0f};
    def.endColor = {0.9f, 0.7f, 0.4f, 0.0f};
    def.additive = true;
    auto system = create(def);
    system->setPosition(viewCentre());
    return system;
}

// Does not return null: a file that is missing, too long or malformed is logged and yields a
// system that emits nothing, so callers need no check.
std::unique_ptr<ParticleSystem> ParticleSystem::createFromFile(const std::string& plistName) {
    // Over a hundred times the game's own effects (under 2 KiB): a longer file is taken for
    // hostile and not read to its end, let alone parsed.
    constexpr std::size_t kMaxBytes = 256 * 1024;
    auto path = files::resolve(plistName);
    auto& parsed = parts().particles.parsed;
    // The stamp is taken before the text is read. If the file changes in between, the cached entry
    // carries the older stamp, and the next call sees a mismatch and reads again.
    FileStamp stamp = path ? files::assetSource().stamp(*path) : FileStamp{};
    if (auto it = path ? parsed.find(*path) : parsed.end();
        it != parsed.end() && stamp.valid() && it->second.stamp == stamp)
        return create(it->second.def);
    bool tooLong = false;
    auto text = path ? files::readPath(*path, kMaxBytes, tooLong) : std::nullopt;
    if (tooLong) {
        HD_LOGW("assets", "particle file %s is larger than %zu bytes; not used", plistName.c_str(),
                kMaxBytes);
        return create(emptyDef());
    }
    if (!text) {
        HD_LOGW("assets", "missing file %s", plistName.c_str());
        return create(emptyDef());
    }
    ParticleDef def;
    bool clean = true;
    // On an error `def` may be half filled, so it is dropped for an empty definition rather than
    // used.
    if (const char* error = parseDef(*text, plistName, def, clean)) {
        HD_LOGW("assets", "malformed particle file %s: %s", plistName.c_str(), error);
        return create(emptyDef());
    }
    // A file whose faults were logged is read again, so each build says them.
    if (clean && stamp.valid())
        parsed[*path] = {stamp, def};
    return create(def);
}

ParticleSystem::ParticleSystem(const ParticleDef& def) : def_(def) {
    // A negative count turned into size_t would ask reserve() for an enormous amount.
    def_.totalParticles = std::max(def_.totalParticles, 0);
    particles_.reserve(static_cast<std::size_t>(def_.totalParticles));
    if (!def_.texture.empty())
        texture_ = textureCache().get(def_.texture);
    scheduleUpdate();
}

ParticleSystem::~ParticleSystem() = default;

// ---- Parameters and control ----

void ParticleSystem::setTotalParticles(int count) {
    // Shrinking cuts particles off the end of the array, which are not necessarily the oldest,
    // since removal in update() reorders them. The emission rate stays as it was.
    def_.totalParticles = std::max(count, 0);
    if (particles_.size() > static_cast<std::size_t>(def_.totalParticles))
        particles_.resize(static_cast<std::size_t>(def_.totalParticles));
    particles_.reserve(static_cast<std::size_t>(def_.totalParticles));
}

void ParticleSystem::setTexture(const std::string& picture) {
    def_.texture = picture;
    texture_ = picture.empty() ? nullptr : textureCache().get(picture);
}

void ParticleSystem::setTexture(TexturePtr texture) {
    // The path has to be read before the pointer is moved away on the next line.
    def_.texture = texture ? texture->path() : std::string();
    texture_ = std::move(texture);
}

// Opens a new emission window from time zero. Particles still alive are kept; resetSystem() is the
// call that also clears them.
void ParticleSystem::start() {
    active_ = true;
    elapsed_ = 0;
    owed_ = 0;
}

// Ends emission only: update() goes on moving and ageing the living particles until they die.
// Dropping the owed fraction keeps it out of a later start.
void ParticleSystem::stop() {
    active_ = false;
    owed_ = 0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    start();
}

// The position is birth origin plus offset, in the parent's space, and the life is what remains of
// it. An index names the same particle only until the next update(), which may move another into
// its place.
ParticleSystem::ParticleState ParticleSystem::particle(int index) const {
    assert(index >= 0 && index < particleCount());
    const Particle& p = particles_[static_cast<std::size_t>(index)];
    return {{p.ox + p.x, p.oy + p.y}, {p.vx, p.vy}, p.size, {p.r, p.g, p.b, p.a}, p.life};
}

// ---- Simulation ----

float ParticleSystem::random11() {
    // splitmix64: small, fast and the same sequence on every platform.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly. They run from 0 to 16777215, so the result runs from -1
    // up to just under 1; 8388608 gives 0.
    return static_cast<float>(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

// Adds one particle without checking for room; update() does that beforehand. Each property is its
// base value plus its variance times a fresh random number, so reordering the draws changes how an
// effect looks for the same random state.
void ParticleSystem::emitOne() {
    const ParticleDef& d = def_;
    Particle p;
    p.life = std::max(0.0f, d.life + d.lifeVar * random11());
    Vec2 origin = position();
    p.ox = origin.x;
    p.oy = origin.y;
    p.x = d.posVar.x * random11();
    p.y = d.posVar.y * random11();
    // Angles count counter-clockwise from the x axis, so 90 points along positive y.
    float angle = (d.angle + d.angleVar * random11()) * kDegToRad;
    float speed = d.speed + d.speedVar * random11();
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.radial = d.radialAccel + d.radialAccelVar * random11();
    p.tangential = d.tangentialAccel + d.tangentialAccelVar * random11();

    float startSize = std::max(0.0f, d.startSize + d.startSizeVar * random11());
    float endSize = d.endSize == ParticleDef::kSameAsStart
                        ? startSize
                        : std::max(0.0f, d.endSize + d.endSizeVar * random11());
    Color4F s{d.startColor.r + d.startColorVar.r * random11(),
              d.startColor.g + d.startColorVar.g * random11(),
              d.startColor.b + d.startColorVar.b * random11(),
              d.startColor.a + d.startColorVar.a * random11()};
    Color4F e{
        d.endColor.r + d.endColorVar.r * random11(), d.endColor.g + d.endColorVar.g * random11(),
        d.endColor.b + d.endColorVar.b * random11(), d.endColor.a + d.endColorVar.a * random11()};
    // Turns each start-to-end difference into a change per second. A particle born with no life
    // gets 0 here instead of a division by zero, and the ageing loop of the same update() removes
    // it before it can be drawn.
    float inv = p.life > 0 ? 1.0f / p.life : 0.0f;
    p.size = startSize;
    p.dSize = (endSize - startSize) * inv;
    p.r = s.r;
    p.g = s.g;
    p.b = s.b;
    p.a = s.a;
    p.dr = (e.r - s.r) * inv;
    p.dg = (e.g - s.g) * inv;
    p.db = (e.b - s.b) * inv;
    p.da = (e.a - s.a) * inv;
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0))
        return;

    if (active_) {
        // Only the part of the frame inside the emission window counts, so a burst
        // emits the same number of particles whatever the frame rate.
        double window = dt;
        // With a duration of 0.1 and steps of 0.06 the windows are 0.06, then 0.04; at 500 a
        // second that makes 30 + 20 = 50 particles, the same as one long step would give. A
        // negative duration sets no limit.
        if (def_.duration >= 0)
            window = std::clamp(static_cast<double>(def_.duration) - elapsed_, 0.0, window);
        elapsed_ += dt;
        if (def_.emissionRate > 0)
            owed_ += window * def_.emissionRate;
        // The small addition makes up for rounding in the sum: 49.9999999 owed still gives 50. The
        // remainder may then fall just below zero, so the next line holds it at 0. Otherwise the
        // fraction is carried over to later frames.
        auto due = static_cast<long>(std::floor(owed_ + 1e-6));
        owed_ = std::max(0.0, owed_ - static_cast<double>(due));
        // Particles that are due but find no room are dropped, not saved up, because owed_ has
        // already been reduced by the full number. A full system therefore does not release a
        // backlog when places come free.
        long room = def_.totalParticles - particleCount();
        for (long i = 0, n = std::min(due, room); i < n; ++i)
            emitOne();
        // Comes after emitting, so the last partial window is still used.
        if (def_.duration >= 0 && elapsed_ >= def_.duration)
            stop();
    }

    const float gx = def_.gravity.x, gy = def_.gravity.y;
    std::size_t i = 0;
    // Also runs over the particles emitted just above, which thus age by the full step in their
    // first frame.
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which makes removal cheap but does not keep the
            // order. `i` stays put because the particle moved in has not been advanced yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float rx = 0, ry = 0;
        float lengthSq = p.x * p.x + p.y * p.y;
        // A particle exactly at its birth point has no outward direction; it keeps (0, 0), so only
        // gravity acts on it and nothing is divided by zero.
        if (lengthSq > 0) {
            float inv = 1.0f / std::sqrt(lengthSq);
            rx = p.x * inv;
            ry = p.y * inv;
        }
        // Tangential acceleration is the radial direction turned a quarter counter-clockwise.
        p.vx += (rx * p.radial - ry * p.tangential + gx) * dt;
        // For an outward direction of (1, 0) the tangential one is (0, 1). Velocity is updated
        // before position, so the step below already uses the new velocity.
        p.vy += (ry * p.radial + rx * p.tangential + gy) * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.size = std::max(0.0f, p.size + p.dSize * dt);
        // Colours are left unclamped here, so a channel outside 0-1 keeps changing evenly; draw()
        // clamps what it shows.
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        ++i;
    }
}

// ---- Drawing ----

void ParticleSystem::draw(RenderQueue& queue, const Affine& world) {
    if (particles_.empty())
        return;
    // Particles are kept in the parent's space: undo this node's own transform.
    Affine toParent = nodeToParentTransform();
    Affine parentWorld;
    // A zero determinant, as from a scale of 0, has no inverse. The parent's transform is then
    // fetched directly, and without a parent the default Affine stands.
    if (toParent.a * toParent.d - toParent.b * toParent.c != 0)
        parentWorld = world * toParent.inverse();
    else if (parent())
        parentWorld = parent()->nodeToWorldTransform();

    const Color3 tint = color();
    const float tr = tint.r / 255.0f, tg = tint.g / 255.0f, tb = tint.b / 255.0f;
    const float fade = opacity() / 255.0f;

    DrawCommand command;
    command.texture = texture_.get();
    command.blend = blendMode();
    command.globalZ = globalZOrder();
    command.quadsOfSix = true;
    command.vertices.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        // The node's opacity scales the particle's own alpha. A result that rounds to 0, or a size
        // of 0, would show nothing, so no vertices are made for it.
        uint8_t a = toByte(clamp01(p.a) * fade);
        if (a == 0 || p.size <= 0)
            continue;
        uint8_t r = toByte(clamp01(p.r) * tr);
        uint8_t g = toByte(clamp01(p.g) * tg);
        uint8_t b = toByte(clamp01(p.b) * tb);
        float half = p.size * 0.5f;
        Vec2 c = parentWorld.apply({p.ox + p.x, p.oy + p.y});
        // Half the side along the parent's two axes in world space. The quads therefore turn and
        // scale with the parent but not with this node's own rotation or scale.
        Vec2 ex{parentWorld.a * half, parentWorld.b * half};
        Vec2 ey{parentWorld.c * half, parentWorld.d * half};
        Vertex bl{c - ex - ey, {0, 1}, r, g, b, a};
        Vertex br{c + ex - ey, {1, 1}, r, g, b, a};
        Vertex tr_{c + ex + ey, {1, 0}, r, g, b, a};
        Vertex tl{c - ex + ey, {0, 0}, r, g, b, a};
        // Two triangles that share the bl-tr_ diagonal. quadsOfSix announces this layout, so every
        // particle must add exactly six vertices in this order.
        command.vertices.insert(command.vertices.end(), {bl, br, tr_, bl, tr_, tl});
    }
    if (!command.vertices.empty())
        queue.push(std::move(command));
}

} // namespace hd
