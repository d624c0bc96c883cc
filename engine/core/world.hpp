#pragma once

#include "engine/core/object.hpp"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// Game time advances by the fixed step times the time scale each tick.
struct Time {
    static constexpr float kFixedStep = 1.0f / 60.0f;
    float timeScale = 1.0f;
    float deltaTime = 0.0f;         // this tick's scaled step
    float unscaledDeltaTime = 0.0f; // this tick's step without the scale
    double time = 0.0;              // scaled seconds since the world began
    double unscaledTime = 0.0;      // unscaled seconds since the world began
    long long frameCount = 0;       // ticks run so far
};

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool loaded() const { return loaded_; }
    std::vector<GameObject*> rootObjects() const;

private:
    friend class World;
    friend class SceneManager;
    std::string name_;
    bool loaded_ = false;
    World* world_ = nullptr;
};

// An error after which the program cannot go on: the world lets it through to the program's loop,
// which stops with its message.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class LoadMode { Single, Additive };

// Progress of a background scene load: it rises to 0.9 and waits there until activation is allowed.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    std::function<void()> completed;
};

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<void(GameObject& root)>;

// A template known by name; instantiate it through World::instantiate.
struct TemplateRef {
    std::string name;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}

    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Builds the scene at once. Single mode unloads every other scene but the persistent one.
    Scene& loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
    void unloadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> unloadSceneAsync(const std::string& name);

    Scene* activeScene() const { return active_; }
    bool setActiveScene(Scene& scene);
    Scene* getScene(std::string_view name) const;
    std::vector<Scene*> loadedScenes() const;
    Scene& persistentScene() { return *persistent_; }

    int onSceneLoaded(std::function<void(Scene&, LoadMode)> fn);
    int onSceneUnloaded(std::function<void(const std::string&)> fn);
    void removeListener(int id);

private:
    friend class World;
    struct PendingLoad {
        std::string name;
        LoadMode mode;
        std::shared_ptr<AsyncOperation> op;
        int ticks = 0;
    };
    void step();
    Scene& build(const std::string& name, LoadMode mode);

    World& world_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::vector<PendingLoad> pending_;
    std::map<int, std::function<void(Scene&, LoadMode)>> loadedListeners_;
    std::map<int, std::function<void(const std::string&)>> unloadedListeners_;
    int nextListener_ = 1;
};

// Stages that outside systems (input, physics) plug into.
enum class TickStage { Input, Triggers, End };

// The world runs one tick in this order:
//   1. time advances; input systems; background scene loads step
//   2. first-frame hooks (start) of components created before this tick
//   3. every-frame hooks (update) in creation order
//   4. routines that are due
//   5. delayed calls that are due (and delayed destroys)
//   6. late hooks (lateUpdate)
//   7. trigger systems (trigger enter events)
//   8. deferred destroys, with their disabled and destroyed hooks
//   9. end-of-tick systems (the player database commits the tick's writes)
// A throw inside any hook, routine step, delayed call or handler is logged with the object's name and
// ends only that call; a FatalError raised by a hook, system, scene builder or handler ends the tick
// and reaches the caller of tick().
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static-style lookups use: the most recently created one still alive.
    static World& current();
    static bool hasCurrent();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void tick();
    // Window mode: runs as many ticks as real time asks, at most kMaxCatchUp; returns how many ran.
    int advanceRealTime(double realSeconds);
    static constexpr int kMaxCatchUp = 4;

    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    void destroy(GameObject& object);
    void destroy(GameObject& object, double delay);
    void destroy(Component& component);

    void registerTemplate(const std::string& name, TemplateBuilder builder);
    bool hasTemplate(std::string_view name) const;
    // Builds a fresh tree, runs its created and enabled hooks, and returns its root.
    // Throws std::runtime_error for an unknown name.
    GameObject& instantiate(std::string_view templateName, GameObject* parent = nullptr);
    GameObject& instantiate(const TemplateRef& ref, GameObject* parent = nullptr) {
        return instantiate(ref.name, parent);
    }

    SceneManager& scenes() { return scenes_; }
    void dontDestroyOnLoad(GameObject& object);

    // Active objects only; in creation order.
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    GameObject* findWithTag(std::string_view tag) const;
    GameObject* find(std::string_view exactName) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    // Every live object in creation order (including inactive ones).
    std::vector<GameObject*> allObjects() const;

    int addSystem(TickStage stage, std::function<void()> fn);
    void removeSystem(int id);
    // Broadcasts the pause hook.
    void setPaused(bool paused);

    // Runs fn; a throw is logged at error level naming what and the object, and swallowed.
    static void guarded(std::string_view what, const GameObject* object, const std::function<void()>& fn);

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend class Scene;
    friend class RoutineHandle;
    friend struct WaitAwaiter;
    friend struct Routine::ChildAwaiter;

    struct Invocation {
        Component* owner;
        std::weak_ptr<Lifeline> life;
        std::string name;
        double due;
        double rate; // < 0: once
        std::function<void()> fn;
        long long seq;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        GameObject* object;
        std::weak_ptr<Lifeline> life;
        double due;
    };

    // Components castable to one type, in creation order; rebuilt after any component is added or removed,
    // so per-tick lookups by type cost no casts.
    struct TypeList {
        long long generation = -1;
        std::vector<std::pair<Component*, void*>> items;
    };
    template <class T> const TypeList& typeList() const;

    void registerComponent(Component& c);
    void activateComponent(Component& c);
    void activateTree(GameObject& root);
    void deactivateTree(GameObject& root);
    void runStarts();
    void runUpdates(bool late);
    // Applies what the destroy flush does to components_ to its subsets too.
    template <class F> void forEachComponentList(F&& f) {
        f(components_);
        f(unstarted_);
        f(updaters_);
        f(lateUpdaters_);
    }
    void runRoutines();
    void runInvocations();
    void flushDestroys();
    void markForDestroy(GameObject& object);
    void destroyNow(GameObject& object);
    void unloadSceneObjects(Scene& scene);
    bool resumeRoutine(RoutineState& s);
    void finishRoutine(RoutineState& s);
    Scene* creationScene() const;

    Time time_;
    double accumulator_ = 0.0;
    SceneManager scenes_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    // Subsets of components_, in the same order: not started yet; with their own update or
    // lateUpdate hook. A tick visits only these instead of every component three times.
    std::vector<Component*> unstarted_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> pendingCreate_;
    int buildDepth_ = 0;
    Scene* buildingScene_ = nullptr;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invocation> invocations_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::map<int, std::pair<TickStage, std::function<void()>>> systems_;
    long long nextOrder_ = 1;
    int nextSystem_ = 1;
    long long componentGeneration_ = 0;
    mutable std::unordered_map<std::type_index, TypeList> typeLists_;
    World* previous_ = nullptr;
    bool inTick_ = false;
};

template <class T> const World::TypeList& World::typeList() const {
    TypeList& list = typeLists_[std::type_index(typeid(T))];
    if (list.generation != componentGeneration_) {
        list.items.clear();
        for (Component* c : components_)
            if (c)
                if (T* t = dynamic_cast<T*>(c)) list.items.emplace_back(c, t);
        list.generation = componentGeneration_;
    }
    return list;
}

template <class T> std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& [c, t] : typeList<T>().items) {
        if (c->pendingDestroy_ || c->gameObject().pendingDestroy()) continue;
        if (!includeInactive && !c->isActiveAndEnabled()) continue;
        out.push_back(static_cast<T*>(t));
    }
    return out;
}

template <class T> T* World::findObjectOfType(bool includeInactive) const {
    for (auto& [c, t] : typeList<T>().items) {
        if (c->pendingDestroy_ || c->gameObject().pendingDestroy()) continue;
        if (!includeInactive && !c->isActiveAndEnabled()) continue;
        return static_cast<T*>(t);
    }
    return nullptr;
}

} // namespace engine
