#pragma once

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

class VornObject;

namespace Vorn {

// A name that a descendants table does not hold.
class KeyNotFoundError : public std::out_of_range {
public:
    explicit KeyNotFoundError(const std::string& key)
        : std::out_of_range("No entry '" + key + "' in the descendants table"), key_(key) {}
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

// The short name of a type as written in code, without namespaces or template arguments.
std::string shortTypeName(const std::type_info& type);
template <class T> std::string shortTypeName() {
    return shortTypeName(typeid(T));
}

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<engine::Ref<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
} // namespace detail

// The text form of one value for VornBehavior::print: "null" for an empty value (a null pointer,
// a dead handle, an empty optional), an object's or component's name, otherwise its fmt text.
template <class T> std::string textOf(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return "null";
    } else if constexpr (std::is_same_v<U, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<U, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        if constexpr (std::is_pointer_v<U>)
            if (value == nullptr) return "null";
        return std::string(std::string_view(value));
    } else if constexpr (std::is_pointer_v<U>) {
        return value ? textOf(*value) : std::string("null");
    } else if constexpr (detail::IsRef<U>::value || detail::IsOptional<U>::value) {
        if constexpr (detail::IsRef<U>::value)
            return value ? textOf(*value.get()) : std::string("null");
        else
            return value ? textOf(*value) : std::string("null");
    } else if constexpr (std::is_base_of_v<engine::GameObject, U>) {
        return value.name();
    } else if constexpr (std::is_base_of_v<engine::Component, U>) {
        return value.name();
    } else {
        return fmt::format("{}", value);
    }
}

} // namespace Vorn

// Base of the game's framework-aware components: a lazily built table of the descendants by name,
// child lookups, sizes, a console line per call and a delayed call.
class VornBehavior : public engine::Component {
public:
    // Every descendant of the root by name, walked depth-first in child order; a later namesake
    // replaces an earlier one. Built once; Update() walks again and keeps entries of removed objects.
    class Children {
    public:
        explicit Children(engine::GameObject& root);

        // The root whose descendants the table holds.
        engine::Ref<engine::GameObject> transform;

        void Update();
        // Throws Vorn::KeyNotFoundError for a name not in the table; null when its object is gone.
        engine::GameObject* at(const std::string& name) const;
        engine::GameObject* operator[](const std::string& name) const { return at(name); }
        // Null for a name not in the table or an object that is gone.
        engine::GameObject* find(const std::string& name) const;
        bool contains(const std::string& name) const { return entries_.count(name) != 0; }
        std::size_t size() const { return entries_.size(); }

    private:
        void walk(engine::GameObject& node);
        std::unordered_map<std::string, engine::Ref<engine::GameObject>> entries_;
    };

    // The VornObject of the same object, looked up once; null when it has none (none is added).
    ::VornObject* VornObject();
    Children& children();

    // children()[childName]: throws Vorn::KeyNotFoundError when the table lacks the name.
    engine::GameObject* GetChild(const std::string& childName);
    // The first descendant of parent with that exact name, depth-first in child order; null when none.
    static engine::GameObject* GetChild(const std::string& childName, engine::GameObject& parent);

    // The typed lookups throw std::runtime_error "No child with name '<name>'" when the child is
    // missing, and return null when the child lacks a T (none is added).
    template <class T> T* GetChild() { return typedChild<T>(Vorn::shortTypeName<T>()); }
    template <class T> T* GetChild(const std::string& childName) { return typedChild<T>(childName); }
    template <class T> T* GetChild(const std::string& childName, engine::GameObject& parent) {
        engine::GameObject* child = GetChild(childName, parent);
        if (!child) throwNoChild(childName);
        return child->getComponent<T>();
    }

    // The child's VornObject, added when it has none; null when there is no such child.
    ::VornObject* GetVornChild(const std::string& childName);
    static ::VornObject* GetVornChild(const std::string& childName, engine::GameObject& parent);
    static ::VornObject* GetVornChild(const std::string& childName, ::VornObject& parent);

    glm::vec3 size() const { return GetSize(); }
    glm::vec3 GetSize() const { return GetSize(gameObject()); }
    // (width, height, 0) of a UI layout rectangle; else the size of a sprite's world bounds;
    // else (0, 0, 0).
    static glm::vec3 GetSize(const engine::GameObject& obj);
    static glm::vec3 GetSize(const engine::Transform& transform) { return GetSize(transform.gameObject()); }

    // One info line: "<b>" + the object's name + "</b>: " + the arguments joined by ", ".
    template <class... Args> void print(const Args&... args) const {
        std::string text;
        bool first = true;
        ((text += (first ? "" : ", "), text += Vorn::textOf(args), first = false), ...);
        engine::logInfo("<b>{}</b>: {}", name(), text);
    }

    // Calls func once after delay seconds of game time, unless this component's object is
    // deactivated or destroyed first.
    engine::RoutineHandle PerformWithDelay(float delay, std::function<void()> func);
    engine::Routine Perform(float seconds, std::function<void()> func);

protected:
    [[noreturn]] static void throwNoChild(const std::string& childName);

private:
    template <class T> T* typedChild(const std::string& childName) {
        engine::GameObject* child = children().find(childName);
        if (!child) throwNoChild(childName);
        return child->getComponent<T>();
    }

    engine::Ref<::VornObject> _VornObject;
    std::optional<Children> _children;
};
