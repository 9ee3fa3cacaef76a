// Scene graph nodes: a tree with local z-order, transforms, visibility, opacity
// and names. Parents own their children; removal is deferred to the end of the
// frame so a node may remove itself from inside its own callbacks.
#pragma once

#include "engine/math.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

class Action;
class RenderQueue;

// A non-owning reference that becomes empty when its node is destroyed.
template <class T> class NodeRef {
public:
    NodeRef() = default;
    NodeRef(T* node, std::weak_ptr<void> token) : node_(node), token_(std::move(token)) {}
    // The node, or nullptr once it has been destroyed.
    T* get() const { return token_.expired() ? nullptr : node_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* node_ = nullptr;
    std::weak_ptr<void> token_;
};

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Adds a child at a local z-order and returns it; the parent owns it.
    Node* addChild(std::unique_ptr<Node> child, int z = 0);
    // Typed form of addChild for convenience.
    template <class T> T* add(std::unique_ptr<T> child, int z = 0) {
        return static_cast<T*>(addChild(std::move(child), z));
    }
    // Detaches from the parent; the node is destroyed at the end of the frame.
    void removeFromParent();
    // Detaches every child; they are destroyed at the end of the frame.
    void removeAllChildren();
    // The parent, or nullptr.
    Node* parent() const { return parent_; }
    // The children in the order they were added (draw order sorts them by z).
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // A direct child by name, or nullptr.
    Node* getChildByName(std::string_view name) const;
    // The first node of the subtree (this one included) with a name, depth first, or nullptr.
    Node* findByName(std::string_view name);

    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    // Global z-order: nodes with a higher value draw (and take touches) above all lower ones.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float globalZOrder() const { return globalZ_; }

    void setPosition(Vec2 p) { position_ = p; }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Rotation in degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    // Horizontal mirroring of the node's own picture.
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool flippedX() const { return flippedX_; }
    // Hiding a node hides its whole subtree.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }
    // Opacity (0-255) and tint of the node's own picture; children keep their own.
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t opacity() const { return opacity_; }
    void setColor(Color3 color) { color_ = color; }
    Color3 color() const { return color_; }

    // Transform from this node's space into its parent's.
    Affine nodeToParentTransform() const;
    // Transform from this node's space into design space.
    Affine nodeToWorldTransform() const;
    // The content rectangle in the parent's space (axis-aligned hull under rotation).
    Rect boundingBox() const;
    // Design-space point to this node's space.
    Vec2 convertToNodeSpace(Vec2 world) const;
    // This node's space to design space.
    Vec2 convertToWorldSpace(Vec2 local) const;

    // Starts an action bound to this node and returns it (owned by the node).
    Action* runAction(std::unique_ptr<Action> action);
    // Stops every action of this node.
    void stopAllActions();
    // Stops every action of this node but not what its timelines started on other nodes.
    void stopOwnActions();
    // Stops one action of this node.
    void stopAction(Action* action);
    // Stops actions of this node carrying a tag.
    void stopActionsByTag(int tag);
    // Number of actions not yet finished or stopped.
    std::size_t numberOfRunningActions() const;
    // Stops every action and scheduled callback of this node and its whole subtree.
    void stopAllActionsRecursive();
    // Runs a callback once after a delay, as an action of this node.
    void scheduleOnce(std::function<void()> callback, float delay);
    // Advances this node's actions by one frame (the director calls it).
    void advanceActions(double dt);

    // Asks the director to call update() every frame while the node runs.
    void scheduleUpdate() { wantsUpdate_ = true; }
    bool wantsUpdate() const { return wantsUpdate_; }
    // Per-frame update of engine nodes (particles, timelines); game code uses actions.
    virtual void update(float dt);

    // Called when the node joins a running scene; overrides call the base.
    virtual void onEnter();
    // Called when the node leaves a running scene; overrides call the base.
    virtual void onExit();
    // Called on every node of a scene when its entry transition has finished.
    virtual void onEnterTransitionDidFinish();
    // Marks the subtree as part of a running scene, calling onEnter (the director does this for
    // scenes).
    void onEnterRecursive() { setRunningRecursive(true); }
    // Marks the subtree as no longer running, calling onExit.
    void onExitRecursive() { setRunningRecursive(false); }
    // Whether the node is part of a running scene.
    bool isRunning() const { return running_; }
    // Whether this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // A reference that empties when this node is destroyed.
    NodeRef<Node> ref() { return {this, token_}; }
    // Typed reference for derived classes.
    template <class T> NodeRef<T> refAs() { return {static_cast<T*>(this), token_}; }

    // Draws the node's own picture (not its children) into the queue.
    virtual void draw(RenderQueue& queue, const Affine& world);
    // Visits the subtree in draw order: children with z < 0, the node, then the rest.
    void visit(RenderQueue& queue, const Affine& parentWorld);
    // The children sorted by local z-order, ties in order of addition.
    std::vector<Node*> sortedChildren() const;

private:
    void setRunningRecursive(bool running);
    void compactActions();

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::string name_;
    int z_ = 0;
    long arrival_ = 0;
    float globalZ_ = 0;
    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool flippedX_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3 color_;
    bool running_ = false;
    bool wantsUpdate_ = false;
    bool advancing_ = false;
    std::vector<std::unique_ptr<Action>> actions_;
    std::shared_ptr<int> token_;
};

// A layer: a full-screen node with its origin at the lower-left corner.
class Layer : public Node {
public:
    Layer();
};

// A scene: the root of what the director shows.
class Scene : public Node {
public:
    Scene();
};

} // namespace hd
