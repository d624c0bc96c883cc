#include "game/core/global.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/settings.hpp"

#include <fmt/format.h>

Global::Global() = default;
Global::~Global() = default;

void Global::onCreated() {
    Objects = this;
    G::O = this;
}

void Global::onDestroyed() {
    // Only a test world ever ends while the process goes on; leave no dangling registry behind.
    if (G::O == this) G::O = nullptr;
    if (Objects == this) Objects = nullptr;
}

std::string Global::postfixOf(int factoryID) {
    return factoryID == 0 ? std::string() : fmt::format("_{}", factoryID);
}

void Global::SetFactoryNumber(int factoryID) {
    gamePostfix = postfixOf(factoryID);
    factoryNumber = factoryID;
    // The player state and the calendar reload from the new factory; the running month is lost.
    GameEvents::factoryChanged.invoke(&gameObject());
}

void LockRemover::onCreated() {
    engine::logInfo("SETTINGS APPLIED");
}

PlayerData* G::playerData() {
    return O ? O->PlayerData.get() : nullptr;
}
