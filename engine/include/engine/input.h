// Input: frame-stamped events queued for the director, single-touch listeners
// with scene-graph priority (the topmost drawn node first) and keyboard
// listeners with a fixed priority. Listeners may be removed, all of them too,
// in the middle of a dispatch. One finger at a time: the first finger down owns
// the touch until it lifts, and other fingers are not heard meanwhile; only a
// touch the game made for a key gives way to a real finger.
#pragma once

#include "engine/math.h"

#include <functional>
#include <vector>

namespace hd {

class Node;

// What a key or a gamepad button means to the game. Back is the system's Back key (Escape,
// Backspace, Android's back, a gamepad's B); the rest move and press the highlight of keyboard
// and switch play: Up, Down, Left, Right (arrows, d-pad, stick), Tab, Activate (Space, Enter, A)
// and Scan (F2, Y), which turns one-switch scanning on and off.
enum class KeyCode { Back, Other, Up, Down, Left, Right, Tab, Activate, Scan };

// The finger number of touches the game makes itself for a key or a switch; platforms number
// real fingers from 1.
constexpr int kKeyFinger = 0;

struct Touch {
    Vec2 location;      // design space
    Vec2 startLocation; // where the touch began
    Vec2 previousLocation;
    int finger = 1; // of the event that began the touch
};

struct InputEvent {
    // A cancel is the system taking a touch away (a window losing focus, say): it ends the touch
    // like a lift where the finger was last seen, and its own location is not used.
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp };
    Kind kind = Kind::TouchDown;
    Vec2 location; // design space, for touches
    KeyCode key = KeyCode::Other;
    // Which finger a touch event is of: fingers on the screen are numbered from 1, each new one
    // taking the smallest number free; the mouse is a finger too.
    int finger = 1;
    // A key event from a gamepad's button or stick rather than from a keyboard.
    bool gamepad = false;
};

struct TouchListenerDef {
    // Returns true to claim the touch: the claimer receives its moves and its end.
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    // A claimed touch is not offered to listeners below this one.
    bool swallow = false;
};

struct KeyListenerDef {
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
};

using ListenerId = long;

class EventDispatcher {
public:
    // A touch listener ordered by where its node draws; it hears only while the node runs.
    ListenerId addTouchListener(TouchListenerDef def, Node* node);
    // A key listener with a fixed priority (lower first); an owner node, if any, removes it on
    // destruction.
    ListenerId addKeyListener(KeyListenerDef def, int priority, Node* owner = nullptr);
    // Removes one listener.
    void removeListener(ListenerId id);
    // Removes the listeners bound to a node.
    void removeListenersFor(const Node* node);
    // Removes every listener.
    void removeAllListeners();
    // Number of registered listeners.
    std::size_t listenerCount() const { return touch_.size() + keys_.size(); }

    // Delivers one event to the listeners of the running scene (the director calls it).
    void dispatch(const InputEvent& event, Node* scene);

private:
    struct TouchEntry {
        ListenerId id;
        TouchListenerDef def;
        Node* node;
        bool removed = false;
    };
    struct KeyEntry {
        ListenerId id;
        KeyListenerDef def;
        int priority;
        Node* owner;
        bool removed = false;
    };
    void dispatchTouch(const InputEvent& event, Node* scene);
    void dispatchKey(const InputEvent& event);
    void compact();

    std::vector<TouchEntry> touch_;
    std::vector<KeyEntry> keys_;
    std::vector<ListenerId> claimed_;
    Touch current_;
    bool touching_ = false;
    int finger_ = 0; // the finger that owns the touch while touching_
    int dispatching_ = 0;
    ListenerId nextId_ = 1;
};

} // namespace hd
