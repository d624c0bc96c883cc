/*
 * Runs one scene change at a time; prevSceneName, nextSceneName, loading and busy_ all describe
 * the current change. Load checks the request, fills those fields and takes one of two paths.
 * Without a loading scene, a scene-loaded listener finishes the change. With one, control passes
 * from onLoadingSceneLoaded to loadingRoutine, which polls the background load, then to
 * onLoadCompleted and, after the delay, hideLoadingScene. Both paths must end by clearing busy_,
 * or every later Load would be refused.
 */
#include "game/core/scene_loader.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/device_id.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// The stored number toward zero, kept inside the int range (NaN gives 0).
int truncateToInt(double value) {
    // Converting NaN or an out-of-range double to int is undefined in C++, so these cases are
    // settled before the cast. 3.9 gives 3, -3.9 gives -3 and 1e12 gives the largest int.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

// ---- SceneLoader ----

void SceneLoader::onCreated() {
    if (!G::O || !G::O->Metrics)
        throw std::runtime_error(
            "SceneLoader needs the registry and the player database before it is created");
    const double stored = G::O->Metrics->GetVariable("factory_id", true).number;
    G::O->SetFactoryNumber(truncateToInt(stored));
}

// A direct load may still be waiting for its scene, so its listener is taken off the scene service
// here.
void SceneLoader::onDestroyed() {
    stopListening();
}

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
// listener.
int SceneLoader::AddProgressListener(ProgressAction listener) {
    const int id = nextProgressId_++;
    ProgressListeners[id] = std::move(listener);
    return id;
}

// An unknown id does nothing. A listener removed during a notification may still get that one
// call, because callProgressListeners works on a copy.
void SceneLoader::RemoveProgressListener(int id) {
    ProgressListeners.erase(id);
}

void SceneLoader::Load(const std::string& sceneName) {
    // A second change would overwrite the names and the operation that the running one still
    // needs.
    if (busy_) {
        engine::logWarning("{}: Load(\"{}\") refused: \"{}\" is still loading", name(), sceneName,
                           nextSceneName);
        return;
    }
    auto& scenes = world().scenes();
    const bool withLoadingScene = !loadingSceneName.empty();
    // Both names are checked before any field changes, which is why a throw leaves the loader
    // free. Without a loading scene the same name is simply checked twice.
    for (const std::string* scene : {&sceneName, withLoadingScene ? &loadingSceneName : &sceneName})
        if (!scenes.hasScene(*scene)) throw std::runtime_error("No scene named '" + *scene + "'");

    const engine::Scene* active = scenes.activeScene();
    // The name is copied because the scene itself may be unloaded before the name is used. With no
    // active scene it stays empty, and the unload step is skipped.
    prevSceneName = active ? active->name() : std::string();
    nextSceneName = sceneName;
    loading = Loading{};
    busy_ = true;

    if (!withLoadingScene) {
        engine::Ref<SceneLoader> self = ref<SceneLoader>();
        // The listener is registered before the load starts, so the finish cannot be missed. It
        // holds a Ref, since the loader may be destroyed first, and ignores scenes other than the
        // requested one.
        sceneLoadedListener_ = scenes.onSceneLoaded([self](engine::Scene& scene, engine::LoadMode) {
            SceneLoader* loader = self.get();
            if (!loader || scene.name() != loader->nextSceneName) return;
            loader->stopListening();
            // On this path busy_ falls before the event, so a Load called from a handler is
            // accepted.
            loader->busy_ = false;
            loader->OnSceneChanged.invoke(loader->prevSceneName, loader->nextSceneName);
        });
        scenes.loadSceneAsync(sceneName, engine::LoadMode::Single);
        return;
    }
    // A loading scene kept from an earlier load (unloadLoadingScene off) is reused, not stacked.
    if (!scenes.getScene(loadingSceneName)) scenes.loadScene(loadingSceneName, engine::LoadMode::Additive);
    onLoadingSceneLoaded();
}

// By now the loading scene is present, so the old scene can go without leaving the game with no
// scene. If the old scene is the loading scene itself, it is kept.
void SceneLoader::onLoadingSceneLoaded() {
    auto& scenes = world().scenes();
    // The global object is persistent, so unloading the old scene leaves it alone. Unused assets are
    // freed by the scene's own teardown; there is no separate cache to sweep.
    if (!prevSceneName.empty() && prevSceneName != loadingSceneName && scenes.getScene(prevSceneName))
        scenes.unloadSceneAsync(prevSceneName);
    engine::RoutineHandle routine = startRoutine(loadingRoutine());
    // Without a running routine nothing else would clear busy_, so it is cleared here.
    if (!routine.running()) {
        engine::logError("{}: the loading routine could not start; \"{}\" is not loaded", name(),
                         nextSceneName);
        busy_ = false;
    }
}

engine::Routine SceneLoader::loadingRoutine() {
    print("Loading started");
    std::string device;
    try {
        device = engine::deviceId();
    } catch (const std::exception& e) {
        // The id is only logged, so failing to get it must not stop the load.
        device = "unknown";
        engine::logWarning("{}: no device id: {}", name(), e.what());
    }
    print("DEVICE ID: " + device);
    co_await engine::nextFrame();

    loading.op = world().scenes().loadSceneAsync(nextSceneName, engine::LoadMode::Additive);
    // Activation waits until the loop below has reported 0.9 to the listeners.
    loading.op->allowSceneActivation = false;
    engine::Ref<SceneLoader> self = ref<SceneLoader>();
    loading.op->completed = [self] {
        if (SceneLoader* loader = self.get()) loader->onLoadCompleted();
    };
    while (!loading.isDone) {
        const float progress = loading.op->progress;
        // Only changes are passed on. Readings of 0, 0.4, 0.4 and 0.9 give the listeners 0.4 and
        // 0.9; the final 1.0 comes from onLoadCompleted.
        if (progress != loading.progress) {
            print(fmt::format("Loading progress: {}", progress));
            loading.progress = progress;
            callProgressListeners(progress);
            // A load with activation held back stops at 0.9.
            if (loading.progress >= 0.9f) loading.op->allowSceneActivation = true;
        }
        co_await engine::nextFrame();
    }
}

void SceneLoader::onLoadCompleted() {
    loading.progress = 1.0f;
    loading.isDone = true;
    print(fmt::format("Loading progress: {}", loading.progress));
    auto& scenes = world().scenes();
    // An additive load does not by itself make the scene active. Doing it first means listeners
    // and OnSceneChanged handlers already see the new scene as active.
    if (engine::Scene* next = scenes.getScene(nextSceneName)) scenes.setActiveScene(*next);
    callProgressListeners(1.0f);
    if (unloadLoadingScene) {
        engine::Ref<SceneLoader> self = ref<SceneLoader>();
        PerformWithDelay(delayBeforHideLoadingScene, [self] {
            if (SceneLoader* loader = self.get()) loader->hideLoadingScene();
        });
    } else {
        // The loading scene stays, but the loader must not stay busy for ever.
        loading.op.reset();
        busy_ = false;
    }
    OnSceneChanged.invoke(prevSceneName, nextSceneName);
    print("Loading completed");
}

// Clearing busy_ here makes the delay part of the change.
void SceneLoader::hideLoadingScene() {
    auto& scenes = world().scenes();
    if (scenes.getScene(loadingSceneName)) scenes.unloadSceneAsync(loadingSceneName);
    loading.op.reset();
    busy_ = false;
}

void SceneLoader::callProgressListeners(float progress) {
    if (ProgressListeners.empty()) return;
    // Listeners may add or remove entries while being called, which could invalidate an iterator
    // into the map, so the calls run over a copy.
    std::vector<ProgressAction> listeners;
    for (const auto& [id, fn] : ProgressListeners)
        listeners.push_back(fn);
    for (const auto& fn : listeners)
        engine::World::guarded("progress listener", &gameObject(), [&] { fn(nextSceneName, progress); });
}

void SceneLoader::stopListening() {
    if (sceneLoadedListener_ == 0) return;
    // At shutdown the world may already be gone. The id is cleared either way, so a second call
    // does nothing.
    if (engine::World::hasCurrent()) world().scenes().removeListener(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void registerLoadingScene(engine::World& world) {
    // The callback keeps a reference to the world, which must therefore outlive the registration.
    world.scenes().registerScene(kLoadingSceneName, [&world](engine::Scene&) {
        engine::GameObject& root = world.createObject(kLoadingSceneName);
        root.addComponent<LoadingSceneAgent>();
    });
}
