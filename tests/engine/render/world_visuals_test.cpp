/*
 * Draws worlds of plain coloured sprites into a 64 x 64 offscreen frame and reads single pixels to
 * learn which object ended up where. The fixture writes its SVG pictures into a temporary data
 * root, sprite() adds an object that shows one of them, and frame() draws the world as it stands
 * at that moment. The camera looks at the world origin with +X to the right and +Z up the screen,
 * so world (x, z) lands on pixel (32 + x, 32 - z).
 */
#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/world_visuals.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Compares each colour channel on its own and ignores alpha; the wide default leaves room for
// blending at scaled edges.
bool near(Rgba a, Rgba b, int tolerance = 40) {
    auto d = [](int x, int y) { return std::abs(x - y); };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

class WorldDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::createOffscreen(64, 64);
        ASSERT_NE(renderer, nullptr);
        // Picture names are resolved below this root: W/Red is sprites/W/Red.svg.
        renderer->setDataRoot(dir.path());
        dir.write("sprites/W/Red.svg", svgRect("#ff0000"));
        dir.write("sprites/W/Green.svg", svgRect("#00ff00"));
        dir.write("sprites/W/Blue.svg", svgRect("#0000ff"));
        // Red on top and blue below, so a turn of the picture shows in the pixels.
        dir.write(
            "sprites/W/Split.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
            R"(<rect width="10" height="5" fill="#ff0000"/><rect y="5" width="10" height="5" fill="#0000ff"/></svg>)");
        camera = TopDownCamera{{0, 0}, 64, {64, 64}}; // one unit per pixel
    }

    // The object is named after its picture, which lets a test find it again with world.find. The
    // returned component belongs to the object, so the reference must not be used once the object
    // is destroyed.
    SpriteRenderer& sprite(const std::string& picture, glm::vec3 at = {0, 0, 0}, int order = 0,
                           GameObject* parent = nullptr) {
        GameObject& o = world.createObject(picture, parent);
        o.transform().setPosition(at);
        auto& s = o.addComponent<SpriteRenderer>();
        s.sprite = picture;
        s.size = {20, 20};
        s.sortingOrder = order;
        return s;
    }

    Image frame() {
        renderer->beginFrame(colors::kBlack);
        drawWorld(*renderer, camera, world);
        renderer->endFrame();
        return renderer->readPixels();
    }

    TempDir dir;
    World world;
    std::unique_ptr<Renderer> renderer;
    TopDownCamera camera;
};

} // namespace

TEST_F(WorldDrawTest, OrderIsSortingOrderThenHeightThenCreation) {
    struct Placed {
        const char* picture;
        float y;
        int order;
    };
    struct Case {
        const char* name;
        std::vector<Placed> placed; // in creation order
        Rgba top;
    };
    // Each case sets the rules against each other. In "height beats creation" the heights are 3, 1
    // and 2: blue wins by height, while creation order alone would put red on top.
    const std::vector<Case> cases = {
        {"sorting order beats creation", {{"W/Red", 0, 2}, {"W/Green", 0, 1}}, kRed},
        {"sorting order beats height", {{"W/Red", 0, 1}, {"W/Green", 9, 0}}, kRed},
        {"height beats creation", {{"W/Blue", 3, 0}, {"W/Green", 1, 0}, {"W/Red", 2, 0}}, kBlue},
        {"later created on top", {{"W/Red", 0, 0}, {"W/Green", 0, 0}, {"W/Blue", 0, 0}}, kBlue},
        {"negative orders first", {{"W/Green", 0, 0}, {"W/Red", 0, -1}}, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> made;
        for (const auto& s : c.placed)
            made.push_back(&sprite(s.picture, {0, s.y, 0}, s.order).gameObject());
        // All sprites are centred on the origin and 20 units wide, so they all cover this pixel
        // and only the topmost shows.
        EXPECT_TRUE(near(frame().at(32, 32), c.top));
        for (GameObject* o : made)
            world.destroy(*o);
        // Completes the destruction, so the next case starts without the old sprites.
        world.tick();
    }
}

TEST_F(WorldDrawTest, PositionYawAndOffsetPlaceThePicture) {
    // Object at world (+16, 0, +16): right of and above the screen centre.
    sprite("W/Red", {16, 0, 16}).size = {8, 8};
    Image img = frame();
    EXPECT_TRUE(near(img.at(48, 16), kRed));
    EXPECT_TRUE(near(img.at(32, 32), colors::kBlack));
    world.destroy(*world.find("W/Red"));
    world.tick();

    // Yaw 90 turns forward (+Z, the picture's top) to +X: the red half ends up right of centre.
    auto& split = sprite("W/Split");
    split.transform().setRotation(yawRotation(90));
    img = frame();
    // The 20 unit picture covers x 22 to 42: after the turn red lies right of 32 and blue left of
    // it.
    EXPECT_TRUE(near(img.at(38, 32), kRed));
    EXPECT_TRUE(near(img.at(26, 32), kBlue));

    // The offset is local: 12 units forward on a yawed object is 12 units along +X.
    split.size = {4, 4};
    split.offset = {0, 12};
    img = frame();
    // The picture is 4 pixels wide here and its colour border runs through this pixel, so either
    // colour will do, with more tolerance.
    EXPECT_TRUE(near(img.at(44, 32), kRed, 80) || near(img.at(44, 32), kBlue, 80));
    EXPECT_TRUE(near(img.at(32, 32), colors::kBlack));
    // An offset taken along the world axes would have landed here, at 32 - 12.
    EXPECT_TRUE(near(img.at(32, 20), colors::kBlack));
}

TEST_F(WorldDrawTest, HiddenInactiveDisabledAndDestroyedAreNotDrawn) {
    auto& body = sprite("W/Red");
    GameObject& car = body.gameObject();
    auto& part = sprite("W/Green", {0, 1, 0}, 0, &car); // a part: child object, drawn above the body
    EXPECT_TRUE(near(frame().at(32, 32), kGreen));

    // Each switch is turned back on before the next is tried, so every result has a single cause.
    // Red means that the body below is still drawn.
    part.gameObject().setActive(false);
    EXPECT_TRUE(near(frame().at(32, 32), kRed));
    part.gameObject().setActive(true);
    part.visible = false;
    EXPECT_TRUE(near(frame().at(32, 32), kRed));
    part.visible = true;
    part.setEnabled(false);
    EXPECT_TRUE(near(frame().at(32, 32), kRed));
    part.setEnabled(true);

    car.setActive(false); // takes its parts with it
    EXPECT_TRUE(near(frame().at(32, 32), colors::kBlack));
    car.setActive(true);
    world.destroy(car);
    EXPECT_TRUE(near(frame().at(32, 32), colors::kBlack)); // pending destruction is skipped at once
}

TEST_F(WorldDrawTest, ObjectsOfEveryLoadedSceneAreDrawn) {
    // sprite() names no scene, so its objects have to join the scene being loaded; otherwise
    // unloading Overlay below would leave the blue one behind.
    world.scenes().registerScene("Floor", [this](Scene&) { sprite("W/Red", {-16, 0, 0}).size = {8, 8}; });
    world.scenes().registerScene("Overlay", [this](Scene&) { sprite("W/Blue", {16, 0, 0}).size = {8, 8}; });
    world.scenes().loadScene("Floor");
    // Additive keeps Floor loaded next to Overlay.
    world.scenes().loadScene("Overlay", LoadMode::Additive);
    Image img = frame();
    EXPECT_TRUE(near(img.at(16, 32), kRed));
    EXPECT_TRUE(near(img.at(48, 32), kBlue));
    world.scenes().unloadScene("Overlay");
    world.tick();
    img = frame();
    EXPECT_TRUE(near(img.at(16, 32), kRed));
    EXPECT_TRUE(near(img.at(48, 32), colors::kBlack));
}

TEST_F(WorldDrawTest, WorldTextDrawsAtTheObject) {
    if (layoutText("8", TextStyle{}, {}).missingGlyphs) GTEST_SKIP() << "no Latin font installed";
    GameObject& o = world.createObject("label");
    o.transform().setPosition({-16, 0, 16}); // upper-left quarter
    auto& label = o.addComponent<WorldText>();
    label.text = "88";
    label.size = 12;
    const Image img = frame();
    int upperLeft = 0;
    int elsewhere = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba p = img.at(x, y);
            // Skips the black background and the dim edges of the glyphs.
            if (p.r + p.g + p.b < 200) continue;
            (x < 32 && y < 32 ? upperLeft : elsewhere)++;
        }
    EXPECT_GT(upperLeft, 10);
    // The label is centred near pixel (16, 16), so light in another quarter would mean a wrong
    // place or scale.
    EXPECT_EQ(elsewhere, 0);
}
