/*
 * Finds objects by name, measures them and runs delayed calls for a behavior. Lookups below its
 * own object use a name index that is built on first use and changes only through Update, while
 * lookups under a given parent ask that parent directly. Asking for a VornObject child adds the
 * component when the object lacks it.
 */
#include "game/core/vorn_behavior.hpp"

#include "engine/render/world_visuals.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/vorn_object.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace Vorn {

std::string shortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so the result is released with free.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Template arguments go first, so that a "::" inside them is not taken for the last one:
    // "game::Box<ns::Item>" becomes "game::Box", then "Box".
    if (auto angle = full.find('<'); angle != std::string::npos) full.erase(angle);
    if (auto colons = full.rfind("::"); colons != std::string::npos) full.erase(0, colons + 2);
    return full;
}

} // namespace Vorn

// ---- Children ----

VornBehavior::Children::Children(engine::GameObject& root) : transform(&root) {
    walk(root);
}

// Adds and replaces entries but erases none, so the name of a destroyed object stays known and
// gives null instead of an exception.
void VornBehavior::Children::Update() {
    if (auto* root = transform.get()) walk(*root);
}

void VornBehavior::Children::walk(engine::GameObject& node) {
    for (engine::GameObject* child : node.children()) {
        // Skips the whole branch below the object as well.
        if (child->pendingDestroy()) continue;
        // Names are not unique in a tree; the object visited last takes the entry. The root itself
        // is not entered.
        entries_[child->name()] = child->ref();
        walk(*child);
    }
}

engine::GameObject* VornBehavior::Children::at(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) throw Vorn::KeyNotFoundError(name);
    return it->second.get();
}

engine::GameObject* VornBehavior::Children::find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

// ---- VornBehavior ----

::VornObject* VornBehavior::VornObject() {
    // A miss is not remembered, so a component added later is still found.
    if (!_VornObject) _VornObject = gameObject().getComponent<::VornObject>();
    return _VornObject.get();
}

VornBehavior::Children& VornBehavior::children() {
    if (!_children) _children.emplace(gameObject());
    return *_children;
}

engine::GameObject* VornBehavior::GetChild(const std::string& childName) {
    return children().at(childName);
}

engine::GameObject* VornBehavior::GetChild(const std::string& childName, engine::GameObject& parent) {
    return parent.findDescendant(childName);
}

void VornBehavior::throwNoChild(const std::string& childName) {
    throw std::runtime_error("No child with name '" + childName + "'");
}

namespace {
::VornObject* vornObjectOf(engine::GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* v = obj->getComponent<::VornObject>()) return v;
    return &obj->addComponent<::VornObject>();
}
} // namespace

::VornObject* VornBehavior::GetVornChild(const std::string& childName) {
    // Uses find, so an unknown name gives null here where GetChild would throw.
    return vornObjectOf(children().find(childName));
}

::VornObject* VornBehavior::GetVornChild(const std::string& childName, engine::GameObject& parent) {
    return vornObjectOf(GetChild(childName, parent));
}

::VornObject* VornBehavior::GetVornChild(const std::string& childName, ::VornObject& parent) {
    return GetVornChild(childName, parent.gameObject());
}

glm::vec3 VornBehavior::GetSize(const engine::GameObject& obj) {
    if (auto* rect = obj.getComponent<engine::RectTransform>()) return {rect->width(), rect->height(), 0.0f};
    if (auto* sprite = obj.getComponent<engine::SpriteRenderer>()) {
        // The picture lies flat in the object's X-Z plane; its world bounds hold its four corners.
        const glm::mat4 toWorld = obj.transform().localToWorld();
        // Opposite extremes let the first corner set both bounds. A 2 by 1 picture turned 90
        // degrees about y measures 1 in x and 2 in z.
        glm::vec3 lo(std::numeric_limits<float>::max());
        glm::vec3 hi(std::numeric_limits<float>::lowest());
        for (float sx : {-0.5f, 0.5f})
            for (float sz : {-0.5f, 0.5f}) {
                glm::vec4 local(sprite->offset.x + sx * sprite->size.x, 0.0f,
                                sprite->offset.y + sz * sprite->size.y, 1.0f);
                glm::vec3 world(toWorld * local);
                lo = glm::min(lo, world);
                hi = glm::max(hi, world);
            }
        return hi - lo;
    }
    return glm::vec3(0.0f);
}

engine::RoutineHandle VornBehavior::PerformWithDelay(float delay, std::function<void()> func) {
    return startRoutine(Perform(delay, std::move(func)));
}

// Both parameters are taken by value because the routine outlives the call, and a reference could
// dangle after the wait.
engine::Routine VornBehavior::Perform(float seconds, std::function<void()> func) {
    co_await engine::wait(seconds);
    if (func) func();
}
