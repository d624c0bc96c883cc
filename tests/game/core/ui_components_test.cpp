/*
 * Checks small UI components by placing them on objects under the fixture's root, letting the
 * world run and reading transforms, references or log lines afterwards. Time passes only through
 * ticks, so the timed cases bracket a deadline with one check before it and one after. The sprite
 * lookup at the end needs no UI and uses a bare world of its own.
 */
#include "game/core/ui_components.hpp"

#include "game/core/sprites_collection.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace ui = engine::ui;

using UiComponentsTest = UiFixture;

// Adds up fixed steps until they reach the given time, so a time between two steps is rounded up
// to a whole tick. Zero or less runs no tick.
void runFor(engine::World& world, float seconds) {
    for (float t = 0; t < seconds; t += engine::Time::kFixedStep)
        world.tick();
}

TEST_F(UiComponentsTest, ImageScalerCoversTheGuiLayerElseTheFirstCanvas) {
    // The canvas is 1440 x 2560 units on the fixture's screen.
    auto makeImage = [&] {
        // Against the 1440 x 2560 canvas the ratios are 1440 / 720 = 2 and 2560 / 2560 = 1. The
        // odd z of 4 shows that only x and y are rewritten.
        ui::El image = ui::image(*root, "Background", "").size(720, 2560);
        image.object().transform().localScale.z = 4;
        image.object().addComponent<ImageScaler>();
        return &image.object();
    };
    engine::GameObject* image = makeImage();
    tick();
    EXPECT_EQ(image->transform().localScale, glm::vec3(2, 1, 4));

    // An active "GUI Layer" wins over the canvas.
    ui::panel(*root, "GUI Layer").size(720, 5120);
    // A fresh image starts again from its own scale. The height ratio is 5120 / 2560 = 2. The
    // width ratio is only 720 / 720 = 1, yet x becomes 2 as well, so x does not drop below y.
    image = makeImage();
    tick();
    EXPECT_EQ(image->transform().localScale, glm::vec3(2, 2, 4));
}

TEST_F(UiComponentsTest, DestroyMeEndsItsObjectAfterItsTime) {
    world.registerTemplate("Spark",
                           [](engine::GameObject& o) { o.addComponent<DestroyMe>().timeToLive = 2; });
    // The reference turns false once its object is gone, so it can be tested after the deadline
    // where a plain pointer could not.
    engine::Ref<engine::GameObject> spark = &world.instantiate("Spark");
    // 1.9 s falls short of the 2 s lifetime; the next 0.2 s carries the total to about 2.1 s.
    runFor(world, 1.9f);
    EXPECT_TRUE(spark);
    runFor(world, 0.2f);
    EXPECT_FALSE(spark);
}

TEST_F(UiComponentsTest, SliderFixerPutsItsObjectBackNowAndHalfASecondAfterEachEnabling) {
    auto& slider = ui::panel(*root, "Slider").anchor({0.2f, 0.7f}).size(300, 40).object();
    slider.addComponent<SliderFixer>();
    auto* rect = slider.getComponent<engine::RectTransform>();
    auto displace = [&] {
        rect->setAnchoredPosition({30, 40});
        slider.transform().localPosition = {5, 5, 0};
    };
    auto atOrigin = [&] {
        return rect->pivotInParent() == glm::vec2(0) && slider.transform().localPosition == glm::vec3(0);
    };

    displace();
    tick();
    EXPECT_TRUE(atOrigin());
    // The first tick has already put the object back, so only the delayed second correction can
    // undo this displacement.
    displace();
    runFor(world, 0.55f);
    EXPECT_TRUE(atOrigin());

    // Enabling again starts a new half second: after 0.4 s the displacement still stands, and
    // after 0.55 s in total it is gone.
    slider.setActive(false);
    slider.setActive(true);
    displace();
    runFor(world, 0.4f);
    EXPECT_FALSE(atOrigin());
    runFor(world, 0.15f);
    EXPECT_TRUE(atOrigin());
}

TEST_F(UiComponentsTest, TestStateLogsItsSwitching) {
    auto& o = world.createObject("Probe");
    // Capture has to begin before the component is added, because adding it to an active object
    // already logs the first "ENABLED".
    engine::LogCapture log;
    o.addComponent<TestState>();
    o.setActive(false);
    o.setActive(true);
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"ENABLED", "DISABLED", "ENABLED"}));
}

TEST(SpritesCollectionTest, FindsSpritesByTheLastPartOfTheirPathOrByPosition) {
    engine::World world;
    auto& sprites = world.createObject("Icons").addComponent<SpritesCollection>();
    sprites.sprites = {"WorkShops/Upgrade/MetalBrick", "Car_Body/Sedan", "Other/MetalBrick"};
    // Two paths end in this name, and the earlier entry wins.
    EXPECT_EQ(sprites.GetSprite("MetalBrick"), "WorkShops/Upgrade/MetalBrick");
    EXPECT_EQ(sprites.GetSprite("Sedan"), "Car_Body/Sedan");
    EXPECT_EQ(sprites.GetSprite("Car_Body/Sedan"), "");
    EXPECT_EQ(sprites.GetSprite(1), "Car_Body/Sedan");
    // The list has three entries, so 3 is just past the end and gives an empty result, while a
    // negative index throws.
    EXPECT_EQ(sprites.GetSprite(3), "");
    EXPECT_THROW(sprites.GetSprite(-1), std::out_of_range);
}

} // namespace
