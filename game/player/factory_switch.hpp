#pragma once

#include "engine/core/world.hpp"
#include "game/core/vorn_behavior.hpp"

#include <initializer_list>
#include <string>

class DataManager;

// Factory numbers: 0 the first factory, 2 the second, a challenge map its Quest_Maps id + 2.
inline constexpr int kFirstFactory = 0;
inline constexpr int kSecondFactory = 2;
inline constexpr int kFirstYearOfFactory = 2022;

// The scene of a factory number: "Factory2", "Factory3" or the map's Quest_Maps scene. Empty for a
// number that has none: 1, a negative one, a map without its design row or past the last factory
// with its own variables.
std::string factorySceneOf(int factoryNumber);
// The row id of a factory in the player table "factories": the first factory keeps row 1.
int factoriesRowOf(int factoryNumber);

// Loads a scene through the scene loader (straight into the world when there is none).
void loadSceneByName(engine::World& world, const std::string& scene);

// Makes a factory current (the player state and the calendar reload) and gives it its market
// statistics for the running year when it has none yet.
void enterFactory(int factoryNumber);

// Puts every declared variable of the current factory back to its declared number and text, but
// for those in `kept`. The first factory's copies are the bare names, so its reset also puts the
// shared ones back; "factory_id" is always the one shared variable.
void resetFactoryVariables(DataManager& metrics, std::initializer_list<const char*> kept);
// Deletes the rows of a factory from the player tables that have a `factory` column; opened zones
// only when asked.
void deleteFactoryRows(DataManager& metrics, int factoryNumber, bool withZones);

// The factory-switch scene "Janus": 2 s after its start it makes the chosen factory current (a
// running challenge wins over a card's choice, then the stored "factory_id"), 2 s later it loads
// that factory's scene. An invalid target goes to the first factory with a warning.
class Janus : public VornBehavior {
public:
    static constexpr double kChangeDelay = 2.0;
    static constexpr double kReturnDelay = 2.0;

    void ChangingFactory();
    void ReturnToGame();

protected:
    void start() override;
};

// The reset scene "Rebirth": 2 s after its start it wipes the current factory's progress (its
// opened zones stay and open again on the floor), 1 s later it loads the factory's scene again.
class Adonis : public VornBehavior {
public:
    static constexpr double kResetDelay = 2.0;
    static constexpr double kReturnDelay = 1.0;

    void ResetProgress();
    void ReturnToGame();

protected:
    void start() override;
};

// The reset scene "WipeChallenge": 2 s after its start it wipes the challenge map being played
// (zones included; the first-win key stays given), 1 s later it enters the map that
// PlayerData.wipeChallengeMap names, or the first factory when that is 0 or no map.
class AdonisChallenge : public VornBehavior {
public:
    static constexpr double kResetDelay = 2.0;
    static constexpr double kReturnDelay = 1.0;

    void ResetProgress();
    void ReturnToGame();

protected:
    void start() override;
};
