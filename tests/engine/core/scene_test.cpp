/*
 * Checks scene loading, unloading and template instantiation through a World. Scenes "A" and "B"
 * are registered as builder functions that each create one object with a Marker, whose static
 * counters show how many were created and destroyed. Unloaded objects are checked after a tick,
 * since destruction is completed there.
 */
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Marker : Component {
    // The counters are static so that they can still be read after the components are gone.
    static inline int created = 0;
    static inline int destroyed = 0;
    int field = 0;
    // Starts at -1 so that a hook that has not run can be told from one that saw the default field
    // value 0.
    int fieldAtCreate = -1;
    void onCreated() override {
        ++created;
        fieldAtCreate = field;
    }
    void onDestroyed() override { ++destroyed; }
};

struct SceneTest : ::testing::Test {
    World world;
    void SetUp() override {
        // Static counters carry over from one test to the next, so they are zeroed before each.
        Marker::created = Marker::destroyed = 0;
        // The builder ignores its Scene argument: what it creates through the world belongs to the
        // scene being loaded, as the unload checks below show.
        world.scenes().registerScene("A",
                                     [this](Scene&) { world.createObject("inA").addComponent<Marker>(); });
        world.scenes().registerScene("B",
                                     [this](Scene&) { world.createObject("inB").addComponent<Marker>(); });
    }
};

} // namespace

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
    world.scenes().loadScene("A");
    auto& keep = world.createObject("global");
    // Without this, "global" would go with scene "A" when "B" replaces it.
    world.dontDestroyOnLoad(keep);
    EXPECT_EQ(world.scenes().activeScene()->name(), "A");
    EXPECT_EQ(Marker::created, 1);
    world.scenes().loadScene("B");
    world.tick();
    EXPECT_EQ(world.find("inA"), nullptr);
    EXPECT_NE(world.find("inB"), nullptr);
    EXPECT_NE(world.find("global"), nullptr);
    // One Marker lived in "A", and the one in "B" is untouched, so exactly one was destroyed.
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_EQ(world.scenes().activeScene()->name(), "B");
}

TEST_F(SceneTest, AdditiveLoadAndUnload) {
    world.scenes().loadScene("A");
    world.scenes().loadScene("B", LoadMode::Additive);
    // An additive load does not change the active scene; it moves to "B" only once "A" is
    // unloaded.
    EXPECT_EQ(world.scenes().activeScene()->name(), "A");
    EXPECT_EQ(world.scenes().loadedScenes().size(), 2u);
    world.scenes().unloadScene("A");
    world.tick();
    EXPECT_EQ(world.find("inA"), nullptr);
    EXPECT_EQ(world.scenes().activeScene()->name(), "B");
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    std::vector<std::string> loaded;
    world.scenes().onSceneLoaded([&](Scene& s, LoadMode) { loaded.push_back(s.name()); });
    auto op = world.scenes().loadSceneAsync("A");
    // Set before the first tick so that the load cannot activate by itself.
    op->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i)
        world.tick();
    // Progress stops at 0.9 however many ticks pass, and the loaded callback has not been called.
    // The last tenth is the activation, which takes a single tick once allowed.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(loaded.empty());
    op->allowSceneActivation = true;
    world.tick();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(loaded, std::vector<std::string>{"A"});
}

TEST_F(SceneTest, UnknownSceneOrTemplateIsAnError) {
    EXPECT_THROW(world.scenes().loadScene("Nope"), std::runtime_error);
    // An unknown name fails in the call itself and not later through the returned operation.
    EXPECT_THROW(world.scenes().loadSceneAsync("Nope"), std::runtime_error);
    EXPECT_THROW(world.instantiate("Nope"), std::runtime_error);
}

TEST_F(SceneTest, TemplatesRunCreatedHooksInsideInstantiateUnderAParent) {
    world.registerTemplate("Parts/Wheel", [](GameObject& root) {
        auto& m = root.addComponent<Marker>();
        // The field is set after addComponent and the hook still sees 7, so hooks wait until the
        // builder has returned.
        m.field = 7; // builders set fields before the created hook
        root.world().createObject("rim", &root);
    });
    auto& parent = world.createObject("car");
    auto& w = world.instantiate(TemplateRef{"Parts/Wheel"}, &parent);
    // The object is named after the last part of the template path.
    EXPECT_EQ(w.name(), "Wheel");
    EXPECT_EQ(w.parent(), &parent);
    // No tick has run yet, so the created hook ran before instantiate returned.
    EXPECT_EQ(Marker::created, 1);
    EXPECT_EQ(w.getComponent<Marker>()->fieldAtCreate, 7);
    EXPECT_NE(w.findChild("rim"), nullptr);
    auto& w2 = world.instantiate("Parts/Wheel");
    EXPECT_NE(&w2, &w); // a fresh tree each time
}
