#pragma once

#include "game/core/vorn_behavior.hpp"

#include <string>
#include <unordered_map>
#include <utility>

// The component types behind VornObject's cached accessors. The UI ones come with the engine's UI
// layer; each accessor is a template so that only a caller needs the complete type.
namespace engine {
class RectTransform;
class CanvasGroup;
class UiImage;
class RawImage;
class Text;
class Animation;
class Animator;
class Button;
class Mask;
class ParticleSystem;
} // namespace engine
class ScrollTable;
class SpritesCollection;

// The framework's base UI object: caches the UI parts of its object on first access and keeps a
// table of its descendants as VornObject instances.
class VornObject : public VornBehavior {
public:
    // Every descendant by name as a VornObject, one added to each descendant that has none.
    class VornChildren {
    public:
        explicit VornChildren(engine::GameObject& root);

        engine::Ref<engine::GameObject> transform;

        void Update();
        // Throws Vorn::KeyNotFoundError for a name not in the table; null when its object is gone.
        VornObject* at(const std::string& name) const;
        VornObject* operator[](const std::string& name) const { return at(name); }
        VornObject* find(const std::string& name) const;
        bool contains(const std::string& name) const { return entries_.count(name) != 0; }
        std::size_t size() const { return entries_.size(); }

    private:
        void walk(engine::GameObject& node);
        std::unordered_map<std::string, engine::Ref<VornObject>> entries_;
    };

    // Hides VornBehavior::children() inside VornObject.
    VornChildren& children();

    // Each accessor looks its component up when the cache is empty or its component is gone; it
    // never adds one and returns null when there is none.
    template <class T = engine::RectTransform> T* rectTransform() { return cached<T>(_rectTransform); }
    // The layout rectangle's current rectangle; a default one when the object has no layout rectangle.
    template <class T = engine::RectTransform> auto rect() -> decltype(std::declval<T&>().rect()) {
        if (T* r = rectTransform<T>()) return r->rect();
        return {};
    }
    template <class T = engine::CanvasGroup> T* canvasGroup() { return cached<T>(_canvasGroup); }
    template <class T = engine::UiImage> T* image() { return cached<T>(_image); }
    template <class T = engine::RawImage> T* rawImage() { return cached<T>(_rawImage); }
    template <class T = engine::Text> T* textMesh() { return cached<T>(_textMesh); }
    template <class T = engine::Animation> T* animation() { return cached<T>(_animation); }
    template <class T = engine::Animator> T* animator() { return cached<T>(_animator); }
    template <class T = engine::Button> T* button() { return cached<T>(_button); }
    template <class T = engine::Mask> T* mask() { return cached<T>(_mask); }
    template <class T = engine::ParticleSystem> T* particleSystem() { return cached<T>(_particleSystem); }
    template <class T = ::ScrollTable> T* scrollTable() { return cached<T>(_scrollTable); }
    template <class T = ::SpritesCollection> T* spritesCollection() { return cached<T>(_spritesCollection); }

private:
    template <class T> T* cached(engine::Ref<engine::Component>& slot) {
        if (engine::Component* c = slot.get())
            if (T* t = dynamic_cast<T*>(c)) return t;
        T* found = gameObject().getComponent<T>();
        slot = static_cast<engine::Component*>(found);
        return found;
    }

    std::optional<VornChildren> _children;
    engine::Ref<engine::Component> _rectTransform;
    engine::Ref<engine::Component> _canvasGroup;
    engine::Ref<engine::Component> _image;
    engine::Ref<engine::Component> _rawImage;
    engine::Ref<engine::Component> _textMesh;
    engine::Ref<engine::Component> _animation;
    engine::Ref<engine::Component> _animator;
    engine::Ref<engine::Component> _button;
    engine::Ref<engine::Component> _mask;
    engine::Ref<engine::Component> _particleSystem;
    engine::Ref<engine::Component> _scrollTable;
    engine::Ref<engine::Component> _spritesCollection;
};
