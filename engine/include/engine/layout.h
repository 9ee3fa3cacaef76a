// Layout files: node trees with named children, built from our own JSON format
// (docs/layout-format.md), and timelines of named animations that key the
// position, scale, opacity and visibility of named nodes of such a tree.
//
// A timeline is a small node attached as a child of the node it animates, so it
// advances with the frame loop only while that node runs and goes away with it.
#pragma once

#include "engine/math.h"
#include "engine/node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

// The node tree of a layout file; a missing or unreadable file gives an empty node.
std::unique_ptr<Node> loadLayout(const std::string& file);

// One named stretch of a timeline, in frames (both ends included).
struct TimelineAnimation {
    std::string name;
    int start = 0;
    int end = 0;
};

// The properties a timeline can key.
enum class TimelineProperty { Position, Scale, Opacity, Visible };

// One keyframe; `value` holds what the property needs (opacity in x, visible as x != 0).
struct TimelineKey {
    int frame = 0;
    Vec2 value;
};

// The keyframes of one property of one named node, sorted by frame.
struct TimelineTrack {
    std::string node;
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKey> keys;
};

class Timeline : public Node {
public:
    Timeline();

    // Frames per second the timeline plays at.
    void setFrameRate(float fps);
    float frameRate() const { return fps_; }
    // Adds a named animation (a later one with the same name replaces it).
    void addAnimation(TimelineAnimation animation);
    // Adds a track; its keys are sorted by frame.
    void addTrack(TimelineTrack track);
    // The named animation, or nullptr.
    const TimelineAnimation* animation(std::string_view name) const;
    const std::vector<TimelineAnimation>& animations() const { return animations_; }
    const std::vector<TimelineTrack>& tracks() const { return tracks_; }
    // The last keyed frame.
    int lastFrame() const;

    // Shows a frame and stops there.
    void gotoFrameAndPause(int frame);
    // Plays frames from `start` to `end` from the start, once or looping.
    void gotoFrameAndPlay(int start, int end, bool loop = false);
    // Plays a named animation from its first frame, once unless `loop`; an unknown name is logged.
    void play(const std::string& animation, bool loop = false);
    // Stops where it is.
    void pause() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // The current frame; fractional while playing between frames.
    double currentFrame() const { return frame_; }

    // Sets the keyed properties of the animated tree for a frame.
    void applyFrame(double frame);
    // Advances the frame while playing (the director calls it while the node runs).
    void update(float dt) override;

private:
    std::vector<TimelineAnimation> animations_;
    std::vector<TimelineTrack> tracks_;
    float fps_ = 60;
    double frame_ = 0;
    int start_ = 0;
    int end_ = 0;
    bool playing_ = false;
    bool loop_ = false;
};

// The timeline of a layout file; a missing file or one without a timeline gives an empty timeline.
std::unique_ptr<Timeline> loadTimeline(const std::string& file);

// Attaches a timeline to the node it animates (tracks name nodes of that node's tree) and
// returns it; the node owns it. A null node or timeline gives nullptr.
Timeline* runTimeline(Node* node, std::unique_ptr<Timeline> timeline);

} // namespace hd
