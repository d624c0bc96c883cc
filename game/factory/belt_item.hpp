#pragma once

#include "engine/core/ref.hpp"
#include "game/core/vorn_behavior.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BeltHandler;

// One item on the conveyor line: a raw part, a part, a body or a car. Known by its object name,
// which carries a unique number suffix.
class BeltItem : public VornBehavior {
public:
    // Exactly this value means the item has not been aimed yet.
    static constexpr float kUnaimed = 1000.0f;

    float distanceToNextSection = kUnaimed;
    // Junction leg: 0 towards the centre, 1 towards an output, 2 back to the centre.
    int currentWaypoint = 0;
    glm::vec3 currentDirecton{0.0f};
    glm::vec3 destination{0.0f};
    int itemID = 0;
    int price = 1;
    int stage = 0;
    std::string prefab;
    bool doors4 = false;
    engine::Ref<BeltHandler> currentBeltHandler;
    engine::Ref<BeltHandler> nextBeltHandler;
    engine::Ref<engine::GameObject> pivotedVersion;
    bool isScaling = false;
    bool skipAddingToBelt = false;
    int bodyType = 0;
    int suspensionType = 0;
    int engineType = 0;
    int colorType = 0;
    int seatsInstalled = 0;
    engine::Ref<engine::GameObject> engineRed;
    engine::Ref<engine::GameObject> engineOrange;
    engine::Ref<engine::GameObject> suspensionOrange;
    engine::Ref<engine::GameObject> suspensionRed;
    std::vector<engine::Ref<engine::GameObject>> carParts;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    // Texture (sprite) paths of the three shadows.
    std::string shadow;
    std::string shadowChassis1;
    std::string shadowChassis23;

    void UpdateItemStage(int currentStage, bool fromScratch);
    void ShowCustomChassis(const std::string& name);
    void ShowCustomEngine(const std::string& name);
    void DisableAllParts();
    void EnableDisablePart(const std::string& partName, bool enabled);
    void PaintCar(const std::string& colorPath, const std::string& colorPath2);
    void EnginePressAnimation();
    void SetProblemIcon(const std::string& problemType);
    void UpdateShadow(const std::string& shadowType);
    void SetItemPositionToDestination();

    // Removes the item from FactoryManager.beltItems (every occurrence) and from the list of its
    // building. Safe on an item that is in neither.
    void RemoveFromLists();

    // The number the next item's name ends with; names never repeat within a run.
    static int nextNameNumber();

    // Puts a texture (a picture path) on one part, as its main texture; the drawing layer installs
    // it. Without it painting and shadows change nothing visible.
    static inline std::function<void(engine::GameObject& part, const std::string& texture)> applyTexture;

    // FactoryManager.beltItems: every live item of the floor.
    static std::vector<engine::Ref<BeltItem>>& List();

    // Where the spacing grid filed this item (the grid's own bookkeeping).
    int spacingEntry = -1;
    std::uint64_t spacingEpoch = 0;

protected:
    void onCreated() override;
    void start() override;
    void onDestroyed() override;

private:
    engine::Routine EnginePressRoutine(engine::Ref<BeltItem> self);
};
