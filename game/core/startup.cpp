/*
 * Runs the launch steps: the legacy import returns before the main scene is asked for, each host
 * opens one database and hands it to the global object, and the first game scene goes through the
 * loader held there. G::O must exist before a host is created, since both roles store their
 * manager in it.
 */
#include "game/core/startup.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/database_importer.hpp"
#include "game/core/db_file.hpp"
#include "game/core/global.hpp"
#include "game/core/scene_loader.hpp"

void DatabaseImporter::start() {
    importLegacyDatabase(engine::Paths::persistentDataPath(), engine::Paths::applicationDataPath());
    world().scenes().loadScene("Main");
}

void DataManagerHost::onCreated() {
    if (role_ == Role::Dictionary) {
        auto dm = std::make_unique<DataManager>(settings_);
        checkQuestMapsFactoryRange(*dm);
        G::O->Dictionary = std::move(dm);
        return;
    }
    std::unique_ptr<DataManager> dm;
    try {
        dm = std::make_unique<DataManager>(settings_);
    } catch (const std::exception& e) {
        // Played on without it, the game would show an empty factory and could overwrite the rows.
        throw engine::FatalError(db::openFailureMessage(settings_.filePath, e));
    }
    dm->setGamePostfixSource([] { return G::O ? G::O->getGamePostfix() : std::string(); });
    G::O->Metrics = std::move(dm);
    // Every write of a tick is committed together once the tick is over.
    commitSystem_ = world().addSystem(engine::TickStage::End, [] {
        if (G::O && G::O->Metrics) G::O->Metrics->commitTick();
    });
}

void DataManagerHost::onDestroyed() {
    // The id stays 0 for the Dictionary role, which adds no system.
    if (commitSystem_) world().removeSystem(commitSystem_);
}

void onGlobalsLoaded::start() {
    int index = static_cast<int>(nextSceneIndex);
    // Index 0 means that no scene is loaded from here.
    if (index <= 0) return;
    // The enum reaches 13 but the array holds 11 names, so Scene11 to Scene13 end in the log.
    if (index >= static_cast<int>(scenesIndexes.size()) ||
        scenesIndexes[static_cast<size_t>(index)].empty()) {
        engine::logError("onGlobalsLoaded: no scene configured at index {}", index);
        return;
    }
    G::O->SceneLoader->Load(scenesIndexes[static_cast<size_t>(index)]);
}
