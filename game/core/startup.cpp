#include "game/core/startup.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/database_importer.hpp"
#include "game/core/global.hpp"
#include "game/core/scene_loader.hpp"

void DatabaseImporter::start() {
    importLegacyDatabase(engine::Paths::persistentDataPath(), engine::Paths::applicationDataPath());
    world().scenes().loadScene("Main");
}

void DataManagerHost::onCreated() {
    auto dm = std::make_unique<DataManager>(settings_);
    if (role_ == Role::Dictionary) {
        checkQuestMapsFactoryRange(*dm);
        G::O->Dictionary = std::move(dm);
        return;
    }
    dm->setGamePostfixSource([] { return G::O ? G::O->getGamePostfix() : std::string(); });
    G::O->Metrics = std::move(dm);
    // Every write of a tick is committed together once the tick is over.
    commitSystem_ = world().addSystem(engine::TickStage::End, [] {
        if (G::O && G::O->Metrics) G::O->Metrics->commitTick();
    });
}

void DataManagerHost::onDestroyed() {
    if (commitSystem_) world().removeSystem(commitSystem_);
}

void onGlobalsLoaded::start() {
    int index = static_cast<int>(nextSceneIndex);
    if (index <= 0) return;
    if (index >= static_cast<int>(scenesIndexes.size()) ||
        scenesIndexes[static_cast<size_t>(index)].empty()) {
        engine::logError("onGlobalsLoaded: no scene configured at index {}", index);
        return;
    }
    G::O->SceneLoader->Load(scenesIndexes[static_cast<size_t>(index)]);
}
