/*
 * Builds node trees and keyframe timelines from JSON layout files and plays the timelines.
 * loadLayout and loadTimeline both go through readDocument, which checks the file and keeps clean
 * documents in the engine's LayoutState, so loading both from one unchanged file can parse it
 * once. Faults in a file are logged and the part concerned is left out or defaulted, so callers
 * still get a usable object. A Timeline acts on the node it is added to: update advances the
 * frame, and applyFrame samples the tracks and writes the values to nodes found by name.
 */
#include "engine/layout.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/textures.h"
#include "engine_parts.h"
#include "file_stamp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace hd {
namespace {

using nlohmann::json;

const char* const kTag = "assets";
const char* const kFormat = "hd-layout";
constexpr int kVersion = 1;
// Frames this close to a whole frame count as that frame, so a step of 1/30 s at
// 60 fps lands on the keyed frames despite float rounding.
constexpr double kFrameSnap = 1e-4;
// Beyond these a file is taken for broken rather than followed: nodes nested deeper would
// take the building and every walk over the tree down a stack as deep, and frame numbers
// further out break the arithmetic between keys.
constexpr int kMaxDepth = 64;
constexpr int kMaxFrame = 1000000;
constexpr double kMaxFrameRate = 1000;
constexpr int kMaxZ = 1000000;
// Limits checked before a file is parsed or built, far above the game's own layouts (a few KiB
// with some dozens of keyframes), so that a hostile file cannot hold a frame for long.
constexpr std::size_t kMaxLayoutBytes = 2 << 20;
constexpr std::size_t kMaxKeyframes = 10000;

// The keyframes of every track of the document's timeline.
std::size_t keyframeCount(const json& doc) {
    // This runs before the timeline's shape has been checked, so parts of the wrong type count as
    // no keyframes here and are reported later by readTimeline and readTrack.
    auto timeline = doc.find("timeline");
    if (timeline == doc.end() || !timeline->is_object())
        return 0;
    auto tracks = timeline->find("tracks");
    if (tracks == timeline->end() || !tracks->is_array())
        return 0;
    std::size_t count = 0;
    for (const json& track : *tracks)
        if (auto keys = track.is_object() ? track.find("keys") : track.end();
            keys != track.end() && keys->is_array())
            count += keys->size();
    return count;
}

// Checks a parsed document's format; logs and returns false when it is not a layout.
// `clean` is cleared when it is one but something was logged about it.
bool checkDocument(const json& doc, const std::string& file, bool& clean) {
    // The parser runs with exceptions off, so malformed JSON arrives here as a discarded value.
    if (doc.is_discarded() || !doc.is_object()) {
        HD_LOGW(kTag, "bad layout file %s: not a JSON object", file.c_str());
        return false;
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat) {
        HD_LOGW(kTag, "bad layout file %s: \"format\" is not \"%s\"", file.c_str(), kFormat);
        return false;
    }
    auto version = doc.find("version");
    // A missing version, or one that is not an integer, passes without a word. A newer one is
    // still read, but clearing clean keeps it out of the kept documents, so the warning comes back
    // at each load.
    if (version != doc.end() && version->is_number_integer() && version->get<int>() > kVersion) {
        HD_LOGW(kTag, "layout file %s has version %d; reading it as version %d", file.c_str(),
                version->get<int>(), kVersion);
        clean = false;
    }
    if (std::size_t keys = keyframeCount(doc); keys > kMaxKeyframes) {
        HD_LOGW(kTag, "layout file %s holds %zu keyframes, more than the %zu allowed; not used",
                file.c_str(), keys, kMaxKeyframes);
        return false;
    }
    return true;
}

// Reads a layout document; logs and returns nothing when it is missing or malformed.
// Every scene builds the same popup from the same files, so documents read without a
// complaint are kept, for as long as their file stays as it was.
std::shared_ptr<const json> readDocument(const std::string& file) {
    auto& kept = parts().layouts.kept;
    auto path = files::resolve(file);
    // The stamp is taken before the file is read. If the file is rewritten in between, the new
    // content is kept under the old stamp, the next comparison fails and the file is read again.
    FileStamp stamp = path ? files::assetSource().stamp(*path) : FileStamp{};
    if (auto it = path ? kept.find(*path) : kept.end();
        it != kept.end() && stamp.valid() && it->second.stamp == stamp)
        return it->second.doc;
    // A known size refuses a file over 2097152 bytes without opening it. The same limit is given
    // to readPath for files that have no valid stamp or have grown since it was taken.
    bool tooLong = stamp.valid() && stamp.size > static_cast<long long>(kMaxLayoutBytes);
    auto text = path && !tooLong ? files::readPath(*path, kMaxLayoutBytes, tooLong) : std::nullopt;
    if (tooLong) {
        HD_LOGW(kTag, "layout file %s is larger than %zu bytes; not used", file.c_str(),
                kMaxLayoutBytes);
        return nullptr;
    }
    if (!text) {
        HD_LOGW("assets", "missing file %s", file.c_str());
        return nullptr;
    }
    auto doc = std::make_shared<const json>(json::parse(*text, nullptr, false));
    bool clean = true;
    if (!checkDocument(*doc, file, clean))
        return nullptr;
    // Documents are kept by resolved path, so the same name found in another folder gets its own
    // entry. They are shared, so replacing an entry does not disturb a caller still reading the
    // old document.
    if (clean && stamp.valid())
        kept[*path] = {stamp, doc};
    return doc;
}

// Field readers: a field of the wrong type is logged and left at its default.
class Fields {
public:
    // Holds references only: the JSON object and the file name must outlive this reader.
    Fields(const json& object, const std::string& file) : object_(object), file_(file) {}

    // The JSON value must be an object, which callers check first. A missing key gives nullptr
    // without a log line, since fields are optional here; bad() is for those present with the
    // wrong type.
    const json* find(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    void bad(const char* key, const char* expected) const {
        HD_LOGW(kTag, "layout file %s: field \"%s\" should be %s", file_.c_str(), key, expected);
    }
    // Returns nothing both for a missing field and for one of the wrong type, so callers use one
    // default for the two cases; the other readers below do the same.
    std::optional<std::string> text(const char* key) const {
        const json* v = find(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string()) {
            bad(key, "a string");
            return std::nullopt;
        }
        return v->get<std::string>();
    }
    std::optional<double> number(const char* key) const {
        const json* v = find(key);
        if (!v)
            return std::nullopt;
        if (!v->is_number()) {
            bad(key, "a number");
            return std::nullopt;
        }
        return v->get<double>();
    }
    std::optional<bool> flag(const char* key) const {
        const json* v = find(key);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean()) {
            bad(key, "true or false");
            return std::nullopt;
        }
        return v->get<bool>();
    }
    std::optional<Vec2> pair(const char* key) const {
        const json* v = find(key);
        if (!v)
            return std::nullopt;
        auto p = toPair(*v);
        if (!p)
            bad(key, "a pair of numbers");
        return p;
    }
    // A scale: one number for both axes or a pair.
    std::optional<Vec2> scale(const char* key) const {
        const json* v = find(key);
        if (!v)
            return std::nullopt;
        if (v->is_number()) {
            float s = v->get<float>();
            return Vec2{s, s};
        }
        auto p = toPair(*v);
        if (!p)
            bad(key, "a number or a pair of numbers");
        return p;
    }

    // Needs exactly two numbers. It does not log, so that callers can name what they expected.
    static std::optional<Vec2> toPair(const json& v) {
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            return Vec2{v[0].get<float>(), v[1].get<float>()};
        return std::nullopt;
    }

private:
    const json& object_;
    const std::string& file_;
};

uint8_t toOpacity(double value) {
    // Clamped before the cast, since 256 would otherwise wrap to 0. 300 becomes 255, -5 becomes 0
    // and 127.5 rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// What building one file has to know across the whole tree.
struct BuildContext {
    // One context is passed by reference through the whole recursion, so the depth warning is
    // logged once for a file and not once for each branch.
    const std::string& file;
    bool tooDeep = false; // already said once
};

// Builds a node and, by recursion, its children. A null result means the definition was too deep
// or not an object; the parent then skips that child and carries on with its siblings. The root
// has depth 0, so depth 64 is the last one built.
std::unique_ptr<Node> buildNode(const json& def, BuildContext& context, int depth) {
    const std::string& file = context.file;
    if (depth > kMaxDepth) {
        if (!context.tooDeep)
            HD_LOGW(kTag, "layout file %s: nodes nested deeper than %d levels are left out",
                    file.c_str(), kMaxDepth);
        context.tooDeep = true;
        return nullptr;
    }
    if (!def.is_object()) {
        HD_LOGW(kTag, "layout file %s: a node is not a JSON object", file.c_str());
        return nullptr;
    }
    Fields f(def, file);
    std::string type = f.text("type").value_or("node");
    std::unique_ptr<Node> node;
    // Properties are set only when the file gives them, so whatever is left out keeps the default
    // of the node or sprite just created.
    if (type == "sprite") {
        // A sprite takes its content size from its picture.
        node = Sprite::create(SpriteDef{.picture = f.text("picture").value_or("")});
    } else {
        if (type != "node")
            HD_LOGW(kTag, "layout file %s: unknown node type \"%s\", using a plain node",
                    file.c_str(), type.c_str());
        node = std::make_unique<Node>();
        if (auto size = f.pair("size"))
            node->setContentSize({size->x, size->y});
    }
    if (auto name = f.text("name"))
        node->setName(*name);
    if (auto p = f.pair("position"))
        node->setPosition(*p);
    if (auto a = f.pair("anchor"))
        node->setAnchorPoint(*a);
    if (auto s = f.scale("scale")) {
        node->setScaleX(s->x);
        node->setScaleY(s->y);
    }
    if (auto r = f.number("rotation"))
        node->setRotation(static_cast<float>(*r));
    if (auto o = f.number("opacity"))
        node->setOpacity(toOpacity(*o));
    if (auto v = f.flag("visible"))
        node->setVisible(*v);
    if (auto flip = f.flag("flippedX"))
        node->setFlippedX(*flip);
    if (const json* c = f.find("color")) {
        // All three components are checked before one is used, so a bad entry leaves the whole
        // color as it was.
        if (c->is_array() && c->size() == 3 && std::all_of(c->begin(), c->end(), [](const json& x) {
                return x.is_number_integer() && x.get<int>() >= 0 && x.get<int>() <= 255;
            }))
            node->setColor(
                {(*c)[0].get<uint8_t>(), (*c)[1].get<uint8_t>(), (*c)[2].get<uint8_t>()});
        else
            f.bad("color", "three integers from 0 to 255");
    }
    if (auto g = f.number("globalZ"))
        node->setGlobalZOrder(static_cast<float>(*g));
    int z = 0;
    if (auto zv = f.number("z")) {
        // The range is checked on the double, because converting one that does not fit an int is
        // undefined. Fractions are cut off toward zero, so 2.9 becomes 2.
        if (std::abs(*zv) <= kMaxZ)
            z = static_cast<int>(*zv);
        else
            f.bad("z", "a number from -1000000 to 1000000");
    }
    node->setLocalZOrder(z);
    if (const json* children = f.find("children")) {
        if (!children->is_array()) {
            f.bad("children", "an array of nodes");
        } else {
            for (const json& childDef : *children) {
                auto child = buildNode(childDef, context, depth + 1);
                if (!child)
                    continue;
                // Read before the call: the order in which arguments are evaluated is not fixed,
                // so child could already have been moved from inside it.
                int childZ = child->localZOrder();
                node->addChild(std::move(child), childZ);
            }
        }
    }
    return node;
}

std::optional<TimelineProperty> parseProperty(const std::string& name) {
    if (name == "position")
        return TimelineProperty::Position;
    if (name == "scale")
        return TimelineProperty::Scale;
    if (name == "opacity")
        return TimelineProperty::Opacity;
    if (name == "visible")
        return TimelineProperty::Visible;
    return std::nullopt;
}

// Packs the value of any property into a Vec2 so that tracks can share one key type: a scale of 2
// becomes (2, 2), an opacity of 128 becomes (128, 0) and visible true becomes (1, 0). applyFrame
// unpacks them the same way. Nothing is returned when the JSON type does not suit the property.
std::optional<Vec2> parseKeyValue(TimelineProperty property, const json& v) {
    switch (property) {
    case TimelineProperty::Position:
        return Fields::toPair(v);
    case TimelineProperty::Scale:
        if (v.is_number())
            return Vec2{v.get<float>(), v.get<float>()};
        return Fields::toPair(v);
    case TimelineProperty::Opacity:
        if (v.is_number())
            return Vec2{v.get<float>(), 0};
        return std::nullopt;
    case TimelineProperty::Visible:
        if (v.is_boolean())
            return Vec2{v.get<bool>() ? 1.0f : 0.0f, 0};
        return std::nullopt;
    }
    return std::nullopt;
}

// A frame number from 0 to kMaxFrame, whatever kind of JSON number holds it.
bool inFrameRange(const json& v) {
    // Tested first because is_number_integer is true for unsigned numbers as well, and one too
    // large for int64_t could turn negative there.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxFrame);
    if (v.is_number_integer())
        return v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= kMaxFrame;
    return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= kMaxFrame;
}

// An unknown property or a missing key list drops the whole track, while a bad keyframe drops only
// itself.
void readTrack(Timeline& timeline, const json& def, const std::string& file) {
    if (!def.is_object()) {
        HD_LOGW(kTag, "layout file %s: a track is not a JSON object", file.c_str());
        return;
    }
    Fields f(def, file);
    TimelineTrack track;
    // Without a name the track drives the node that the timeline is added to.
    track.node = f.text("node").value_or("");
    std::string propertyName = f.text("property").value_or("");
    auto property = parseProperty(propertyName);
    if (!property) {
        HD_LOGW(kTag, "layout file %s: track of \"%s\" has unknown property \"%s\"", file.c_str(),
                track.node.c_str(), propertyName.c_str());
        return;
    }
    track.property = *property;
    const json* keys = f.find("keys");
    if (!keys || !keys->is_array()) {
        f.bad("keys", "an array of keyframes");
        return;
    }
    for (const json& key : *keys) {
        // For a key that is not an object both iterators are end(), so it falls into the bad
        // keyframe branch below.
        auto frame = key.is_object() ? key.find("frame") : key.end();
        auto value = key.is_object() ? key.find("value") : key.end();
        std::optional<Vec2> parsed;
        if (frame != key.end() && frame->is_number_integer() && value != key.end())
            parsed = parseKeyValue(track.property, *value);
        if (!parsed) {
            HD_LOGW(kTag, "layout file %s: bad keyframe in the %s track of \"%s\"", file.c_str(),
                    propertyName.c_str(), track.node.c_str());
            continue;
        }
        // Has to come before get<int>, which would cut a larger number down to some other frame.
        if (!inFrameRange(*frame)) {
            HD_LOGW(kTag,
                    "layout file %s: keyframe at frame %s in the %s track of \"%s\" is outside "
                    "frames 0 to %d; left out",
                    file.c_str(), frame->dump().c_str(), propertyName.c_str(), track.node.c_str(),
                    kMaxFrame);
            continue;
        }
        track.keys.push_back({frame->get<int>(), *parsed});
    }
    // If no keyframe was accepted, addTrack drops the track.
    timeline.addTrack(std::move(track));
}

void readTimeline(Timeline& timeline, const json& def, const std::string& file) {
    if (!def.is_object()) {
        HD_LOGW(kTag, "layout file %s: \"timeline\" is not a JSON object", file.c_str());
        return;
    }
    Fields f(def, file);
    if (auto fps = f.number("fps")) {
        // A rate out of range leaves the timeline at the one it already has, which the message
        // reports.
        if (*fps > 0 && *fps <= kMaxFrameRate)
            timeline.setFrameRate(static_cast<float>(*fps));
        else
            HD_LOGW(kTag, "layout file %s: frame rate %g is outside 0 to %g; using %g",
                    file.c_str(), *fps, kMaxFrameRate, double(timeline.frameRate()));
    }
    if (const json* animations = f.find("animations")) {
        if (!animations->is_array()) {
            f.bad("animations", "an array");
        } else {
            for (const json& a : *animations) {
                if (!a.is_object())
                    continue;
                Fields af(a, file);
                auto name = af.text("name");
                auto start = af.number("start");
                auto end = af.number("end");
                if (!name || !start || !end) {
                    HD_LOGW(kTag, "layout file %s: an animation needs a name, start and end",
                            file.c_str());
                    continue;
                }
                // The bracket lookups rely on the check above: on a const object, asking for a
                // missing key is undefined. The range check in turn makes the casts to int below
                // fit.
                if (!inFrameRange(a["start"]) || !inFrameRange(a["end"])) {
                    HD_LOGW(kTag,
                            "layout file %s: animation \"%s\" is outside frames 0 to %d; left out",
                            file.c_str(), name->c_str(), kMaxFrame);
                    continue;
                }
                // An end before the start is raised to it: start 30 and end 10 give 30 to 30,
                // which shows frame 30 without playing.
                timeline.addAnimation(
                    {*name, static_cast<int>(*start), static_cast<int>(std::max(*start, *end))});
            }
        }
    }
    if (const json* tracks = f.find("tracks")) {
        if (!tracks->is_array())
            f.bad("tracks", "an array");
        else
            for (const json& t : *tracks)
                readTrack(timeline, t, file);
    }
}

// Needs at least one key and keys sorted by frame, both of which addTrack sees to. Before the
// first key and after the last, the value of that key holds.
Vec2 sample(const TimelineTrack& track, double frame) {
    const auto& keys = track.keys;
    if (frame <= keys.front().frame)
        return keys.front().value;
    if (frame >= keys.back().frame)
        return keys.back().value;
    // The first key after the frame; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double f, const TimelineKey& k) { return f < k.frame; });
    // Here next is later than the frame and prev is not, so the division below cannot be by zero,
    // even with several keys on one frame; the last of those starts the segment.
    auto prev = next - 1;
    // Visibility does not blend: the earlier key holds until the next one is reached.
    if (track.property == TimelineProperty::Visible)
        return prev->value;
    // With keys at frames 10 and 20, frame 15 gives t = 0.5, halfway between the two values.
    double t = (frame - prev->frame) / (double(next->frame) - prev->frame);
    return lerp(prev->value, next->value, static_cast<float>(t));
}

} // namespace

// Gives an empty plain node when the file, its root or the root's definition cannot be used, so
// callers need no null check.
std::unique_ptr<Node> loadLayout(const std::string& file) {
    auto doc = readDocument(file);
    if (!doc)
        return std::make_unique<Node>();
    auto root = doc->find("root");
    if (root == doc->end()) {
        HD_LOGW(kTag, "layout file %s has no \"root\"", file.c_str());
        return std::make_unique<Node>();
    }
    BuildContext context{file};
    auto node = buildNode(*root, context, 0);
    return node ? std::move(node) : std::make_unique<Node>();
}

std::unique_ptr<Timeline> loadTimeline(const std::string& file) {
    // Created first, so that a missing or bad file still returns a timeline, one without tracks or
    // animations.
    auto timeline = std::make_unique<Timeline>();
    auto doc = readDocument(file);
    if (!doc)
        return timeline;
    auto def = doc->find("timeline");
    if (def != doc->end())
        readTimeline(*timeline, *def, file);
    return timeline;
}

// The node takes ownership of the timeline; the returned pointer is for control only. A null node
// or timeline gives nullptr, and in the first case the timeline is destroyed on return.
Timeline* runTimeline(Node* node, std::unique_ptr<Timeline> timeline) {
    if (!node || !timeline)
        return nullptr;
    return node->add(std::move(timeline));
}

Timeline::Timeline() {
    scheduleUpdate();
}

void Timeline::setFrameRate(float fps) {
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(fps > 0)) {
        HD_LOGW(kTag, "timeline frame rate %g ignored", double(fps));
        return;
    }
    fps_ = fps;
}

void Timeline::addAnimation(TimelineAnimation animation) {
    auto same = std::find_if(animations_.begin(), animations_.end(),
                             [&](const TimelineAnimation& a) { return a.name == animation.name; });
    // Names stay unique: a later animation with the same name replaces the earlier one in its
    // place.
    if (same != animations_.end())
        *same = std::move(animation);
    else
        animations_.push_back(std::move(animation));
}

void Timeline::addTrack(TimelineTrack track) {
    // Tracks without keys are kept out because sample and lastFrame read the first or last key
    // without checking.
    if (track.keys.empty())
        return;
    // sample searches the keys by frame and lastFrame takes the last as the highest, so they must
    // be in order. The sort is stable, so keys on the same frame stay in the order they were
    // given.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
    tracks_.push_back(std::move(track));
}

// The pointer refers into the list and may dangle once another animation is added.
const TimelineAnimation* Timeline::animation(std::string_view name) const {
    for (const auto& a : animations_)
        if (a.name == name)
            return &a;
    return nullptr;
}

// The highest frame that a key or an animation's end reaches, or 0 when there are none.
int Timeline::lastFrame() const {
    int last = 0;
    for (const auto& track : tracks_)
        last = std::max(last, track.keys.back().frame);
    for (const auto& a : animations_)
        last = std::max(last, a.end);
    return last;
}

// The frame is stored as given, even beyond lastFrame; sample then holds the end values.
void Timeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    frame_ = frame;
    applyFrame(frame_);
}

void Timeline::gotoFrameAndPlay(int start, int end, bool loop) {
    start_ = start;
    end_ = std::max(start, end);
    loop_ = loop;
    frame_ = start;
    // An empty range does not play, but its start frame is still applied below. This also keeps
    // the length that update divides by when looping above zero.
    playing_ = end_ > start_;
    applyFrame(frame_);
}

void Timeline::play(const std::string& name, bool loop) {
    const TimelineAnimation* a = animation(name);
    if (!a) {
        HD_LOGW(kTag, "timeline has no animation %s", name.c_str());
        return;
    }
    gotoFrameAndPlay(a->start, a->end, loop);
}

void Timeline::applyFrame(double frame) {
    // Until the timeline has been added to a node there is nothing to drive; the frame set by the
    // goto methods is still remembered.
    Node* root = parent();
    if (!root)
        return;
    for (const auto& track : tracks_) {
        // Names are looked up on every frame, so a node removed from the tree is simply skipped.
        Node* node = track.node.empty() ? root : root->findByName(track.node);
        if (!node)
            continue;
        // Tracks are applied in the order they were added, so of two that drive the same property
        // of one node, the later wins.
        Vec2 v = sample(track, frame);
        switch (track.property) {
        case TimelineProperty::Position:
            node->setPosition(v);
            break;
        case TimelineProperty::Scale:
            node->setScaleX(v.x);
            node->setScaleY(v.y);
            break;
        case TimelineProperty::Opacity:
            node->setOpacity(toOpacity(v.x));
            break;
        case TimelineProperty::Visible:
            node->setVisible(v.x != 0);
            break;
        }
    }
}

void Timeline::update(float dt) {
    if (!playing_ || !isRunning())
        return;
    // Time is turned into frames, so speed does not depend on how often update runs: at 60 fps, a
    // dt of 0.05 s advances 3 frames.
    frame_ += double(dt) * fps_;
    double whole = std::round(frame_);
    // A sum of 1.99999 becomes 2, so a switch keyed at frame 2 happens on this update and not on
    // the next, and small errors do not build up.
    if (std::abs(frame_ - whole) < kFrameSnap)
        frame_ = whole;
    if (frame_ >= end_) {
        if (loop_) {
            // Keeps the overshoot, so a loop does not lose time: with start 10 and end 20, frame
            // 23 becomes 13. Landing exactly on 20 gives 10, so the end frame and the start frame
            // are one moment of the loop.
            frame_ = start_ + std::fmod(frame_ - start_, double(end_) - start_);
        } else {
            // Set to the end exactly, so that the final values are applied below however far dt
            // overshot; later updates return early.
            frame_ = end_;
            playing_ = false;
        }
    }
    applyFrame(frame_);
}

} // namespace hd
