/*
 * Implements the scene tree, in which nodes own their children and take their world transform,
 * drawing order and running state from their place in it. Entering and leaving spread through a
 * subtree, parents entering before their children and leaving after them. Action call-backs may
 * add or stop actions, so finished ones are erased only after the pass. A removed node goes to the
 * director for later destruction, which lets a call-back remove the node it runs on.
 */
#include "engine/node.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/render.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace hd {
namespace {

// Marks actions made by scheduleOnce; stopping this tag cancels them all on a node, so other
// actions should not use it.
constexpr int kScheduleTag = -1000;

} // namespace

Node::Node() : arrival_(Director::instance().nextArrival()), token_(std::make_shared<int>(0)) {}

Node::~Node() {
    // Listeners bound to this node must never fire once it is gone.
    Director::instance().eventDispatcher().removeListenersFor(this);
    // Dropped here, before the children and actions are destroyed as members.
    token_.reset();
}

// Takes ownership of a child that must not have a parent. The new arrival number puts it after
// siblings of equal z, however early it was constructed.
Node* Node::addChild(std::unique_ptr<Node> child, int z) {
    assert(child && !child->parent_);
    Node* raw = child.get();
    raw->parent_ = this;
    raw->z_ = z;
    raw->arrival_ = Director::instance().nextArrival();
    children_.push_back(std::move(child));
    // Done after the push, so onEnter finds the child in the tree. Under a parent that is not
    // running, the child enters later along with it.
    if (running_)
        raw->setRunningRecursive(true);
    return raw;
}

void Node::removeFromParent() {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    assert(it != siblings.end());
    // A local takes ownership first, since erasing the slot would otherwise destroy this node in
    // the middle of its own method.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    // Runs while parent_ is still set, so onExit handlers can reach the parent.
    if (running_)
        setRunningRecursive(false);
    stopAllActionsRecursive();
    parent_ = nullptr;
    Director::instance().destroyLater(std::move(self));
}

// The list is read afresh each round, because an onExit handler may change it.
void Node::removeAllChildren() {
    while (!children_.empty())
        children_.back()->removeFromParent();
}

Node* Node::getChildByName(std::string_view name) const {
    for (auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

// Searches depth first in drawing order, starting with this node, whereas getChildByName looks
// only at direct children.
Node* Node::findByName(std::string_view name) {
    if (name_ == name)
        return this;
    for (auto* child : sortedChildren())
        if (Node* found = child->findByName(name))
            return found;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    z_ = z;
}

Affine Node::nodeToParentTransform() const {
    // The minus sign makes a rotation of 90 carry the local point (1, 0) to (0, -1).
    double radians = -rotation_ * std::numbers::pi / 180.0;
    float cs = static_cast<float>(std::cos(radians));
    float sn = static_cast<float>(std::sin(radians));
    Vec2 anchorPx{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // translate(position) * rotate * scale * translate(-anchor)
    Affine m{cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, position_.x, position_.y};
    // Shifts the node so that its anchor lands on position_. A 100 by 50 node with anchor 0.5,
    // scale 2 and position (200, 100) gets offset (-100, -50), and its centre (50, 25) maps back
    // to (200, 100).
    Vec2 offset = {m.a * -anchorPx.x + m.c * -anchorPx.y, m.b * -anchorPx.x + m.d * -anchorPx.y};
    m.tx += offset.x;
    m.ty += offset.y;
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    for (Node* p = parent_; p; p = p->parent_)
        m = p->nodeToParentTransform() * m;
    return m;
}

Rect Node::boundingBox() const {
    return transformRect({{0, 0}, contentSize_}, nodeToParentTransform());
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

// The node owns the action; the returned pointer is good only until the action is done and
// compacted away.
Action* Node::runAction(std::unique_ptr<Action> action) {
    assert(action);
    Action* raw = action.get();
    raw->start(this);
    // Run from a call-back of this frame's action pass, it waits for the next frame whichever
    // node's call-back ran it, so timing never depends on where nodes sit in the tree.
    Director& director = Director::instance();
    raw->setFirstFrame(director.inActionPass() ? director.frame() + 1 : director.frame());
    actions_.push_back(std::move(action));
    return raw;
}

// Stopping only marks the actions. During a pass the erasing is left to advanceActions, as the
// action being advanced may be the one that called this.
void Node::stopAllActions() {
    for (auto& action : actions_)
        action->stop();
    if (!advancing_)
        compactActions();
}

void Node::stopOwnActions() {
    for (auto& action : actions_)
        action->stopAlone();
    if (!advancing_)
        compactActions();
}

void Node::stopAction(Action* action) {
    for (auto& a : actions_)
        if (a.get() == action)
            a->stop();
    if (!advancing_)
        compactActions();
}

void Node::stopActionsByTag(int tag) {
    for (auto& a : actions_)
        if (a->tag() == tag)
            a->stop();
    if (!advancing_)
        compactActions();
}

// Skips finished actions, which can stay listed until the pass ends.
std::size_t Node::numberOfRunningActions() const {
    return std::count_if(actions_.begin(), actions_.end(), [](auto& a) { return !a->isDone(); });
}

void Node::stopAllActionsRecursive() {
    stopAllActions();
    for (auto& child : children_)
        child->stopAllActionsRecursive();
}

// The delay is an ordinary action, so stopAllActions cancels the callback too.
void Node::scheduleOnce(std::function<void()> callback, float delay) {
    Action* action = runAction(sequence(delayTime(delay), callFunc(std::move(callback))));
    action->setTag(kScheduleTag);
}

void Node::advanceActions(double dt) {
    if (actions_.empty())
        return;
    long frame = Director::instance().frame();
    advancing_ = true;
    // An index and a fresh size each round, because a call-back may append and reallocate the
    // list. An action added in frame 10's pass has first frame 11 and is skipped here.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        Action* action = actions_[i].get();
        if (action->isDone() || action->firstFrame() > frame)
            continue;
        action->advance(dt);
        // A call-back has taken this node out of the tree.
        if (!running_)
            break;
    }
    advancing_ = false;
    compactActions();
}

void Node::compactActions() {
    std::erase_if(actions_, [](auto& a) { return a->isDone(); });
}

void Node::update(float) {}

void Node::onEnter() {}
void Node::onExit() {}

void Node::onEnterTransitionDidFinish() {
    // Children may remove siblings from inside their handlers; walk a stable copy.
    std::vector<NodeRef<Node>> kids;
    for (auto& child : children_)
        kids.push_back(child->ref());
    // Skips kids that a handler has destroyed or moved to another parent; ones added meanwhile are
    // not in the copy.
    for (auto& kid : kids)
        if (Node* child = kid.get(); child && child->parent_ == this)
            child->onEnterTransitionDidFinish();
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_)
            return false;
    return true;
}

void Node::setRunningRecursive(bool running) {
    if (running_ == running)
        return;
    // Set before onEnter, so a child added inside the handler enters at once through addChild. The
    // loop below meets it again and returns at the equality test.
    running_ = running;
    if (running)
        onEnter();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->setRunningRecursive(running);
    if (!running)
        onExit();
}

std::vector<Node*> Node::sortedChildren() const {
    std::vector<Node*> sorted;
    sorted.reserve(children_.size());
    for (auto& c : children_)
        sorted.push_back(c.get());
    std::stable_sort(sorted.begin(), sorted.end(), [](Node* a, Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    return sorted;
}

void Node::draw(RenderQueue&, const Affine&) {}

// With children at z -1, 0 and 2, the first is drawn beneath this node's own content and the
// others above it. An invisible node hides its whole subtree.
void Node::visit(RenderQueue& queue, const Affine& parentWorld) {
    if (!visible_)
        return;
    Affine world = parentWorld * nodeToParentTransform();
    auto sorted = sortedChildren();
    std::size_t i = 0;
    for (; i < sorted.size() && sorted[i]->z_ < 0; ++i)
        sorted[i]->visit(queue, world);
    draw(queue, world);
    for (; i < sorted.size(); ++i)
        sorted[i]->visit(queue, world);
}

// The zero anchor puts the local origin exactly at the layer's position.
Layer::Layer() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().visibleSize());
}

Scene::Scene() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().visibleSize());
}

} // namespace hd
