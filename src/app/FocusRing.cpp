#include "app/FocusRing.h"

#include "engine/director.h"
#include "engine/input.h"
#include "engine/textures.h"
#include "engine/trace.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the ring is in sight and whether it scans are the child's way of playing, kept from
// scene to scene.
bool g_shown = false;
bool g_scanning = false;
double g_scanSeconds = 0;
// Scanning never outruns the frames, and starts at a pace a child can follow when the scan key
// turns it on without a pace of its own.
constexpr double kDefaultScanSeconds = 1.5;

// Keys are heard before the exit popup's, which only takes Back.
constexpr int kKeyPriority = 2;
// Above the exit popup and the ad cover.
constexpr float kRingGlobalZ = 50;
// The ring: a dark band outside a bright one, so one of them stands out on any picture.
constexpr float kBand = 5;
constexpr float kGap = 4; // room between the thing's box and the ring
constexpr hd::Color3 kDark{20, 16, 60};
constexpr hd::Color3 kBright{255, 226, 0};

hd::Rect worldBox(const hd::Node* node) {
    return hd::transformRect({{0, 0}, node->contentSize()}, node->nodeToWorldTransform());
}

std::string nameOf(const hd::Node* node) {
    return node->name().empty() ? std::string("?") : node->name();
}

} // namespace

std::unique_ptr<FocusRing> FocusRing::create(FocusRingDef def) {
    return std::unique_ptr<FocusRing>(new FocusRing(std::move(def)));
}

void FocusRing::setScanSeconds(double seconds) {
    g_scanSeconds = seconds;
    g_scanning = seconds > 0;
    g_shown = g_shown || g_scanning;
}

FocusRing::FocusRing(FocusRingDef def) : def_(std::move(def)) {
    setName("focusRing");
    for (int i = 0; i < 8; ++i) {
        hd::Sprite* bar = add(hd::Sprite::create({.picture = "ring.png", .anchor = {0, 0}}));
        bar->setColor(i < 4 ? kDark : kBright);
        bar->setGlobalZOrder(kRingGlobalZ);
        bars_.push_back(bar);
    }
    auto& dispatcher = hd::Director::instance().eventDispatcher();
    dispatcher.addKeyListener({.onPressed = [this](hd::KeyCode key) { pressed(key); },
                               .onReleased = [this](hd::KeyCode key) { released(key); }},
                              kKeyPriority, this);
    // A real finger or the mouse puts the ring away; it claims nothing, so the touch goes on.
    dispatcher.addTouchListener({.onBegan =
                                     [this](const hd::Touch& touch) {
                                         if (touch.finger != hd::kKeyFinger && g_shown) {
                                             g_shown = false;
                                             place();
                                         }
                                         return false;
                                     }},
                                this);
    setVisible(false);
    scheduleUpdate();
}

void FocusRing::pressed(hd::KeyCode key) {
    using hd::KeyCode;
    if (key == KeyCode::Back || key == KeyCode::Other)
        return;
    if (key == KeyCode::Scan) {
        g_scanning = !g_scanning;
        if (g_scanning && g_scanSeconds <= 0)
            g_scanSeconds = kDefaultScanSeconds;
        g_shown = true;
        scanFrames_ = 0;
        place();
        return;
    }
    refreshStops();
    // The first press only shows where the ring stands.
    if (!g_shown) {
        g_shown = true;
        place();
        return;
    }
    scanFrames_ = 0;
    switch (key) {
    case KeyCode::Up:
    case KeyCode::Left:
        step(-1);
        break;
    case KeyCode::Down:
    case KeyCode::Right:
    case KeyCode::Tab:
        step(1);
        break;
    case KeyCode::Activate:
        activate();
        break;
    default:
        break;
    }
}

void FocusRing::released(hd::KeyCode key) {
    if (key != hd::KeyCode::Activate || !pressing_ || movesLeft_ > 0)
        return;
    // A thing the touch grabbed stays held until its destination is pressed.
    if (def_.carried && def_.carried())
        return;
    pressing_ = false;
    queueTouch(static_cast<int>(hd::InputEvent::Kind::TouchUp), pressedAt_);
}

void FocusRing::step(int by) {
    if (stops_.empty() || movesLeft_ > 0)
        return;
    auto n = static_cast<long>(stops_.size());
    at_ = static_cast<std::size_t>(((static_cast<long>(at_) + by) % n + n) % n);
    place();
}

void FocusRing::activate() {
    if (stops_.empty() || movesLeft_ > 0)
        return;
    const hd::Node* stop = stops_[at_];
    hd::Vec2 centre = worldBox(stop).center();
    hd::trace::emit("ring_press", {{"name", nameOf(stop)}, {"x", centre.x}, {"y", centre.y}});
    auto carry = pressing_ && def_.carried ? def_.carried() : std::nullopt;
    if (carry) {
        // The drag: the first move in this frame, one in each frame after, then the lift.
        carryFrom_ = pressedAt_;
        carryTo_ = worldBox(carry->to).center();
        movesTotal_ = std::max(1, carry->moves);
        movesLeft_ = movesTotal_;
        update(0);
        return;
    }
    // Also when the ring's touch was taken away (a finger came) while it held a thing.
    pressing_ = true;
    pressedAt_ = centre;
    queueTouch(static_cast<int>(hd::InputEvent::Kind::TouchDown), centre);
}

void FocusRing::queueTouch(int kind, hd::Vec2 at) {
    hd::Director::instance().queueInput(
        {static_cast<hd::InputEvent::Kind>(kind), at, hd::KeyCode::Other, hd::kKeyFinger});
}

void FocusRing::update(float) {
    using Kind = hd::InputEvent::Kind;
    if (movesLeft_ > 0) {
        int done = movesTotal_ - movesLeft_ + 1;
        --movesLeft_;
        queueTouch(static_cast<int>(Kind::TouchMove),
                   hd::lerp(carryFrom_, carryTo_, static_cast<float>(done) / movesTotal_));
        return;
    }
    if (movesTotal_ > 0) {
        movesTotal_ = 0;
        pressing_ = false;
        queueTouch(static_cast<int>(Kind::TouchUp), carryTo_);
        return;
    }
    refreshStops();
    if (g_shown && g_scanning && !stops_.empty()) {
        double interval = hd::Director::instance().animationInterval();
        int period = std::max(1, static_cast<int>(std::lround(g_scanSeconds / interval)));
        if (++scanFrames_ >= period) {
            scanFrames_ = 0;
            at_ = (at_ + 1) % stops_.size();
        }
    }
    place();
}

void FocusRing::refreshStops() {
    if (!def_.stops)
        return;
    std::vector<const hd::Node*> now = def_.stops();
    if (now == stops_)
        return;
    stops_ = std::move(now);
    at_ = 0;
    scanFrames_ = 0;
    nlohmann::json names = nlohmann::json::array(), boxes = nlohmann::json::array();
    for (const hd::Node* stop : stops_) {
        hd::Rect box = worldBox(stop);
        names.push_back(nameOf(stop));
        boxes.push_back({box.origin.x, box.origin.y, box.size.width, box.size.height});
    }
    hd::trace::emit("ring", {{"stops", names}, {"boxes", boxes}});
}

void FocusRing::place() {
    bool visible = g_shown && !stops_.empty() && at_ < stops_.size();
    setVisible(visible);
    if (!visible)
        return;
    hd::Rect box = worldBox(stops_[at_]);
    hd::Size unit = bars_.front()->contentSize();
    if (unit.width <= 0 || unit.height <= 0)
        return;
    // Bars i and i + 4: the dark band then the bright one just inside it.
    for (int band = 0; band < 2; ++band) {
        float out = kGap + kBand * static_cast<float>(2 - band);
        float x0 = box.origin.x - out, y0 = box.origin.y - out;
        float w = box.size.width + 2 * out, h = box.size.height + 2 * out;
        const hd::Rect sides[4] = {{{x0, y0}, {w, kBand}},
                                   {{x0, y0 + h - kBand}, {w, kBand}},
                                   {{x0, y0}, {kBand, h}},
                                   {{x0 + w - kBand, y0}, {kBand, h}}};
        for (int i = 0; i < 4; ++i) {
            hd::Sprite* bar = bars_[static_cast<std::size_t>(band * 4 + i)];
            bar->setPosition(convertToNodeSpace(sides[i].origin));
            bar->setScaleX(sides[i].size.width / unit.width);
            bar->setScaleY(sides[i].size.height / unit.height);
        }
    }
}
