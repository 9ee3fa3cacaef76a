#include "engine/input.h"

#include "engine/node.h"

#include <algorithm>

namespace hd {
namespace {

struct Ordered {
    Node* node;
    float globalZ;
    std::size_t sequence;
};

// Nodes in draw order, the same order the renderer uses, so the topmost drawn node hears first.
void collectDrawOrder(Node* node, std::vector<Ordered>& out) {
    auto sorted = node->sortedChildren();
    std::size_t i = 0;
    for (; i < sorted.size() && sorted[i]->localZOrder() < 0; ++i)
        collectDrawOrder(sorted[i], out);
    out.push_back({node, node->globalZOrder(), out.size()});
    for (; i < sorted.size(); ++i)
        collectDrawOrder(sorted[i], out);
}

} // namespace

ListenerId EventDispatcher::addTouchListener(TouchListenerDef def, Node* node) {
    ListenerId id = nextId_++;
    touch_.push_back({id, std::move(def), node});
    return id;
}

ListenerId EventDispatcher::addKeyListener(KeyListenerDef def, int priority, Node* owner) {
    ListenerId id = nextId_++;
    keys_.push_back({id, std::move(def), priority, owner});
    return id;
}

void EventDispatcher::removeListener(ListenerId id) {
    for (auto& t : touch_)
        if (t.id == id)
            t.removed = true;
    for (auto& k : keys_)
        if (k.id == id)
            k.removed = true;
    compact();
}

void EventDispatcher::removeListenersFor(const Node* node) {
    for (auto& t : touch_)
        if (t.node == node)
            t.removed = true;
    for (auto& k : keys_)
        if (k.owner == node)
            k.removed = true;
    compact();
}

void EventDispatcher::removeAllListeners() {
    for (auto& t : touch_)
        t.removed = true;
    for (auto& k : keys_)
        k.removed = true;
    compact();
}

void EventDispatcher::compact() {
    if (dispatching_ > 0)
        return;
    std::erase_if(touch_, [](auto& t) { return t.removed; });
    std::erase_if(keys_, [](auto& k) { return k.removed; });
}

void EventDispatcher::dispatch(const InputEvent& event, Node* scene) {
    ++dispatching_;
    if (event.kind == InputEvent::Kind::KeyDown || event.kind == InputEvent::Kind::KeyUp)
        dispatchKey(event);
    else
        dispatchTouch(event, scene);
    --dispatching_;
    compact();
}

void EventDispatcher::dispatchTouch(const InputEvent& event, Node* scene) {
    using Kind = InputEvent::Kind;
    auto entryFor = [this](ListenerId id) -> TouchEntry* {
        for (auto& t : touch_)
            if (t.id == id && !t.removed)
                return &t;
        return nullptr;
    };
    if (event.kind == Kind::TouchDown) {
        // A second finger, or a palm resting beside the first, starts nothing while it is down;
        // but a touch the game makes for a key gives way to a real finger, ending as if the
        // system had taken it away, so that a thing held from the keyboard never locks a finger
        // out.
        if (touching_ && event.finger != finger_) {
            if (finger_ != kKeyFinger)
                return;
            dispatchTouch({Kind::TouchCancel, {}, KeyCode::Other, kKeyFinger}, scene);
        }
        finger_ = event.finger;
        claimed_.clear();
        current_ = {event.location, event.location, event.location, event.finger};
        touching_ = true;
        if (!scene)
            return;
        std::vector<Ordered> order;
        collectDrawOrder(scene, order);
        std::stable_sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) {
            return a.globalZ != b.globalZ ? a.globalZ > b.globalZ : a.sequence > b.sequence;
        });
        std::vector<ListenerId> candidates;
        for (auto& o : order)
            for (auto& t : touch_)
                if (t.node == o.node && !t.removed && o.node->isRunning())
                    candidates.push_back(t.id);
        for (ListenerId id : candidates) {
            TouchEntry* entry = entryFor(id);
            if (!entry)
                continue;
            // Copied: the callback may add listeners and move the entry.
            auto began = entry->def.onBegan;
            bool claimed = began ? began(current_) : false;
            entry = entryFor(id); // the callback may have removed listeners
            if (claimed && entry) {
                claimed_.push_back(id);
                if (entry->def.swallow)
                    break;
            }
        }
        return;
    }
    if (!touching_ || event.finger != finger_)
        return;
    current_.previousLocation = current_.location;
    if (event.kind != Kind::TouchCancel)
        current_.location = event.location;
    std::vector<ListenerId> claimed = claimed_;
    if (event.kind != Kind::TouchMove) {
        touching_ = false;
        claimed_.clear();
    }
    for (ListenerId id : claimed) {
        TouchEntry* entry = entryFor(id);
        if (!entry)
            continue;
        auto& handler = event.kind == Kind::TouchMove ? entry->def.onMoved
                        : event.kind == Kind::TouchUp ? entry->def.onEnded
                                                      : entry->def.onCancelled;
        if (handler) {
            auto copy = handler; // the handler may remove its own listener
            copy(current_);
        }
    }
}

void EventDispatcher::dispatchKey(const InputEvent& event) {
    std::vector<std::pair<int, ListenerId>> order;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (!keys_[i].removed)
            order.push_back({keys_[i].priority, keys_[i].id});
    std::stable_sort(order.begin(), order.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& entry : order) {
        ListenerId id = entry.second;
        auto it = std::find_if(keys_.begin(), keys_.end(),
                               [id](auto& k) { return k.id == id && !k.removed; });
        // An owner removed earlier in the frame is detached but not yet destroyed: it hears
        // nothing.
        if (it == keys_.end() || (it->owner && !it->owner->isRunning()))
            continue;
        auto handler =
            event.kind == InputEvent::Kind::KeyDown ? it->def.onPressed : it->def.onReleased;
        if (handler)
            handler(event.key);
    }
}

} // namespace hd
