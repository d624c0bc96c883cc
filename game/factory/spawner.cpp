/*
 * Runs a raw-material source as one endless routine: it waits for a clear, connected belt, waits
 * out the delay, opens the gate, drops an item and closes the gate again. ActivateOnOff picks the
 * gate and launches the routine; beltReady decides whether a cycle may begin and, after the waits,
 * whether makeItem may still run. Whatever the routine reads can change while it is suspended, so
 * it looks the spawner up again after the waits of a cycle.
 */
#include "game/factory/spawner.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/gate_controller.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

void Spawner::start() {
    restart();
}

// The old routine is stopped before the new one starts, so a spawner never runs two loops at once.
// While isActive is false the new routine ends at its first check.
void Spawner::restart() {
    coroutine.stop();
    coroutine = startRoutine(SpawnItem(ref<Spawner>()));
}

void Spawner::ActivateOnOff(bool activate) {
    // Set before the routine starts, because SpawnItem exits at once when it reads false here.
    isActive = activate;
    coroutine.stop();
    if (!activate) return;
    gateController = GateController::Nearest(world(), transform().position());
    coroutine = startRoutine(SpawnItem(ref<Spawner>()));
}

// An empty objectsOnBelt counts as clear, but an empty adjacentInput counts as unconnected.
// References that test false are ignored in both lists.
bool Spawner::beltReady() const {
    BeltHandler* belt = beltHandler.get();
    if (!belt || belt->gameObject().pendingDestroy()) return false;
    bool empty = std::none_of(belt->objectsOnBelt.begin(), belt->objectsOnBelt.end(),
                              [](const engine::Ref<BeltItem>& i) { return static_cast<bool>(i); });
    bool connected = std::any_of(belt->adjacentInput.begin(), belt->adjacentInput.end(),
                                 [](const engine::Ref<BeltHandler>& b) { return static_cast<bool>(b); });
    return empty && connected;
}

// The line's tutorial page waits for the company to be founded and for the windows before it (the
// founding, its newspaper, the first page) to close, so that the pages come in their order.
bool Spawner::tutorialPageMayOpen() {
    const PlayerData* pd = G::playerData();
    return pd && pd->player_brand > 0 && !FactoryManager::areClicksLocked;
}

// Takes a reference instead of using this, since the spawner may be destroyed during a wait; a
// null lookup then ends the routine. With the default delay of 5, a cycle waits 3.8 s, opens the
// gate, waits 0.7 s, drops, waits 1 s and closes: 5.5 s in all.
engine::Routine Spawner::SpawnItem(engine::Ref<Spawner> self) {
    while (true) {
        Spawner* s = self.get();
        if (!s || !s->isActive) co_return;
        if (s->isLocked) {
            co_await engine::wait(0.5);
            continue;
        }
        if (!s->beltReady()) {
            co_await engine::wait(1.0);
            continue;
        }
        // beltHandler can be dereferenced because beltReady has just found it non-null and no wait
        // lies between.
        if (s->beltHandler->entranceID == 1 && FactoryManager::tutorialStep2 == 0 && tutorialPageMayOpen()) {
            // The flag is static, so raising it before the request keeps every other spawner from
            // asking for the page again.
            FactoryManager::tutorialStep2 = 1;
            if (Global* g = G::O) {
                GameEvents::popupRequested.invoke(&s->gameObject(), popup_request::Tutorial{2});
                if (g->Metrics) g->Metrics->SetVariable("tutorial_step2", 1);
            }
        }
        // A delay shorter than the lead time gives no wait instead of a negative one: 1.0 - 1.2
        // becomes 0.
        co_await engine::wait(std::max(0.0, static_cast<double>(s->delay) - kLeadTime));

        s = self.get();
        if (!s) co_return;
        if (auto* gate = s->gateController.get()) gate->GateOpenClose(true);
        co_await engine::wait(kGateOpenWait);

        s = self.get();
        if (!s) co_return;
        // The belt may have filled or gone during the two waits. The drop is then skipped, but the
        // gate still closes below.
        if (s->beltReady()) s->makeItem();
        co_await engine::wait(1.0);

        s = self.get();
        if (!s) co_return;
        if (auto* gate = s->gateController.get()) gate->GateOpenClose(false);
    }
}

glm::vec3 Spawner::dropPoint() const {
    glm::vec3 at = transform().position();
    if (const BeltHandler* belt = beltHandler.get(); belt && !belt->output.empty() && belt->output[0]) {
        const glm::vec3 flow{belt->beltDirection.x, 0.0f, belt->beltDirection.z};
        // Normalizing a zero-length flow would yield NaN, so a belt without horizontal direction
        // keeps the spawner's own position.
        if (glm::length(flow) > 1e-6f) {
            const glm::vec3 end = BeltHandler::PointPosition(belt->output[0]);
            // Steps back against the flow: with the end at x = 10 and flow along +X, the item
            // lands at x = 7.5.
            at = glm::vec3(end.x, at.y, end.z) - glm::normalize(flow) * kDropBeforeEnd;
        }
    }
    return at + glm::vec3(0.0f, 1.0f, 0.0f);
}

void Spawner::makeItem() {
    std::string templateName = metalBrick.name;
    int price = 1;
    Settings* settings = G::O ? G::O->Settings.get() : nullptr;
    switch (itemType) {
    case ItemType::metalBrick:
        price = settings ? settings->dummyPrice : 1;
        break;
    case ItemType::threads:
        templateName = kThreadsTemplate;
        price = settings ? settings->threadsPrice : 1;
        break;
    case ItemType::plastic:
        templateName = kPlasticTemplate;
        price = settings ? settings->plasticPrice : 1;
        break;
    }
    // Nothing is charged for an item that cannot be made.
    if (!world().hasTemplate(templateName)) {
        engine::logError("Spawner {}: no template '{}'", name(), templateName);
        return;
    }
    PlayerData* player = G::playerData();
    // The charge is steelPrice whatever the itemType; price is only stored on the item. A
    // steelPrice of zero or less takes no money and shows no coin.
    if (player && player->steelPrice > 0) {
        int steel = player->steelPrice;
        player->changeMoney(-steel, false);
        FactoryManager::ShowFlyingCoin(
            world(), transform().position() + glm::vec3(0, FactoryManager::kLabelHeight, 0), steel, true);
    }
    engine::GameObject& obj = world().instantiate(templateName, &gameObject());
    BeltHandler* belt = beltHandler.get();
    if (auto* item = obj.getComponent<BeltItem>()) {
        item->price = price;
        item->currentBeltHandler = belt;
        if (belt) item->currentDirecton = belt->beltDirection;
    }
    obj.transform().setPosition(dropPoint());
    lastItem = obj.ref();
    engine::logInfo("SpawnItem: {} at {:.3f} s", obj.name(), world().time().time);
}
