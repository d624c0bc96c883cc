/*
 * Checks how a scene loader swaps one scene for another on a ticking world, directly or by way of
 * a loading scene shown in between. The fixture registers small scenes that each leave a marker
 * object, puts the loader on the global object and records its scene changes in a shared list. A
 * test then asks for a load, ticks the world and looks at the busy flag, the loaded scenes and the
 * log. The loader stays busy from the request until its last step, and requests made meanwhile are
 * refused with a warning.
 */
#include "game/core/scene_loader.hpp"

#include "registry_fixture.hpp"

#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

class SceneLoaderTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // The callback runs later, when the scene is loaded, so it holds its own copy of the name.
        // Scene "A" then contains an object "inA", whose absence shows that the scene's objects
        // went with it.
        for (std::string name : {"A", "B"})
            world->scenes().registerScene(name,
                                          [this, name](engine::Scene&) { world->createObject("in" + name); });
        registerLoadingScene(*world);
    }

    // The global object with the loader, in scene "A".
    SceneLoader& start(double factoryId = 0) {
        Global& g = makeGlobal({{"factory_id", 0, ""}});
        // The stored value has to be in place before the component is added, because creating the
        // loader already makes that factory current.
        g.Metrics->SetVariable("factory_id", factoryId);
        world->scenes().loadScene("A");
        SceneLoader& loader = globalObject->addComponent<SceneLoader>();
        loader.OnSceneChanged.add(
            [this](const std::string& prev, const std::string& next) { changes.emplace_back(prev, next); });
        return loader;
    }

    bool loaded(const std::string& scene) const { return world->scenes().getScene(scene) != nullptr; }
    std::string activeScene() const { return world->scenes().activeScene()->name(); }

    std::vector<std::pair<std::string, std::string>> changes;
};

// The stored number is a double and its fraction is dropped: 2.7 gives factory 2 and the postfix
// "_2".
TEST_F(SceneLoaderTest, CreationMakesTheStoredFactoryCurrent) {
    start(2.7);
    EXPECT_EQ(G::O->getFactoryNumber(), 2);
    EXPECT_EQ(G::O->getGamePostfix(), "_2");
}

// With no such variable, creation logs an error that names it, and the factory number stays 0.
TEST_F(SceneLoaderTest, CreationWithoutFactoryIdFailsLoudly) {
    makeGlobal({{"money", 0, ""}});
    engine::LogCapture log;
    globalObject->addComponent<SceneLoader>();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "factory_id"));
    EXPECT_EQ(G::O->getFactoryNumber(), 0);
}

TEST_F(SceneLoaderTest, WithoutLoadingSceneTheNextSceneReplacesTheOld) {
    SceneLoader& loader = start();
    loader.Load("B");
    EXPECT_TRUE(loader.isBusy());
    engine::LogCapture log;
    // Two ticks pass with the loader still busy, so both requests for "A" are refused, giving two
    // warnings. The third tick, after the loop, completes the change to "B".
    for (int i = 0; i < 2; ++i) {
        ticks(1);
        loader.Load("A"); // a double tap while the load runs
    }
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "refused"));
    ticks(1);
    EXPECT_FALSE(loader.isBusy());
    EXPECT_EQ(activeScene(), "B");
    EXPECT_FALSE(loaded("A"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(std::string("A"), std::string("B")));
    // The old scene's object is looked for one tick after the change. The global object must
    // outlive the scene it was created beside, since it carries the loader.
    ticks(1);
    EXPECT_EQ(world->find("inA"), nullptr);
    EXPECT_NE(world->find("Global"), nullptr);

    loader.Load("A");
    ticks(3);
    EXPECT_EQ(activeScene(), "A");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(std::string("B"), std::string("A")));
}

TEST_F(SceneLoaderTest, ThroughTheLoadingScene) {
    SceneLoader& loader = start();
    loader.loadingSceneName = kLoadingSceneName;
    std::vector<std::pair<std::string, float>> progress;
    std::vector<float> removedListenerCalls;
    loader.AddProgressListener([&](const std::string& scene, float p) { progress.emplace_back(scene, p); });
    const int removed =
        loader.AddProgressListener([&](const std::string&, float p) { removedListenerCalls.push_back(p); });
    // Removal goes by the number that adding returned. The other listener has to keep working,
    // which the progress list shows further down.
    loader.RemoveProgressListener(removed);

    engine::LogCapture log;
    loader.Load("B");
    // The loading scene is up at once and the old scene goes; the global object stays.
    EXPECT_TRUE(loaded(kLoadingSceneName));
    EXPECT_FALSE(loaded("A"));
    EXPECT_TRUE(loader.isBusy());
    // A second tap before the background load has begun is refused too.
    int refused = 0;
    loader.Load("A");
    ++refused;
    // One loaded scene means the second request neither loaded "A" nor started a load beside the
    // first.
    EXPECT_EQ(world->scenes().loadedScenes().size(), 1u);

    // The limit of 100 ticks turns a load that does not finish into a failed check instead of a
    // hang.
    int guard = 0;
    while (changes.empty() && guard++ < 100) {
        ticks(1);
        // The last pass makes this request after the change has been reported. It is still
        // refused, because the loading scene has yet to go, so the counter must match the warnings
        // exactly.
        loader.Load("A");
        ++refused;
    }
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(std::string("A"), std::string("B")));
    EXPECT_EQ(activeScene(), "B");
    EXPECT_TRUE(loaded(kLoadingSceneName));
    // Busy until the delayed removal of the loading scene.
    EXPECT_TRUE(loader.isBusy());
    loader.Load("A");
    ++refused;
    ticks(1);
    EXPECT_FALSE(loaded(kLoadingSceneName));
    EXPECT_FALSE(loader.isBusy());
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), refused);

    const std::vector<std::pair<std::string, float>> expectedProgress{
        {"B", 0.3f}, {"B", 0.6f}, {"B", 0.9f}, {"B", 1.0f}};
    EXPECT_EQ(progress, expectedProgress);
    EXPECT_TRUE(removedListenerCalls.empty());

    // Keeps the loader's own info lines and cuts off the prefix, which is 15 characters long.
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Info && line.text.rfind("<b>Global</b>: ", 0) == 0)
            lines.push_back(line.text.substr(15));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Loading started");
    // The label "DEVICE ID: " takes 11 characters. The minimum keeps substr from throwing on a
    // shorter line, so the checks below can report that line.
    const std::string id = lines[1].substr(std::min(lines[1].size(), std::size_t{11}));
    EXPECT_EQ(lines[1].rfind("DEVICE ID: ", 0), 0u) << lines[1];
    EXPECT_EQ(id.size(), 32u) << lines[1];
    EXPECT_TRUE(std::all_of(id.begin(), id.end(),
                            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }));
    EXPECT_EQ(lines[2], "Loading progress: 0.3");
    EXPECT_EQ(lines[3], "Loading progress: 0.6");
    EXPECT_EQ(lines[4], "Loading progress: 0.9");
    EXPECT_EQ(lines[5], "Loading progress: 1");
    EXPECT_EQ(lines[6], "Loading completed");

    // Free again: the next load is carried out.
    loader.Load("A");
    ticks(10);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(std::string("B"), std::string("A")));
    EXPECT_EQ(activeScene(), "A");
    EXPECT_NE(world->find("Global"), nullptr);
}

TEST_F(SceneLoaderTest, TheLoadingSceneStaysForItsDelay) {
    SceneLoader& loader = start();
    loader.loadingSceneName = kLoadingSceneName;
    loader.delayBeforHideLoadingScene = 0.5f;
    loader.Load("B");
    int guard = 0;
    // The counter is shared with the next loop, so both waits together end after about 200 passes.
    while (changes.empty() && guard++ < 100)
        ticks(1);
    ASSERT_EQ(changes.size(), 1u);
    const double shownAt = world->time().time;
    while (loaded(kLoadingSceneName) && guard++ < 200)
        ticks(1);
    const double hidden = world->time().time - shownAt;
    // The small tolerance absorbs rounding in the summed frame times. The upper bound allows two
    // frames of 1/60 s, about 0.533 s in total.
    EXPECT_GE(hidden, 0.5 - 1e-6);
    EXPECT_LE(hidden, 0.5 + 2.0 / 60.0);
    EXPECT_FALSE(loader.isBusy());
}

TEST_F(SceneLoaderTest, KeepingTheLoadingSceneStillFreesTheLoader) {
    SceneLoader& loader = start();
    loader.loadingSceneName = kLoadingSceneName;
    loader.unloadLoadingScene = false;
    loader.Load("B");
    ticks(10);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(loaded(kLoadingSceneName));
    EXPECT_FALSE(loader.isBusy());
    // The next load reuses the loading scene that stayed.
    loader.Load("A");
    ticks(10);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(activeScene(), "A");
    // The two scenes are "A" and the loading scene. A second copy of the latter would make three.
    EXPECT_EQ(world->scenes().loadedScenes().size(), 2u);
}

TEST_F(SceneLoaderTest, AnUnknownSceneThrowsAndLeavesTheLoaderFree) {
    SceneLoader& loader = start();
    // The first two rounds ask for a target that was not registered. In the third the target "B"
    // exists and the loading scene is the unknown one. A failed request must leave scene "A"
    // active and the loader ready for the next call.
    for (std::string loadingScene : {"", kLoadingSceneName, "NoLoadingScene"}) {
        loader.loadingSceneName = loadingScene;
        EXPECT_THROW(loader.Load(loadingScene == "NoLoadingScene" ? "B" : "Nowhere"), std::runtime_error);
        EXPECT_FALSE(loader.isBusy());
        EXPECT_EQ(activeScene(), "A");
        EXPECT_FALSE(loaded(kLoadingSceneName));
    }
    loader.loadingSceneName.clear();
    loader.Load("B");
    ticks(3);
    EXPECT_EQ(activeScene(), "B");
}

} // namespace
