/*
 * Each component acts from a lifecycle hook of its object, and those with later work schedule a
 * named call on themselves. They share no state with one another.
 */
#include "game/core/ui_components.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_utils.hpp"

namespace {
constexpr double kSliderFixDelay = 0.5;
} // namespace

void ImageScaler::start() {
    engine::GameObject* canvas = world().find("GUI Layer");
    // With neither object in the scene, canvas stays null and is passed on as such.
    if (!canvas)
        if (auto* first = world().findObjectOfType<engine::Canvas>()) canvas = &first->gameObject();
    Vorn::Utils::adjustImageSize(&gameObject(), canvas);
}

void DestroyMe::start() {
    invoke("DestroyMyself", timeToLive, [this] { DestroyMyself(); });
}

void DestroyMe::DestroyMyself() {
    world().destroy(gameObject());
}

void SliderFixer::start() {
    SetSliderY();
    setLater();
}

void SliderFixer::onEnable() {
    setLater();
}

// Used by both start and enabling, so the correction is repeated after the delay.
void SliderFixer::setLater() {
    invoke("SetSliderY", kSliderFixDelay, [this] { SetSliderY(); });
}

void SliderFixer::SetSliderY() {
    // For a UI element the step below then subtracts the pivot's offset: one of (3, 5) shifts the
    // anchored position by (-3, -5).
    transform().localPosition = glm::vec3(0.0f);
    // A UI element sits at its anchored position: move its pivot onto its parent's.
    if (auto* rect = gameObject().getComponent<engine::RectTransform>())
        rect->setAnchoredPosition(rect->anchoredPosition() - rect->pivotInParent());
}

void Size2D::onCreated() {
    rectTransform = gameObject().getComponent<engine::RectTransform>();
}

void TestState::onEnable() {
    engine::logInfo("ENABLED");
}

void TestState::onDisable() {
    engine::logInfo("DISABLED");
}
