#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_behavior.hpp"

class BeltHandler;
class GateController;

// The raw-material source of an entrance tile: while a starting belt stands on the tile, it opens the
// gate, charges the steel price and drops one raw item on that belt whenever the belt is clear.
class Spawner : public VornBehavior {
public:
    enum class ItemType { metalBrick = 0, threads = 1, plastic = 2 };

    ItemType itemType = ItemType::metalBrick;
    engine::TemplateRef metalBrick{"MetalBrick"};
    float delay = 5.0f;
    bool isActive = false;
    engine::Ref<BeltHandler> beltHandler;
    engine::Ref<GateController> gateController;
    engine::RoutineHandle coroutine;
    bool isLocked = true;

    void ActivateOnOff(bool activate);
    engine::Routine SpawnItem(engine::Ref<Spawner> self);

    // Template names of the other raw materials.
    static constexpr const char* kThreadsTemplate = "threads";
    static constexpr const char* kPlasticTemplate = "Pounch";
    // The gate opens this long before the item drops, and the first wait is shortened by it.
    static constexpr float kLeadTime = 1.2f;
    static constexpr float kGateOpenWait = 0.7f;
    // The raw item lands this far before the starting belt's end: at the belt speed it has left the
    // belt before the wait after the drop is over, so the next one follows on a clear line.
    static constexpr float kDropBeforeEnd = 2.5f;

    // The raw item most recently made (for tests and the state dump).
    engine::Ref<engine::GameObject> lastItem;

protected:
    void start() override;

private:
    void restart();
    bool beltReady() const;
    static bool tutorialPageMayOpen();
    // Where the raw item appears: 1 unit above the starting belt, kDropBeforeEnd before its end.
    glm::vec3 dropPoint() const;
    void makeItem();
};
