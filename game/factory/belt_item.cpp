/*
 * Keeps a factory item registered while it exists and controls how it looks. On start the item
 * joins the list shared with FactoryManager and, unless told not to, the belt list of the nearest
 * placed building; on destruction it leaves both. Its looks come from switching child parts on and
 * off by name and from handing texture paths to the applyTexture hook. Position changes go through
 * BeltHandler's movers so that the spacing grid stays exact.
 */
#include "game/factory/belt_item.hpp"

#include "engine/core/world.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/spacing.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

namespace {

int nameCounter = 0;

// Also drops handles whose object is gone, so a list can shrink even when `what` was not in it.
template <class T> void eraseAll(std::vector<engine::Ref<T>>& list, const T* what) {
    std::erase_if(list, [what](const engine::Ref<T>& r) { return r.get() == what || !r; });
}

} // namespace

std::vector<engine::Ref<BeltItem>>& BeltItem::List() {
    return FactoryManager::beltItems;
}

int BeltItem::nextNameNumber() {
    return nameCounter++;
}

// The suffix tells apart items that share a base name: the first one created gets " 0", the next "
// 1".
void BeltItem::onCreated() {
    gameObject().setName(gameObject().name() + " " + std::to_string(nextNameNumber()));
}

void BeltItem::start() {
    List().push_back(ref<BeltItem>());
    // The grid has to learn of the new entry even when the item joins no building below.
    SpacingGrid::instance().markDirty();
    if (skipAddingToBelt) return;

    // The nearest placed building takes the item; a ghost would drop it when it goes away.
    const glm::vec3 pos = transform().position();
    BeltHandler* nearest = nullptr;
    // Doubles as the search radius: a building 1000 units away or more is never chosen, and the
    // item then stays without a belt. On a tie the building found first wins.
    float best = 1000.0f;
    for (BeltHandler* b : world().findObjectsOfType<BeltHandler>()) {
        if (b->beltType == BeltHandler::WorkshopDashboard || !b->isPlaced) continue;
        float d = glm::distance(pos, b->transform().position());
        if (d < best) {
            best = d;
            nearest = b;
        }
    }
    if (nearest) {
        nearest->objectsOnBelt.push_back(ref<BeltItem>());
        currentBeltHandler = nearest;
    }
}

void BeltItem::onDestroyed() {
    RemoveFromLists();
}

// Calling this again is harmless: the size check marks the grid dirty only when entries really
// went.
void BeltItem::RemoveFromLists() {
    auto& list = List();
    std::size_t before = list.size();
    eraseAll(list, this);
    if (list.size() != before) SpacingGrid::instance().markDirty();
    if (BeltHandler* b = currentBeltHandler.get()) eraseAll(b->objectsOnBelt, this);
}

namespace {

// Needs an exact name match and switches every part bearing it; an unknown name changes nothing.
void showParts(BeltItem& item, const std::string& name, bool on) {
    for (auto& part : item.carParts)
        if (engine::GameObject* p = part.get())
            if (p->name() == name) p->setActive(on);
}

} // namespace

// Without fromScratch parts are only added, so those already visible stay. With it, a stage other
// than 1, 2 or 3 leaves the item with no visible part.
void BeltItem::UpdateItemStage(int currentStage, bool fromScratch) {
    if (stage == 0) return;
    if (fromScratch) DisableAllParts();
    if (currentStage == 1) {
        for (const char* n : {"undebody", "shadow"})
            showParts(*this, n, true);
    } else if (currentStage == 2 || currentStage == 3) {
        for (const char* n : {"undebody", "shadow", "body-L", "body-R"})
            showParts(*this, n, true);
    }
}

void BeltItem::ShowCustomChassis(const std::string& name) {
    // Hiding must come first, or it would undo the two parts shown next.
    DisableAllParts();
    showParts(*this, "shadow", true);
    showParts(*this, name, true);
}

void BeltItem::ShowCustomEngine(const std::string& name) {
    DisableAllParts();
    showParts(*this, name, true);
    showParts(*this, "shadow", true);
    for (auto& part : carParts)
        if (engine::GameObject* p = part.get())
            if (p->name() == "shadow") p->transform().localScale = glm::vec3(2.2f);
}

void BeltItem::DisableAllParts() {
    for (auto& part : carParts)
        if (engine::GameObject* p = part.get()) p->setActive(false);
}

void BeltItem::EnableDisablePart(const std::string& partName, bool enabled) {
    showParts(*this, partName, enabled);
}

// Wheels take colorPath2 and other parts colorPath, while the names in kUnpainted keep their
// texture.
void BeltItem::PaintCar(const std::string& colorPath, const std::string& colorPath2) {
    static const char* const kUnpainted[] = {"shadow",  "Seat1",   "Seat2",  "Console",
                                             "Engine1", "Engine2", "Engine3"};
    static const char* const kWheels[] = {"wheel-FL", "wheel-FR", "wheel-RL", "wheel-RR"};
    for (auto& part : carParts) {
        engine::GameObject* p = part.get();
        if (!p) continue;
        const std::string& n = p->name();
        if (std::find(std::begin(kUnpainted), std::end(kUnpainted), n) != std::end(kUnpainted)) continue;
        bool wheel = std::find(std::begin(kWheels), std::end(kWheels), n) != std::end(kWheels);
        if (applyTexture) applyTexture(*p, wheel ? colorPath2 : colorPath);
    }
}

// Only switches a marker on; markers lit earlier stay lit, and an unknown problemType is ignored.
void BeltItem::SetProblemIcon(const std::string& problemType) {
    engine::Ref<engine::GameObject>* marker = nullptr;
    if (problemType == "engineRed")
        marker = &engineRed;
    else if (problemType == "engineOrange")
        marker = &engineOrange;
    else if (problemType == "suspensionRed")
        marker = &suspensionRed;
    else if (problemType == "suspensionOrange")
        marker = &suspensionOrange;
    if (marker)
        if (engine::GameObject* m = marker->get()) m->setActive(true);
}

void BeltItem::UpdateShadow(const std::string& shadowType) {
    const std::string* texture = nullptr;
    if (shadowType == "simple")
        texture = &shadow;
    else if (shadowType == "chassis1")
        texture = &shadowChassis1;
    else if (shadowType == "chassis23")
        texture = &shadowChassis23;
    if (!texture) return;
    for (auto& part : carParts)
        if (engine::GameObject* p = part.get())
            if (p->name() == "shadow" && applyTexture) applyTexture(*p, *texture);
}

void BeltItem::SetItemPositionToDestination() {
    glm::vec3 p = transform().position();
    // Keeps the current height and takes only x and z from the destination.
    BeltHandler::SetItemPosition(*this, glm::vec3(destination.x, p.y, destination.z));
}

void BeltItem::EnginePressAnimation() {
    startRoutine(EnginePressRoutine(ref<BeltItem>()));
}

// Holds a handle rather than `this`, because the item may be destroyed between frames; the loop
// tests it again after each wait.
engine::Routine BeltItem::EnginePressRoutine(engine::Ref<BeltItem> self) {
    if (!self || self->isScaling) co_return;
    // Set before the first wait, so a second call during the animation ends at once instead of
    // shifting the item again.
    self->isScaling = true;
    if (auto* r = self->gameObject().getComponent<engine::SpriteRenderer>()) r->visible = false;
    if (engine::GameObject* pv = self->pivotedVersion.get()) pv->setActive(true);
    BeltHandler::MoveItem(*self, -self->transform().right() * 3.5f);
    while (self && self->transform().localScale.x > 0.5f) {
        // Shrinks x alone by 0.2 per second whatever the frame rate: from 1.0 down to 0.5 takes
        // about 2.5 seconds.
        self->transform().localScale.x -= 0.2f * self->world().time().deltaTime;
        co_await engine::nextFrame();
    }
}
