#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/game_events.hpp"
#include "game/core/vorn_behavior.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

class FactoryManager;
class ParkingCarController;

// A cell marker of a car park (tag "Parking Cell"); the set-up writes its grid place.
class ParkingFieldCell : public engine::Component {
public:
    // Neither an obstacle nor a car stands here; worked out again before every placement.
    bool isFree = true;
    int x = 0;
    int y = 0;
    glm::vec3 position{0.0f};
    engine::Ref<engine::GameObject> car;
    // This marker is grid place 0, 0: the other places lie 4 units apart from it.
    bool startingPoint = false;
    bool occupiedByObstalce = false;
};

// A roadblock's grid place, just outside the grid.
struct ObstacleCell {
    int x = 0;
    int y = 0;
    bool isFree = false;
};

// A car park beside the floor: a square grid of cells with random obstacles inside and roadblocks at
// its edge, where the finished cars the exit hands over are parked and swiped out.
class ParkingManager : public VornBehavior {
public:
    int parkingDimension = 10;
    std::vector<engine::TemplateRef> obstaclesPrefabs;
    engine::TemplateRef roadblockPrefab;
    engine::TemplateRef carPrefab;
    std::vector<engine::Ref<engine::GameObject>> activeField;
    std::vector<engine::Ref<engine::GameObject>> activeFieldWOObstacles;
    std::vector<engine::Ref<engine::GameObject>> activeFieldObstacles;
    std::vector<engine::Ref<engine::GameObject>> obstacles;
    // Key "x:y".
    std::map<std::string, engine::Ref<ParkingFieldCell>> gameField;
    std::vector<engine::Ref<ParkingFieldCell>> borderCells;
    static inline bool carIsMoving = false;
    std::vector<ObstacleCell> borderObstacles;
    bool isClicked = false;
    // The swipe being read: screen points (the zero vector is unset) and the drag so far, in pixels.
    glm::vec2 startPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    float xDelta = 0.0f;
    float yDelta = 0.0f;
    bool newTouch = false;
    float maxDelta = 35.0f;
    engine::Ref<ParkingCarController> selectedCar;
    // The car park that receives cars.
    static inline engine::Ref<ParkingManager> parkingManager;
    engine::Ref<FactoryManager> factoryManager;
    // The parking attendant's count: one car of three stays, the others drive off.
    int parkmanCarNumber = 0;

    // Cell places 4 units apart; a marker this close to a place is its cell.
    static constexpr float kCellPitch = 4.0f;
    static constexpr float kMarkerReach = 1.0f;
    // A roadblock stands this far outside its border cell.
    static constexpr float kRoadblockOffset = 3.5f;
    // A car this close to a marker takes its cell.
    static constexpr float kCarReach = 4.0f;
    static constexpr float kCarLift = 0.2f;
    static constexpr float kAttendantRay = 100.0f;
    // The press ray passes the car park's zones, which lie on this layer.
    static constexpr int kZoneLayer = 7;
    // The exit's cars are built for floor tiles: in a car park they shrink to the size of a bay.
    static constexpr float kCarScale = 0.8f;

    // Hands a finished car to the active car park, which parks it or, when it is full, shows the
    // alert and destroys the car. False, and the car left alone, when no car park is active.
    static bool AddCar(engine::GameObject& car);
    // The floor controller of the active car park shows the car park of its level.
    static void UpdateParkingLevel();

    // Reads the pointer for a swipe on a parked car; every frame of the active car park.
    void SwipeHandler();
    // Switches the main camera's pan and zoom off, or back on when this car park switched it off.
    void EnableDisableCameraTouchController(bool enabled);

    static std::string CellKey(int x, int y);
    // The grid cell at x, y; null outside the grid or where the scene lacks its marker.
    ParkingFieldCell* Cell(int x, int y) const;
    // Whether one end of the lane through cell x, y (its row when horizontal, else its column) is
    // free of obstacles and roadblocks; parked cars do not count.
    bool CheckForFreeExit(int x, int y, bool horizontalOrientation) const;
    // Grid cells whose markers lie within kCarReach of a point.
    std::vector<ParkingFieldCell*> CellsNear(glm::vec3 position) const;
    // Turns a car from the exit lengthwise along the columns and shrinks it to the size of a bay.
    static void FitCarFromExit(engine::GameObject& car);
    // The car park's grid, its obstacles and roadblocks, the parked cars and the driving ones.
    nlohmann::ordered_json StateDump() const;

protected:
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void InitField();
    void GenerateObstacles();
    void GenerateBorderObstacle(int x, int y, glm::vec3 position);
    std::vector<engine::Ref<engine::GameObject>>
    UpdateOccupiedPlacesByCars(std::vector<engine::Ref<engine::GameObject>> candidates);
    void AddCarToParking(engine::GameObject& car);
    void Park(engine::GameObject& car, ParkingFieldCell& cell, ParkingFieldCell& partner, bool horizontal);
    void ParkingAttendant(ParkingCarController& car);
    void ResetSwipe();

    bool fieldReady_ = false;
    bool cameraSwitchedOff_ = false;
    // The press under way is not read: it began over the UI, or the floor's clicks are locked.
    bool pressIgnored_ = false;
    engine::Subscription carAtExit_;
};
