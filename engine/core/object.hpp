#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class World;

// One address per type, for lookups that must not pay for a cast each time.
template <class T> const void* typeKey() {
    static const char key = 0;
    return &key;
}

// Position, rotation and scale of an object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    // Degrees, each in [0, 360).
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;

    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Turns the object about its own axes (degrees).
    void rotate(const glm::vec3& eulerDegrees);
    void lookAt(const glm::vec3& worldTarget);

    GameObject& gameObject() const { return *owner_; }

private:
    GameObject* owner_;
};

// Behaviour attached to an object. Hooks run in the order documented in world.hpp.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Delayed calls by name; they belong to this component and die with it.
    void invoke(const std::string& name, double delay, std::function<void()> fn);
    void invokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn);
    void cancelInvoke(const std::string& name);
    void cancelInvoke();
    bool isInvoking(const std::string& name) const;

    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle) { handle.stop(); }
    void stopAllRoutines();

    template <class T = Component> Ref<T> ref() { return Ref<T>(static_cast<T*>(this)); }

    // Delivers a trigger enter event from the physics step; a throw is logged and swallowed.
    void sendTriggerEnter(GameObject& other);

protected:
    virtual void onCreated() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onPause(bool /*paused*/) {}
    virtual void onDisable() {}
    virtual void onDestroyed() {}
    // The object moved to another parent or to another place among its siblings.
    virtual void onHierarchyChanged(GameObject* /*oldParent*/) {}
    // Trigger enter events from the physics step (other is the collider's object).
    virtual void onTriggerEnter(GameObject& /*other*/) {}

private:
    friend class GameObject;
    friend class World;
    friend class SceneManager;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledHookRan_ = false;
    bool pendingDestroy_ = false;
    // False when the component's class keeps the base's empty hook: the world then never calls it.
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    long long order_ = 0;
};

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const;
    // Direct child by name, or a path of names separated by '/'. Null when absent.
    GameObject* findChild(std::string_view nameOrPath) const;
    // First descendant with the name, depth-first.
    GameObject* findDescendant(std::string_view name) const;
    // Every descendant, depth-first, parents before their children.
    std::vector<GameObject*> descendants() const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    void setParent(GameObject* parent, bool keepWorldPose = true);
    bool isDescendantOf(const GameObject& other) const;

    template <class T, class... Args> T& addComponent(Args&&... args);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    // Deferred to the end of the tick, like destroying an object.
    void removeComponent(Component& component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Scene* scene() const;
    World& world() const { return *world_; }
    bool pendingDestroy() const { return pendingDestroy_; }
    Ref<GameObject> ref() { return Ref<GameObject>(this); }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    friend class Scene;

    void attachComponent(std::unique_ptr<Component> c);
    void notifyHierarchyChanged(GameObject* oldParent);
    // Index into lookups_ of the components castable to T, found once per type until the list changes.
    template <class T> size_t lookup() const;
    void invalidateLookups() { lookups_.clear(); }

    struct Lookup {
        const void* key;
        std::vector<void*> found;
    };
    mutable std::vector<Lookup> lookups_;
    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool pendingDestroy_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr; // roots only; children take their root's
    long long order_ = 0;
};

template <class T, class... Args> T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    // A class that keeps the base's empty hook names it as Component's own; a hook this friend of
    // Component may not name (declared again, protected, by T or a base) counts as overridden.
    using Hook = void (Component::*)();
    c->hasUpdate_ = !requires {
        requires std::is_same_v<decltype(&T::update), Hook>;
    };
    c->hasLateUpdate_ = !requires {
        requires std::is_same_v<decltype(&T::lateUpdate), Hook>;
    };
    attachComponent(std::move(c));
    return ref;
}

template <class T> size_t GameObject::lookup() const {
    const void* key = typeKey<T>();
    for (size_t i = 0; i < lookups_.size(); ++i)
        if (lookups_[i].key == key) return i;
    Lookup l{key, {}};
    for (auto& c : components_)
        if (!c->pendingDestroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) l.found.push_back(t);
    lookups_.push_back(std::move(l));
    return lookups_.size() - 1;
}

template <class T> T* GameObject::getComponent() const {
    const auto& found = lookups_[lookup<T>()].found;
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <class T> std::vector<T*> GameObject::getComponents() const {
    const auto& found = lookups_[lookup<T>()].found;
    std::vector<T*> out;
    out.reserve(found.size());
    for (void* p : found)
        out.push_back(static_cast<T*>(p));
    return out;
}

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
        if (auto* t = getComponent<T>()) return t;
    for (GameObject* d : descendants())
        if (!d->pendingDestroy_ && (includeInactive || d->activeInHierarchy()))
            if (auto* t = d->getComponent<T>()) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (includeInactive || activeInHierarchy())
        for (auto* t : getComponents<T>())
            out.push_back(t);
    for (GameObject* d : descendants())
        if (!d->pendingDestroy_ && (includeInactive || d->activeInHierarchy()))
            for (auto* t : d->getComponents<T>())
                out.push_back(t);
    return out;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
}

} // namespace engine
