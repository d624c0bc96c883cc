/*
 * Tests child lookup, logging, delayed calls and size measurement on a small object tree with two
 * objects named "x". Lookups on the instance go through a table of descendants that is built once
 * and refreshed on request, while the static forms search the live tree below a given object. The
 * duplicate name makes the two give different answers, and a Wheel on just the second "x" shows
 * which one a typed lookup reached. Destroyed objects and components are checked after a tick.
 */
#include "game/core/vorn_behavior.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/world_visuals.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/vorn_object.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Empty marker types: they have no behaviour and serve only as something to look up by type.
struct Wheel : engine::Component {};
struct Part : engine::Component {};

namespace deep {
// Nested one namespace deeper so that the lookup by type has a qualifier to strip before it
// compares with the object name "Panel".
struct Panel : engine::Component {};
} // namespace deep

// Root
//   a
//     x (first "x")
//   b
//     x (second "x")
//   Panel
class VornBehaviorTest : public ::testing::Test {
protected:
    // The branch under a is created before the one under b, which makes its "x" the first that a
    // search from the root meets.
    void SetUp() override {
        root = &world.createObject("Root");
        behavior = &root->addComponent<VornBehavior>();
        a = &world.createObject("a", root);
        firstX = &world.createObject("x", a);
        b = &world.createObject("b", root);
        secondX = &world.createObject("x", b);
        panel = &world.createObject("Panel", root);
        panel->addComponent<deep::Panel>();
        secondX->addComponent<Wheel>();
    }

    engine::World world;
    // The world owns these objects; the pointers are plain and must not be used once their object
    // has been destroyed.
    engine::GameObject* root = nullptr;
    VornBehavior* behavior = nullptr;
    engine::GameObject *a = nullptr, *firstX = nullptr, *b = nullptr, *secondX = nullptr, *panel = nullptr;
};

TEST_F(VornBehaviorTest, TableKeepsTheLaterNamesakeWhileTheSearchFindsTheFirst) {
    EXPECT_EQ(behavior->GetChild("x"), secondX);
    EXPECT_EQ(VornBehavior::GetChild("x", *root), firstX);
    EXPECT_EQ(VornBehavior::GetChild("x", *b), secondX);
    EXPECT_EQ(VornBehavior::GetChild("nothing", *root), nullptr);
    // Five descendants but four entries, because both "x" objects share one key. The root itself
    // is not an entry.
    EXPECT_EQ(behavior->children().size(), 4u);
    EXPECT_EQ(behavior->children().transform.get(), root);
}

TEST_F(VornBehaviorTest, TableIsBuiltOnceAndRefreshedOnlyByUpdate) {
    // This first lookup builds the table, so the object created next is not in it.
    ASSERT_EQ(behavior->GetChild("a"), a);
    auto& late = world.createObject("late", b);
    EXPECT_THROW(behavior->GetChild("late"), Vorn::KeyNotFoundError);
    // The static form walks the tree as it is now and needs no refresh.
    EXPECT_EQ(VornBehavior::GetChild("late", *root), &late);

    behavior->children().Update();
    EXPECT_EQ(behavior->GetChild("late"), &late);

    // Entries of removed objects stay in the table and read as null.
    world.destroy(*a);
    world.tick();
    behavior->children().Update();
    EXPECT_TRUE(behavior->children().contains("a"));
    EXPECT_EQ(behavior->GetChild("a"), nullptr);
}

TEST_F(VornBehaviorTest, MissingChildren) {
    // The untyped lookup passes on the table's own error, while the typed forms below are checked
    // for a message with the name they looked for.
    EXPECT_THROW(behavior->GetChild("missing"), Vorn::KeyNotFoundError);
    struct Case {
        const char* what;
        std::function<void()> lookup;
    };
    const std::vector<Case> cases{
        {"by name", [&] { behavior->GetChild<Wheel>("missing"); }},
        {"under parent", [&] { behavior->GetChild<Wheel>("missing", *root); }},
        {"by type", [&] { behavior->GetChild<Part>(); }},
    };
    for (const auto& c : cases) {
        try {
            c.lookup();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::runtime_error& e) {
            // Comparing with a std::string compares the characters; two plain char pointers would
            // compare addresses.
            const std::string expected = c.what == std::string("by type") ? "No child with name 'Part'"
                                                                          : "No child with name 'missing'";
            EXPECT_EQ(std::string(e.what()), expected) << c.what;
        }
    }
}

TEST_F(VornBehaviorTest, TypedLookups) {
    // Goes through the table, so it reaches the second "x", the one with the Wheel. With a parent
    // given, the search stops at the first "x" and does not go on to a namesake that has the
    // component.
    EXPECT_EQ(behavior->GetChild<Wheel>("x"), secondX->getComponent<Wheel>());
    EXPECT_EQ(behavior->GetChild<Wheel>("x", *root), nullptr); // the first x has no Wheel; none is added
    EXPECT_EQ(firstX->getComponent<Wheel>(), nullptr);
    // By type: the short type name, without namespaces.
    EXPECT_EQ(behavior->GetChild<deep::Panel>(), panel->getComponent<deep::Panel>());
    EXPECT_EQ(Vorn::shortTypeName<deep::Panel>(), "Panel");
}

TEST_F(VornBehaviorTest, VornChildLookupsAddAVornObject) {
    // A missing name gives null here, where GetChild throws. An existing child that has no
    // VornObject gets one.
    EXPECT_EQ(behavior->GetVornChild("missing"), nullptr);
    VornObject* v = behavior->GetVornChild("a");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(&v->gameObject(), a);
    EXPECT_EQ(behavior->GetVornChild("a"), v); // not added twice
    EXPECT_EQ(a->getComponents<VornObject>().size(), 1u);

    // A VornObject can be the starting point too. The static search again yields the first "x",
    // not the table's entry.
    VornObject* found = VornBehavior::GetVornChild("x", *v);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(&found->gameObject(), firstX);
    EXPECT_EQ(VornBehavior::GetVornChild("missing", *root), nullptr);
}

TEST_F(VornBehaviorTest, VornObjectPropertyIsNeverAdded) {
    EXPECT_EQ(behavior->VornObject(), nullptr);
    EXPECT_EQ(root->getComponent<VornObject>(), nullptr);
    auto& own = root->addComponent<VornObject>();
    EXPECT_EQ(behavior->VornObject(), &own);
}

TEST_F(VornBehaviorTest, VornObjectTableGivesEveryDescendantAVornObject) {
    auto& vo = root->addComponent<VornObject>();
    auto& table = vo.children();
    EXPECT_EQ(table.size(), 4u);
    // The first "x" has no entry of its own in the table, yet it must have received the component
    // as well.
    for (engine::GameObject* o : {a, firstX, b, secondX, panel})
        EXPECT_NE(o->getComponent<VornObject>(), nullptr);
    EXPECT_EQ(&table.at("x")->gameObject(), secondX);
    EXPECT_THROW(table.at("missing"), Vorn::KeyNotFoundError);
    auto& late = world.createObject("late", panel);
    // For an unknown name find returns null while at throws. The new object gets its entry, and
    // its VornObject, from the Update below.
    EXPECT_EQ(table.find("late"), nullptr);
    table.Update();
    ASSERT_NE(table.find("late"), nullptr);
    EXPECT_EQ(&table.find("late")->gameObject(), &late);
}

TEST_F(VornBehaviorTest, VornObjectAccessorsCacheAndNeverAdd) {
    auto& vo = root->addComponent<VornObject>();
    // A failed lookup must not be remembered, or the component added two lines later would stay
    // invisible.
    EXPECT_EQ(vo.animator<Part>(), nullptr);
    EXPECT_EQ(root->getComponent<Part>(), nullptr);
    auto& first = root->addComponent<Part>();
    EXPECT_EQ(vo.animator<Part>(), &first);
    // A destroyed component is looked up again.
    world.destroy(first);
    world.tick();
    EXPECT_EQ(vo.animator<Part>(), nullptr);
    auto& second = root->addComponent<Part>();
    EXPECT_EQ(vo.animator<Part>(), &second);
}

TEST_F(VornBehaviorTest, PrintJoinsItsArguments) {
    // The name at the time of printing becomes the bold prefix, so it is set before the first
    // call.
    root->setName("Table");
    engine::LogCapture log;
    const char* none = nullptr;
    behavior->print("ROW", 5, nullptr);
    behavior->print();
    // A null character pointer and an empty optional both print as "null", and a reference prints
    // its object's name.
    behavior->print(std::string("a"), 1.5f, none, engine::Ref<engine::GameObject>(a), std::optional<int>());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
    EXPECT_EQ(lines[0].text, "<b>Table</b>: ROW, 5, null");
    EXPECT_EQ(lines[1].text, "<b>Table</b>: ");
    EXPECT_EQ(lines[2].text, "<b>Table</b>: a, 1.5, null, a, null");
}

TEST_F(VornBehaviorTest, PerformWithDelayRunsOnceAfterScaledGameTime) {
    int calls = 0;
    // Each tick now advances game time by 2/60 s, so the delay of 1 s takes about 30 ticks instead
    // of 60.
    world.time().timeScale = 2.0f;
    behavior->PerformWithDelay(1.0f, [&calls] { ++calls; });
    for (int i = 0; i < 29; ++i)
        world.tick(); // 0.97 s of game time
    EXPECT_EQ(calls, 0);
    // Tick 30 lands on the deadline itself, where rounding could go either way; after tick 31, at
    // about 1.03 s, the call must have happened.
    world.tick();
    world.tick();
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 120; ++i)
        world.tick();
    EXPECT_EQ(calls, 1);
}

TEST_F(VornBehaviorTest, PerformWithDelayDiesWithItsObject) {
    int calls = 0;
    auto& other = world.createObject("other");
    auto& owner = other.addComponent<VornBehavior>();
    owner.PerformWithDelay(0.1f, [&calls] { ++calls; });
    // Adding 10 instead of 1 would show in a failure which of the two callbacks had run.
    behavior->PerformWithDelay(0.1f, [&calls] { calls += 10; });
    // Two ways to lose a pending call: one owner is switched off, the other destroyed. 30 ticks
    // are about half a second, well past the 0.1 s delay.
    other.setActive(false);
    world.destroy(*root);
    for (int i = 0; i < 30; ++i)
        world.tick();
    // Switching the owner on again must not bring the dropped call back.
    other.setActive(true);
    for (int i = 0; i < 30; ++i)
        world.tick();
    EXPECT_EQ(calls, 0);
}

TEST_F(VornBehaviorTest, GetSize) {
    // Without a layout rectangle or a sprite: nothing.
    EXPECT_EQ(behavior->GetSize(), glm::vec3(0));

    auto& sprite = a->addComponent<engine::SpriteRenderer>();
    // The sprite lies flat: its 10 runs along X and its 20 along Z, where the scale of 3 makes it
    // 60. The quarter turn about Y then swaps the two extents.
    sprite.size = {10, 20};
    a->transform().localScale = {1, 1, 3};
    a->transform().setEulerAngles({0, 90, 0});
    const glm::vec3 bounds = VornBehavior::GetSize(*a);
    // Width 10 along X turned to Z, length 60 (scaled) along Z turned to X.
    EXPECT_NEAR(bounds.x, 60.0f, 1e-3f);
    EXPECT_NEAR(bounds.y, 0.0f, 1e-3f);
    EXPECT_NEAR(bounds.z, 10.0f, 1e-3f);
    EXPECT_EQ(VornBehavior::GetSize(a->transform()), bounds);

    // A layout rectangle wins over a sprite.
    engine::ensureRect(*a).setSizeDelta({300, 40});
    // The rectangle's size is returned as it is: neither the z scale of 3 nor the rotation changes
    // it, and the depth is 0.
    EXPECT_EQ(VornBehavior::GetSize(*a), glm::vec3(300, 40, 0));
    EXPECT_EQ(behavior->size(), glm::vec3(0));
}

} // namespace
