/*
 * Drives objects, components, routines and scenes through fixed-length ticks. Real time is cut
 * into whole ticks, and each tick runs input systems, queued scene loads, start hooks, updates,
 * routines, delayed calls, late updates, trigger systems, destruction and end systems, in that
 * order. Components added inside a template or scene builder wait in a queue until the outermost
 * build ends. Destroying something only marks it; the flush near the end of the tick runs the last
 * hooks and frees the memory, so pointers gathered earlier in the tick stay valid.
 */
#include "engine/core/world.hpp"

#include "engine/core/log.hpp"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
World* gCurrent = nullptr;

// An exception ends only the hook that threw it: it is logged with the object's name, or '?' when
// object is null, and the caller goes on.
template <class F> void guard(std::string_view what, const GameObject* object, F&& fn) {
    try {
        fn();
    } catch (const FatalError&) {
        // Must come before the broader handlers, which would log it and let the tick carry on.
        throw;
    } catch (const std::exception& e) {
        logError("Exception in {} of '{}': {}", what, object ? object->name() : std::string("?"), e.what());
    } catch (...) {
        logError("Exception in {} of '{}': unknown error", what, object ? object->name() : std::string("?"));
    }
}
} // namespace

void World::guarded(std::string_view what, const GameObject* object, const std::function<void()>& fn) {
    guard(what, object, fn);
}

// ---- Scene ----

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    if (!world_) return out;
    for (auto& o : world_->objects_)
        if (!o->parent_ && o->scene_ == this && !o->pendingDestroy_ && o->alive()) out.push_back(o.get());
    return out;
}

// ---- World ----

World::World() : scenes_(*this) {
    // The newest world becomes the current one, and its destructor puts the previous one back, so
    // nested worlds unwind last in, first out.
    previous_ = gCurrent;
    gCurrent = this;
    // The persistent scene is set up by hand, so no builder runs and no listener fires. It counts
    // as loaded, but it is left out of loadedScenes() and can be neither made active nor unloaded.
    auto persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent->loaded_ = true;
    persistent->world_ = this;
    scenes_.persistent_ = persistent.get();
    scenes_.scenes_.push_back(std::move(persistent));
}

World::~World() {
    // Routines go first, so their frames are destroyed while the components they may refer to
    // still exist.
    routines_.clear();
    invocations_.clear();
    // Roots are enough, because the flush takes each root's whole tree and runs its hooks as in
    // any other destruction.
    for (auto& o : objects_)
        if (!o->parent_ && o->alive()) markForDestroy(*o);
    flushDestroys();
    if (gCurrent == this) gCurrent = previous_;
}

World& World::current() {
    if (!gCurrent) throw std::logic_error("No world exists");
    return *gCurrent;
}

bool World::hasCurrent() {
    return gCurrent != nullptr;
}

// Runs as many whole steps as the saved-up time holds and carries the rest over. If the step were
// 0.02 and the limit at least 2, a call with 0.05 would run two ticks and keep about 0.01 for the
// next call.
int World::advanceRealTime(double realSeconds) {
    accumulator_ += realSeconds;
    int n = static_cast<int>(accumulator_ / Time::kFixedStep);
    if (n > kMaxCatchUp) {
        n = kMaxCatchUp;
        accumulator_ = 0.0; // a slow frame drops the time it cannot catch up
    } else {
        accumulator_ -= n * static_cast<double>(Time::kFixedStep);
    }
    for (int i = 0; i < n; ++i)
        tick();
    return n;
}

void World::tick() {
    inTick_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = Time::kFixedStep;
    time_.deltaTime = Time::kFixedStep * time_.timeScale;
    // Only the scaled clock follows timeScale. At 0.5 it advances half a step per tick; at 0 it
    // stands still while updates and the unscaled clock go on.
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;

    auto runSystems = [this](TickStage stage) {
        // Copied before any runs, because a system may add or remove systems and so disturb the
        // map being walked. One removed by an earlier system of the same stage still runs this
        // once.
        std::vector<std::function<void()>> fns;
        for (auto& [id, s] : systems_)
            if (s.first == stage) fns.push_back(s.second);
        for (auto& fn : fns)
            guard("system", nullptr, fn);
    };

    runSystems(TickStage::Input);
    scenes_.step();
    runStarts();
    runUpdates(false);
    runRoutines();
    runInvocations();
    runUpdates(true);
    runSystems(TickStage::Triggers);
    // Whatever the stages above destroyed is gone before the end systems run; what an end system
    // destroys waits for the next tick's flush.
    flushDestroys();
    runSystems(TickStage::End);
    inTick_ = false;
}

// A scene being built comes first, so that its builder's roots land in it even during an additive
// load, when another scene stays active.
Scene* World::creationScene() const {
    if (buildingScene_) return buildingScene_;
    if (scenes_.active_) return scenes_.active_;
    return scenes_.persistent_;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.order_ = nextOrder_++;
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    } else {
        ref.scene_ = creationScene();
    }
    objects_.push_back(std::move(obj));
    return ref;
}

void World::registerComponent(Component& c) {
    components_.push_back(&c);
    unstarted_.push_back(&c);
    if (c.hasUpdate_) updaters_.push_back(&c);
    if (c.hasLateUpdate_) lateUpdaters_.push_back(&c);
    ++componentGeneration_;
    // Inside a build the creation hooks wait until the tree is complete. Outside one they run
    // before this returns, unless the object is inactive; then they wait until it is activated.
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(&c);
    } else if (c.owner_->activeInHierarchy()) {
        activateComponent(c);
    }
}

// Runs onCreated once in a component's life and onEnable once per activation. Each flag is set
// before its hook, so a hook that leads back here does not run twice. Whether the component is
// enabled is asked only after onCreated, so one that is disabled still gets onCreated but no
// onEnable.
void World::activateComponent(Component& c) {
    if (buildDepth_ > 0 || c.pendingDestroy_ || !c.alive()) return;
    if (!c.created_) {
        c.created_ = true;
        guard("onCreated", c.owner_, [&] { c.onCreated(); });
    }
    if (c.alive() && !c.enabledHookRan_ && c.isActiveAndEnabled()) {
        c.enabledHookRan_ = true;
        guard("onEnable", c.owner_, [&] { c.onEnable(); });
    }
}

void World::activateTree(GameObject& root) {
    if (buildDepth_ > 0) return;
    // Objects, and below them each object's components, are copied to local lists because hooks
    // may change the hierarchy or add components during the walk. Activity is tested per object,
    // as an earlier hook may have switched one off.
    std::vector<GameObject*> objs{&root};
    auto d = root.descendants();
    objs.insert(objs.end(), d.begin(), d.end());
    for (GameObject* o : objs) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        std::vector<Component*> cs;
        for (auto& c : o->components_)
            cs.push_back(c.get());
        for (Component* c : cs)
            activateComponent(*c);
    }
}

void World::deactivateTree(GameObject& root) {
    std::vector<GameObject*> objs{&root};
    auto d = root.descendants();
    objs.insert(objs.end(), d.begin(), d.end());
    for (GameObject* o : objs) {
        std::vector<Component*> cs;
        for (auto& c : o->components_)
            cs.push_back(c.get());
        for (Component* c : cs) {
            // The flag pairs each onDisable with an earlier onEnable. Clearing it also lets the
            // next activation run onEnable again.
            if (!c->enabledHookRan_) continue;
            c->enabledHookRan_ = false;
            guard("onDisable", o, [&] { c->onDisable(); });
        }
    }
}

void World::registerTemplate(const std::string& name, TemplateBuilder builder) {
    templates_[name] = std::move(builder);
}

bool World::hasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

// Creates the root, lets the builder fill it, and runs the creation hooks only when the outermost
// build is over, so onCreated can find parts that the builder added later. An unknown name throws
// before anything is created.
GameObject& World::instantiate(std::string_view templateName, GameObject* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end())
        throw std::runtime_error("No template named '" + std::string(templateName) + "'");
    // The object takes the last part of the path as its name: 'enemies/bat' gives 'bat', and a
    // name without a slash is used whole.
    size_t slash = templateName.rfind('/');
    std::string leaf(slash == std::string_view::npos ? templateName : templateName.substr(slash + 1));
    ++buildDepth_;
    GameObject* root = nullptr;
    try {
        root = &createObject(leaf, parent);
        it->second(*root);
    } catch (...) {
        --buildDepth_;
        if (root) markForDestroy(*root);
        throw;
    }
    if (--buildDepth_ == 0) {
        while (!pendingCreate_.empty()) {
            // The batch is moved out first because a hook may instantiate another template, which
            // fills and drains pendingCreate_ again before it returns.
            auto batch = std::move(pendingCreate_);
            pendingCreate_.clear();
            for (Component* c : batch)
                if (c->alive() && c->owner_->activeInHierarchy()) activateComponent(*c);
        }
    }
    return *root;
}

void World::destroy(GameObject& object) {
    markForDestroy(object);
}

void World::destroy(GameObject& object, double delay) {
    if (delay <= 0.0) {
        markForDestroy(object);
        return;
    }
    // The delay runs on scaled time: asked for at 10.0 with a delay of 2.5, the object is marked
    // in the first tick that reaches 12.5. The lifeline shows later whether the pointer may still
    // be used.
    delayedDestroys_.push_back({&object, object.lifeline(), time_.time + delay});
}

void World::destroy(Component& component) {
    // A second entry in the queue would make the flush read the component after freeing it.
    if (component.pendingDestroy_) return;
    component.pendingDestroy_ = true;
    // Lookups skip pending components when rebuilt, so getComponent() stops finding this one at
    // once although it lives until the flush.
    component.owner_->invalidateLookups();
    componentDestroyQueue_.push_back(&component);
}

void World::markForDestroy(GameObject& object) {
    if (object.pendingDestroy_ || !object.alive()) return;
    object.pendingDestroy_ = true;
    // The whole tree is flagged so that searches skip it from now on, but only its top is queued,
    // since destroyNow() walks the descendants itself.
    for (GameObject* d : object.descendants())
        d->pendingDestroy_ = true;
    destroyQueue_.push_back(&object);
}

void World::dontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    if (root->parent_) {
        logWarning("Only a root object can be kept across scene loads; keeping the root of '{}'",
                   object.name());
        while (root->parent_)
            root = root->parent_;
    }
    // Unloading picks roots by scene_, so changing it here keeps the whole tree.
    root->scene_ = scenes_.persistent_;
}

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->alive() && !o->pendingDestroy_ && o->tag_ == tag && o->activeInHierarchy())
            out.push_back(o.get());
    return out;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->alive() && !o->pendingDestroy_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// Objects are searched in creation order, so the oldest match wins. Inactive objects and those
// awaiting destruction are passed over.
GameObject* World::find(std::string_view exactName) const {
    for (auto& o : objects_)
        if (o->alive() && !o->pendingDestroy_ && o->name_ == exactName && o->activeInHierarchy())
            return o.get();
    return nullptr;
}

// Unlike the searches above, this includes inactive objects.
std::vector<GameObject*> World::allObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->alive() && !o->pendingDestroy_) out.push_back(o.get());
    return out;
}

int World::addSystem(TickStage stage, std::function<void()> fn) {
    int id = nextSystem_++;
    systems_[id] = {stage, std::move(fn)};
    return id;
}

void World::removeSystem(int id) {
    systems_.erase(id);
}

void World::setPaused(bool paused) {
    // A handler may add components, hence the copy. Slots can be null if this is called from a
    // hook during a flush. Disabled components are told too, provided they were created.
    std::vector<Component*> cs(components_.begin(), components_.end());
    for (Component* c : cs)
        if (c && c->alive() && c->created_) guard("onPause", c->owner_, [&] { c->onPause(paused); });
}

void World::runStarts() {
    // Components created by these hooks wait for the next tick.
    size_t n = unstarted_.size();
    bool anyStarted = false;
    // Walked by index, because a start hook that adds a component may reallocate the list.
    for (size_t i = 0; i < n; ++i) {
        Component* c = unstarted_[i];
        // A component that is inactive or disabled now stays in the list and is tried again each
        // tick.
        if (!c || c->started_ || !c->created_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        anyStarted = true;
        guard("start", c->owner_, [&] { c->start(); });
    }
    if (anyStarted) std::erase_if(unstarted_, [](Component* c) { return c && c->started_; });
}

void World::runUpdates(bool late) {
    const std::vector<Component*>& list = late ? lateUpdaters_ : updaters_;
    // The count is fixed here, so components added by an update hook are not visited in this pass.
    // One added during update is already in the late list, but started_ holds it back until its
    // start hook has run.
    size_t n = list.size();
    // With thousands of components none is in cache: fetch the head of each one (where its
    // fields start), then its object's flags, a few calls ahead of its turn.
    constexpr size_t kAhead = 8, kOwnerAhead = 4;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const char* ahead = reinterpret_cast<const char*>(list[i + kAhead]);
            for (int line = 0; line < 9; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        // The owner's address has to be read from the component itself, so this fetch comes later,
        // when the one above has had time to arrive.
        if (i + kOwnerAhead < n)
            if (const Component* a = list[i + kOwnerAhead]) {
                __builtin_prefetch(&a->owner_->active_);
                __builtin_prefetch(&a->owner_->parent_);
            }
        Component* c = list[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (late)
            guard("lateUpdate", c->owner_, [&] { c->lateUpdate(); });
        else
            guard("update", c->owner_, [&] { c->update(); });
    }
}

void World::runInvocations() {
    double now = time_.time;
    std::vector<size_t> due;
    for (size_t i = 0; i < invocations_.size(); ++i) {
        auto& inv = invocations_[i];
        if (!inv.cancelled && !inv.life.expired() && inv.life.lock()->alive && inv.due <= now)
            due.push_back(i);
    }
    // Calls run in order of due time, and equal times in order of seq: one due at 1.0 goes before
    // one due at 1.2 even if it was added later.
    std::stable_sort(due.begin(), due.end(), [this](size_t a, size_t b) {
        auto& x = invocations_[a];
        auto& y = invocations_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    // Calls may add invocations; copy what runs so the vector can grow.
    for (size_t i : due) {
        auto& inv = invocations_[i];
        // Asked again because an earlier call in this batch may have cancelled this one.
        if (inv.cancelled || inv.life.expired() || !inv.life.lock()->alive) continue;
        auto fn = inv.fn;
        Component* owner = inv.owner;
        // A negative rate means a single call. A repeat counts from its old due time, not from
        // now, so lateness does not add up: due at 1.00 with rate 0.25 becomes 1.25 even when run
        // at 1.01. A zero rate moves on by one tick's scaled length, or by a tiny amount while
        // time stands still. All this precedes the call, which may reallocate the list and leave
        // inv dangling.
        if (inv.rate < 0.0)
            inv.cancelled = true;
        else
            inv.due +=
                inv.rate > 0.0 ? inv.rate : static_cast<double>(time_.deltaTime > 0 ? time_.deltaTime : 1e-9);
        guard("delayed call '" + inv.name + "'", owner->owner_, fn);
    }
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled || inv.life.expired(); });

    std::vector<DelayedDestroy> keep;
    for (auto& d : delayedDestroys_) {
        // Tested before d.object is touched, because the object may have been freed since.
        if (d.life.expired() || !d.life.lock()->alive) continue;
        if (d.due <= now)
            markForDestroy(*d.object);
        else
            keep.push_back(d);
    }
    delayedDestroys_ = std::move(keep);
}

// Carries out the queued destruction. It loops until both queues are empty, because onDisable and
// onDestroyed hooks may destroy more.
void World::flushDestroys() {
    bool removed = false;
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            // Its object may have been destroyed in an earlier round. Objects are freed only after
            // the loop, so the component can still be asked.
            if (!c->alive()) continue;
            GameObject* owner = c->owner_;
            if (c->enabledHookRan_) {
                c->enabledHookRan_ = false;
                guard("onDisable", owner, [&] { c->onDisable(); });
            }
            if (c->created_) guard("onDestroyed", owner, [&] { c->onDestroyed(); });
            c->markDead();
            ++componentGeneration_;
            // Slots are set to null here and the gaps closed once, after the loop.
            forEachComponentList([c](std::vector<Component*>& l) {
                std::replace(l.begin(), l.end(), c, static_cast<Component*>(nullptr));
            });
            auto& list = owner->components_;
            // This frees the component; c must not be used after it.
            list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
            owner->invalidateLookups();
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : objs) {
            if (!o->alive()) continue;
            destroyNow(*o);
            removed = true;
        }
    }
    if (removed) {
        // The component lists are cleaned before objects_, because alive() reads components that
        // go away with their objects.
        forEachComponentList([](std::vector<Component*>& l) {
            std::erase_if(l, [](Component* c) { return !c || !c->alive(); });
        });
        std::erase_if(objects_, [](auto& o) { return !o->alive(); });
        ++componentGeneration_; // lists built during the flush may hold what was just freed
    } else if (std::find(components_.begin(), components_.end(), nullptr) != components_.end()) {
        forEachComponentList([](std::vector<Component*>& l) { std::erase(l, nullptr); });
    }
}

// Runs onDisable over the whole tree, then onDestroyed, and only then marks anything dead, so
// handles within the tree still work in all these hooks. Memory is left for the flush to free.
void World::destroyNow(GameObject& object) {
    std::vector<GameObject*> tree{&object};
    auto d = object.descendants();
    tree.insert(tree.end(), d.begin(), d.end());
    for (GameObject* o : tree) {
        // Set again, since children may have been added after the tree was marked.
        o->pendingDestroy_ = true;
        for (auto& c : o->components_) {
            if (!c->enabledHookRan_) continue;
            c->enabledHookRan_ = false;
            guard("onDisable", o, [&] { c->onDisable(); });
        }
    }
    for (GameObject* o : tree)
        for (auto& c : o->components_)
            if (c->created_ && c->alive()) guard("onDestroyed", o, [&] { c->onDestroyed(); });
    if (object.parent_) {
        // The object leaves its parent only after the hooks, which can therefore still reach it.
        auto& s = object.parent_->children_;
        s.erase(std::find(s.begin(), s.end(), &object));
        object.parent_ = nullptr;
    }
    for (GameObject* o : tree) {
        // Dead components leave the update list when the destroy flush compacts it.
        for (auto& c : o->components_)
            c->markDead();
        ++componentGeneration_;
        o->markDead();
    }
}

// ---- Routines ----

void RoutineHandle::stop() {
    // Flags the routine and the chain of children it is waiting for. Nothing is destroyed here, so
    // a routine may stop itself while it runs; runRoutines() drops the flagged states later.
    auto s = state_.lock();
    for (RoutineState* r = s.get(); r; r = r->child.get())
        r->stopped = true;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    World& w = s->owner->world();
    s->wait = kind;
    // Timed, next-frame and predicate waits need a later frame than this one, so even wait(0)
    // lasts until the next tick.
    s->setOnFrame = w.time_.frameCount;
    if (kind == WaitKind::Seconds) s->resumeAt = w.time_.time + seconds;
    if (kind == WaitKind::Realtime) s->resumeAt = w.time_.unscaledTime + seconds;
    s->predicate = std::move(predicate);
}

// Starts the child and runs its first step at once. Returning false lets the parent continue
// without a pause; true leaves it suspended until finishRoutine() resumes it.
bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineState* ps = parent.promise().state;
    if (!child) return false;
    World& w = ps->owner->world();
    childState = std::make_shared<RoutineState>();
    childState->handle = child;
    childState->owner = ps->owner;
    // The child shares its parent's owner, so it is subject to the same owner checks and is
    // reached by stopAllRoutines().
    childState->ownerLife = ps->ownerLife;
    childState->parent = ps;
    child.promise().state = childState.get();
    ps->child = childState;
    ps->wait = WaitKind::Child;
    w.routines_.push_back(childState);
    // Resumed directly, because resumeRoutine() would on completion resume the parent from inside
    // its own await.
    childState->handle.resume();
    if (child.promise().error) {
        try {
            std::rethrow_exception(child.promise().error);
        } catch (const std::exception& e) {
            logError("Routine of '{}' failed: {}", ps->owner->name(), e.what());
        } catch (...) {
            logError("Routine of '{}' failed", ps->owner->name());
        }
        childState->done = true;
    }
    if (childState->done || child.done()) {
        childState->done = true;
        ps->child.reset();
        ps->wait = WaitKind::None;
        return false;
    }
    return true;
}

void Routine::ChildAwaiter::await_resume() {}

RoutineHandle Component::startRoutine(Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    auto state = std::make_shared<RoutineState>();
    // The state owns the coroutine frame from here on, so the early return below destroys it.
    state->handle = h;
    if (!isActiveAndEnabled()) {
        logWarning("Routine not started: '{}' is inactive or disabled", name());
        return {};
    }
    state->owner = this;
    state->ownerLife = lifeline();
    h.promise().state = state.get();
    World& w = world();
    w.routines_.push_back(state);
    // A routine that ends in its first step is already finished when the caller gets the handle.
    w.resumeRoutine(*state);
    return RoutineHandle(state);
}

void Component::stopAllRoutines() {
    for (auto& s : world().routines_)
        if (s->owner == this) s->stopped = true;
}

bool World::resumeRoutine(RoutineState& s) {
    // Cleared before resuming, because the next co_await fills these in during resume() and
    // clearing afterwards would wipe the new wait.
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    s.handle.resume();
    auto& promise = s.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            logError("Routine of '{}' failed: {}", s.owner->name(), e.what());
        } catch (...) {
            logError("Routine of '{}' failed", s.owner->name());
        }
        // A failure counts as an ending: the parent goes on after its await and does not receive
        // the exception.
        finishRoutine(s);
        return false;
    }
    if (s.handle.done()) {
        finishRoutine(s);
        return false;
    }
    return true;
}

// Marks a routine as ended and resumes the parent waiting for it in the same tick. If that ends
// the parent too, the call repeats up the chain.
void World::finishRoutine(RoutineState& s) {
    s.done = true;
    RoutineState* parent = s.parent;
    if (!parent || parent->done || parent->stopped) return;
    parent->child.reset(); // may free s
    auto life = parent->ownerLife.lock();
    // The owner may have been disabled or destroyed while the child ran; the parent is then
    // stopped, not resumed.
    if (life && life->alive && parent->owner->isActiveAndEnabled())
        resumeRoutine(*parent);
    else
        parent->stopped = true;
}

void World::runRoutines() {
    // The copy keeps each state alive and the loop valid while resumed routines start others.
    // Those new ones are first looked at in the next tick.
    auto snapshot = routines_;
    for (auto& sp : snapshot) {
        RoutineState& s = *sp;
        if (s.done || s.stopped) continue;
        auto life = s.ownerLife.lock();
        // A routine whose owner is found inactive here ends for good; enabling the owner later
        // does not bring it back.
        if (!life || !life->alive || !s.owner->isActiveAndEnabled()) {
            s.stopped = true;
            continue;
        }
        bool due = false;
        switch (s.wait) {
        case WaitKind::None:
            due = true;
            break;
        case WaitKind::Child:
            // Left to finishRoutine(), which resumes the parent when the child ends.
            due = false;
            break;
        case WaitKind::NextFrame:
            due = time_.frameCount > s.setOnFrame;
            break;
        case WaitKind::Seconds:
            // A wait of 1.0 begun at time 5.0 ends in the first later tick whose time is at least
            // 6.0.
            due = time_.frameCount > s.setOnFrame && time_.time >= s.resumeAt;
            break;
        case WaitKind::Realtime:
            due = time_.frameCount > s.setOnFrame && time_.unscaledTime >= s.resumeAt;
            break;
        case WaitKind::Until:
            if (time_.frameCount > s.setOnFrame) {
                try {
                    due = s.predicate && s.predicate();
                } catch (const std::exception& e) {
                    logError("Routine of '{}' failed: {}", s.owner->name(), e.what());
                    s.stopped = true;
                }
            }
            break;
        }
        if (due && !s.stopped) resumeRoutine(s);
    }
    std::erase_if(routines_, [](auto& s) { return s->done || s->stopped; });
}

// ---- Scenes ----

void SceneManager::registerScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

bool SceneManager::hasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

Scene* SceneManager::getScene(std::string_view name) const {
    // Unloaded scenes stay in scenes_ with loaded_ false, so a name can occur more than once.
    for (auto& s : scenes_)
        if (s->loaded_ && s->name_ == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_ && s.get() != persistent_) out.push_back(s.get());
    return out;
}

bool SceneManager::setActiveScene(Scene& scene) {
    if (!scene.loaded_ || &scene == persistent_) return false;
    active_ = &scene;
    return true;
}

Scene& SceneManager::loadScene(const std::string& name, LoadMode mode) {
    return build(name, mode);
}

// Unloads the other scenes in Single mode, runs the builder, then the creation hooks, then the
// loaded handlers, all before returning. An unknown name throws before anything is unloaded.
Scene& SceneManager::build(const std::string& name, LoadMode mode) {
    auto it = builders_.find(name);
    if (it == builders_.end()) throw std::runtime_error("No scene named '" + name + "'");
    if (mode == LoadMode::Single)
        for (Scene* s : loadedScenes())
            unloadScene(s->name_);
    auto scene = std::make_unique<Scene>(name);
    Scene& ref = *scene;
    ref.world_ = &world_;
    ref.loaded_ = true;
    scenes_.push_back(std::move(scene));
    // An additive load takes over as active only when no scene is.
    if (mode == LoadMode::Single || !active_) active_ = &ref;

    World& w = world_;
    // Kept because loads can nest: a hook or builder may load another scene, after which this one
    // must be the target again.
    Scene* outerBuilding = w.buildingScene_;
    w.buildingScene_ = &ref;
    ++w.buildDepth_;
    guard("scene builder '" + name + "'", nullptr, [&] { it->second(ref); });
    --w.buildDepth_;
    if (w.buildDepth_ == 0) {
        while (!w.pendingCreate_.empty()) {
            auto batch = std::move(w.pendingCreate_);
            w.pendingCreate_.clear();
            for (Component* c : batch)
                if (c->alive() && c->owner_->activeInHierarchy()) w.activateComponent(*c);
        }
    }
    // Restored only after the creation hooks, so roots they create still belong to this scene.
    w.buildingScene_ = outerBuilding;

    std::vector<std::function<void(Scene&, LoadMode)>> fns;
    for (auto& [id, fn] : loadedListeners_)
        fns.push_back(fn);
    for (auto& fn : fns)
        guard("scene-loaded handler", nullptr, [&] { fn(ref, mode); });
    return ref;
}

void SceneManager::unloadScene(const std::string& name) {
    Scene* scene = getScene(name);
    if (!scene || scene == persistent_) {
        logWarning("Cannot unload scene '{}': it is not loaded", name);
        return;
    }
    // This only marks the objects; they exist until the next flush, alongside those of a scene
    // loaded in the meantime.
    world_.unloadSceneObjects(*scene);
    scene->loaded_ = false;
    if (active_ == scene) {
        // The first scene still loaded takes over. With none left active_ stays null, and new
        // roots go to the persistent scene.
        active_ = nullptr;
        for (Scene* s : loadedScenes()) {
            active_ = s;
            break;
        }
    }
    std::vector<std::function<void(const std::string&)>> fns;
    for (auto& [id, fn] : unloadedListeners_)
        fns.push_back(fn);
    for (auto& fn : fns)
        guard("scene-unloaded handler", nullptr, [&] { fn(name); });
}

void World::unloadSceneObjects(Scene& scene) {
    for (auto& o : objects_)
        if (!o->parent_ && o->scene_ == &scene) {
            markForDestroy(*o);
            o->scene_ = nullptr;
        }
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(const std::string& name, LoadMode mode) {
    // Checked now so that the caller gets the error, not a tick some time later.
    if (!hasScene(name)) throw std::runtime_error("No scene named '" + name + "'");
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({name, mode, op, 0});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::unloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    unloadScene(name);
    op->progress = 1.0f;
    op->isDone = true;
    return op;
}

// Background loads take a few ticks to reach 0.9, then wait there until activation is allowed.
// They complete in the order they were asked for.
void SceneManager::step() {
    while (!pending_.empty()) {
        PendingLoad& p = pending_.front();
        p.ticks++;
        // Progress reads 0.3, 0.6 and 0.9 over three ticks, so a load activates on its third tick
        // at the earliest. Only the front entry advances; those behind it wait at their starting
        // count.
        p.op->progress = std::min(0.9f, 0.3f * static_cast<float>(p.ticks));
        if (p.op->progress < 0.9f || !p.op->allowSceneActivation) return;
        // Taken off the queue before building, because the builder or a handler may queue another
        // load and move the entries.
        PendingLoad done = std::move(p);
        pending_.erase(pending_.begin());
        build(done.name, done.mode);
        done.op->progress = 1.0f;
        done.op->isDone = true;
        if (done.op->completed) guard("scene load completion", nullptr, done.op->completed);
    }
}

int SceneManager::onSceneLoaded(std::function<void(Scene&, LoadMode)> fn) {
    int id = nextListener_++;
    loadedListeners_[id] = std::move(fn);
    return id;
}

int SceneManager::onSceneUnloaded(std::function<void(const std::string&)> fn) {
    int id = nextListener_++;
    unloadedListeners_[id] = std::move(fn);
    return id;
}

void SceneManager::removeListener(int id) {
    // Both kinds of listener draw from one counter, so an id is in at most one of the maps.
    loadedListeners_.erase(id);
    unloadedListeners_.erase(id);
}

} // namespace engine
