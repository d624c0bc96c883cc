/*
 * Implements the object tree: transforms stored relative to a parent, components with enable state
 * and timed calls, and objects that are found, reordered and reparented. World poses are not
 * cached but worked out up the parent chain on each query. A link is held twice, in parent_ and in
 * the parent's children_, so both sides must change together. When a whole subtree becomes active
 * or inactive, the World is told to walk it.
 */
#include "engine/core/object.hpp"

#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

// ---- Transform ----

glm::mat4 Transform::localToWorld() const {
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (5,0,0), the local point (1,0,0) lands at (7,0,0) in the parent.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1.0f), localScale);
    if (GameObject* p = owner_->parent()) return p->transform().localToWorld() * m;
    return m;
}

glm::mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

glm::vec3 Transform::position() const {
    if (GameObject* p = owner_->parent()) return p->transform().transformPoint(localPosition);
    return localPosition;
}

void Transform::setPosition(const glm::vec3& world) {
    if (GameObject* p = owner_->parent())
        localPosition = p->transform().inverseTransformPoint(world);
    else
        localPosition = world;
}

glm::quat Transform::rotation() const {
    if (GameObject* p = owner_->parent()) return p->transform().rotation() * localRotation;
    return localRotation;
}

// World rotation is parent * local, so the parent's inverse on the left yields the local part;
// normalizing removes the rounding error in its length.
void Transform::setRotation(const glm::quat& world) {
    if (GameObject* p = owner_->parent())
        localRotation = glm::normalize(glm::inverse(p->transform().rotation()) * world);
    else
        localRotation = glm::normalize(world);
}

glm::vec3 Transform::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(quatFromEuler(degrees));
}
glm::vec3 Transform::localEulerAngles() const {
    return eulerFromQuat(localRotation);
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    localRotation = quatFromEuler(degrees);
}

// A per-axis product up the chain; it leaves out the skew that a rotated child gets under an
// unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
    if (GameObject* p = owner_->parent()) return p->transform().lossyScale() * localScale;
    return localScale;
}

glm::vec3 Transform::forward() const {
    return rotation() * kForward;
}
glm::vec3 Transform::right() const {
    return rotation() * kRight;
}
glm::vec3 Transform::up() const {
    return rotation() * kUp;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

void Transform::rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes, not the parent's.
    localRotation = glm::normalize(localRotation * quatFromEuler(eulerDegrees));
}

void Transform::lookAt(const glm::vec3& worldTarget) {
    setRotation(lookRotation(worldTarget - position()));
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
World& Component::world() const {
    return owner_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !pendingDestroy_ && owner_->activeInHierarchy();
}

// Under an inactive object only the flag changes. When switching off, enabledHookRan_ is cleared
// before onDisable runs, so a hook that toggles the component again cannot get a second onDisable
// for the same enable.
void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!owner_->activeInHierarchy()) return;
    if (on) {
        world().activateComponent(*this);
    } else if (enabledHookRan_) {
        enabledHookRan_ = false;
        World::guarded("onDisable", owner_, [this] { onDisable(); });
    }
}

// Queues fn for the current time plus delay: at time 10, a delay of 2.5 falls due at 12.5. The
// interval of -1 sets a single call apart from a repeating one, whose rate is held at zero or
// above.
void Component::invoke(const std::string& name, double delay, std::function<void()> fn) {
    World& w = world();
    w.invocations_.push_back(
        {this, lifeline(), name, w.time_.time + delay, -1.0, std::move(fn), w.nextOrder_++});
}

void Component::invokeRepeating(const std::string& name, double delay, double rate,
                                std::function<void()> fn) {
    World& w = world();
    w.invocations_.push_back(
        {this, lifeline(), name, w.time_.time + delay, std::max(0.0, rate), std::move(fn), w.nextOrder_++});
}

void Component::cancelInvoke(const std::string& name) {
    // Entries are flagged and not erased, so cancelling while the list is being walked does not
    // shift it.
    for (auto& inv : world().invocations_)
        if (inv.owner == this && inv.name == name) inv.cancelled = true;
}

void Component::cancelInvoke() {
    for (auto& inv : world().invocations_)
        if (inv.owner == this) inv.cancelled = true;
}

void Component::sendTriggerEnter(GameObject& other) {
    World::guarded("onTriggerEnter", owner_, [&] { onTriggerEnter(other); });
}

bool Component::isInvoking(const std::string& name) const {
    for (auto& inv : world().invocations_)
        if (inv.owner == this && inv.name == name && !inv.cancelled && !inv.life.expired()) return true;
    return false;
}

// ---- GameObject ----

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

// Compares effective activity before and after the change, so switching an object on under an
// inactive parent sets the flag and starts nothing.
void GameObject::setActive(bool active) {
    if (active == active_) return;
    bool was = activeInHierarchy();
    active_ = active;
    bool now = activeInHierarchy();
    if (!was && now) world_->activateTree(*this);
    if (was && !now) world_->deactivateTree(*this);
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Follows names split by '/', one level per part: "Body/Wheel" takes the first child Body, then
// its first child Wheel, and never tries a second Body. A missing part or an empty path gives
// null, and children awaiting destruction are skipped.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (!c->pendingDestroy_ && c->name_ == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

GameObject* GameObject::findDescendant(std::string_view name) const {
    for (GameObject* c : children_) {
        if (c->pendingDestroy_) continue;
        if (c->name_ == name) return c;
        if (GameObject* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::descendants() const {
    std::vector<GameObject*> out;
    // Pushed in reverse so the stack pops in sibling order: children A (with its own child A1) and
    // B come out as A, A1, B. Objects awaiting destruction are included, unlike in findDescendant.
    std::vector<GameObject*> stack(children_.rbegin(), children_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        stack.insert(stack.end(), o->children_.rbegin(), o->children_.rend());
    }
    return out;
}

int GameObject::siblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    // Roots have no child list, so the index counts the roots of the same scene that come earlier
    // in the World's object list.
    int i = 0;
    for (auto& o : world_->objects_) {
        if (o.get() == this) return i;
        if (!o->parent_ && o->scene_ == scene_) ++i;
    }
    return i;
}

void GameObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index counts positions after the removal: moving A to 2 in A, B, C leaves B, C and puts
    // A at the end. setAsLastSibling relies on the clamp, as its childCount is one too high.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    notifyHierarchyChanged(parent_);
}

void GameObject::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->childCount());
}

bool GameObject::isDescendantOf(const GameObject& other) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
    // A parent inside this object's own subtree would close a loop and make walks up parent_
    // endless.
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(*this))) return;
    // Pose, activity and scene are all read through parent_, so they must be taken before the link
    // changes.
    glm::vec3 pos = transform_.position();
    glm::quat rot = transform_.rotation();
    glm::vec3 scale = transform_.lossyScale();
    bool was = activeInHierarchy();
    Scene* oldScene = scene();
    GameObject* oldParent = parent_;
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::find(s.begin(), s.end(), this));
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        scene_ = nullptr;
    } else {
        scene_ = oldScene;
    }
    if (keepWorldPose) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        // Dividing by the parent's scale keeps the world scale: 3 under a parent of -2 becomes
        // -1.5. The floor of 1e-6 avoids a division by zero, and sign brings back mirroring.
        transform_.localScale = scale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps);
    }
    bool now = activeInHierarchy();
    if (!was && now) world_->activateTree(*this);
    if (was && !now) world_->deactivateTree(*this);
    notifyHierarchyChanged(oldParent);
}

void GameObject::notifyHierarchyChanged(GameObject* oldParent) {
    // By index: a hook may add components (destroys wait for the end of the tick).
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        // The raw pointer stays valid if a hook makes components_ grow, since only the unique_ptrs
        // move; components added meanwhile are not visited.
        Component* c = components_[i].get();
        if (!c->pendingDestroy_)
            World::guarded("onHierarchyChanged", this, [&] { c->onHierarchyChanged(oldParent); });
    }
}

void GameObject::attachComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    c->owner_ = this;
    c->order_ = world_->nextOrder_++;
    components_.push_back(std::move(c));
    invalidateLookups();
    world_->registerComponent(ref);
}

void GameObject::removeComponent(Component& component) {
    world_->destroy(component);
}

// Only a root's scene_ counts: setParent clears it on a child and restores it on detaching, so the
// answer is found by walking up.
Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o->scene_;
}

} // namespace engine
