#pragma once

#include "engine/core/event.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_behavior.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The game's loading scene.
inline constexpr const char* kLoadingSceneName = "LoadingScene";

// Switches the game from one scene to the next while the global object stays. With a loading scene
// it shows that scene, unloads the old one, loads the new one in the background, activates it at 0.9
// and removes the loading scene after a delay; without one the new scene replaces the old one.
// On creation it makes the stored "factory_id" current.
class SceneLoader : public VornBehavior {
public:
    using ProgressAction = std::function<void(const std::string& sceneName, float progress)>;

    struct Loading {
        std::shared_ptr<engine::AsyncOperation> op;
        float progress = 0.0f;
        bool isDone = false;
    };

    std::string loadingSceneName;
    float delayBeforHideLoadingScene = 0.0f;
    bool unloadLoadingScene = true;
    // Raised with (previous scene, next scene) once per completed change.
    engine::Event<const std::string&, const std::string&> OnSceneChanged;

    // Starts the switch and returns at once. The loader is busy from an accepted call until the new
    // scene is shown (through a loading scene: until that scene is removed); a call meanwhile is
    // refused with a warning. An unknown scene name throws std::runtime_error and leaves the loader free.
    void Load(const std::string& sceneName);
    bool isBusy() const { return busy_; }

    // Listeners get (scene name, progress 0 to 1) during a background load. Returns an id for removal.
    int AddProgressListener(ProgressAction listener);
    void RemoveProgressListener(int id);

protected:
    // Reads the shared variable "factory_id" and makes that factory current; needs G::O and its
    // player database (a missing variable throws the store's DataManagerException).
    void onCreated() override;
    void onDestroyed() override;

private:
    void onLoadingSceneLoaded();
    engine::Routine loadingRoutine();
    void onLoadCompleted();
    void hideLoadingScene();
    void callProgressListeners(float progress);
    void stopListening();

    std::map<int, ProgressAction> ProgressListeners;
    int nextProgressId_ = 1;
    Loading loading;
    std::string prevSceneName;
    std::string nextSceneName;
    bool busy_ = false;
    int sceneLoadedListener_ = 0;
};

// The marker component of the loading scene.
class LoadingSceneAgent : public VornBehavior {};

// Registers the scene "LoadingScene": one object of that name carrying a LoadingSceneAgent.
void registerLoadingScene(engine::World& world);
