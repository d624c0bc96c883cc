// The game's pictures as the renderer sees them: every SVG under data/sprites decodes at the 64 px the
// windows draw icons at, UI pictures are solid and have contrast, and the paths the windows ask for
// literally exist.
#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Side of both the offscreen surface and the drawn sprite, so a picture has 64 * 64 = 4096 pixels
// to fill.
constexpr int kIcon = 64;
// A clear colour no picture uses, so every pixel that differs from it was drawn.
constexpr engine::Rgba kKey{1, 254, 1, 255};

// The root comes from a compile-time definition, so the tests find the sprites whatever the
// working directory is.
fs::path dataRoot() {
    return fs::path(CF_SOURCE_DIR) / "data";
}

// "WorkShops/Upgrade/Seat" for <root>/sprites/WorkShops/Upgrade/Seat.svg.
std::string picturePath(const fs::path& file) {
    // With no argument, replace_extension strips the suffix. The generic form uses forward slashes
    // on every platform, which the prefix tests in isUiPicture depend on.
    fs::path rel = fs::relative(file, dataRoot() / "sprites");
    rel.replace_extension();
    return rel.generic_string();
}

std::vector<std::string> allPictures() {
    std::vector<std::string> out;
    // The iterator throws if the folder does not exist, which fails the calling test instead of
    // giving an empty list.
    for (const auto& e : fs::recursive_directory_iterator(dataRoot() / "sprites"))
        if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(picturePath(e.path()));
    // Directory order is unspecified; sorting keeps the failure lists in the same order from run
    // to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Pictures shown as icons in windows (cards, sliders, alerts, menus), not floor parts composed on items.
bool isUiPicture(const std::string& p) {
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    for (const char* folder : {"WorkShops/Upgrade/", "WorkShops/Damage/", "WorkShops/Construction/",
                               "Car_Body/", "Trademarks/", "Newspaper/", "Quests/", "Ui/Icons/"})
        if (p.rfind(folder, 0) == 0) return true;
    // "WorkShops/" is 10 characters long, so a slash found from index 10 on means a deeper folder.
    // WorkShops/QtyIcon is accepted, while WorkShops/Floor/QtyIcon and WorkShops/Qty are not. The
    // size check keeps the unsigned subtraction from wrapping.
    return p.rfind("WorkShops/", 0) == 0 && p.find('/', 10) == std::string::npos && p.size() > 4 &&
           p.compare(p.size() - 4, 4, "Icon") == 0;
}

// The brightness limits start inverted so that the first drawn pixel sets both. If nothing is
// drawn the spread stays at 0 - 255 = -255, which falls below any positive minimum.
struct Drawn {
    bool placeholder = false;
    int covered = 0; // pixels that differ from the clear colour
    int lumaMin = 255;
    int lumaMax = 0;
};

class PictureContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own renderer. A fatal failure here makes the framework skip the test
        // body, so draw never sees a null pointer.
        renderer_ = engine::Renderer::createOffscreen(kIcon, kIcon);
        ASSERT_TRUE(renderer_);
        renderer_->setDataRoot(dataRoot());
    }

    Drawn draw(const std::string& path) {
        Drawn d;
        // The failure count runs on across draws within a test, so it is compared before and after
        // this frame to tie a failure to this picture.
        const std::size_t failuresBefore = renderer_->sprites().stats().failures;
        renderer_->beginFrame(kKey);
        renderer_->drawSprite(path, {kIcon / 2.0f, kIcon / 2.0f}, {float(kIcon), float(kIcon)});
        renderer_->endFrame();
        d.placeholder = renderer_->sprites().stats().failures != failuresBefore;
        const engine::Image img = renderer_->readPixels();
        for (const engine::Rgba& px : img.pixels) {
            const int dr = std::abs(int(px.r) - kKey.r), dg = std::abs(int(px.g) - kKey.g),
                      db = std::abs(int(px.b) - kKey.b);
            // A pixel counts as drawn when its largest channel difference from the clear colour
            // exceeds 24. For example, (20, 240, 10) differs by 19, 14 and 9 and is taken as
            // background, while (30, 254, 1) differs by 29 in red and is counted.
            if (std::max({dr, dg, db}) <= 24) continue;
            ++d.covered;
            // The weights add up to 1000, so the result stays within 0 to 255: white gives 255 and
            // pure red gives 299 * 255 / 1000 = 76.
            const int luma = (299 * px.r + 587 * px.g + 114 * px.b) / 1000;
            d.lumaMin = std::min(d.lumaMin, luma);
            d.lumaMax = std::max(d.lumaMax, luma);
        }
        return d;
    }

    std::unique_ptr<engine::Renderer> renderer_;
};

// Each item starts with a line break, so the list reads as one entry per line beneath the
// assertion message.
std::string joined(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items)
        s += "\n  " + i;
    return s;
}

TEST_F(PictureContentTest, EverySpriteDecodesAndDrawsAt64Px) {
    const auto pictures = allPictures();
    // Without a minimum, a nearly empty sprite folder would let the loop below pass having checked
    // almost nothing.
    ASSERT_GT(pictures.size(), 100u);
    std::vector<std::string> bad;
    for (const auto& p : pictures) {
        const Drawn d = draw(p);
        // Decoding is judged before coverage, so a failed picture is reported as such whatever
        // pixels ended up on the surface.
        if (d.placeholder)
            bad.push_back(p + ": does not decode");
        else if (d.covered == 0)
            bad.push_back(p + ": draws nothing");
    }
    EXPECT_TRUE(bad.empty()) << joined(bad);
}

// An icon that fills little of its box, or is one flat colour, cannot be told apart at 64 px.
TEST_F(PictureContentTest, UiPicturesAreSolidWithContrast) {
    // Integer division gives 4096 / 5 = 819: a picture with 819 drawn pixels passes and one with
    // 818 fails.
    constexpr int kMinCover = kIcon * kIcon / 5;
    // The difference between the brightest and darkest drawn pixel. A flat colour has spread 0 and
    // fails; exactly 80 passes.
    constexpr int kMinLumaSpread = 80;
    std::vector<std::string> bad;
    int checked = 0;
    for (const auto& p : allPictures()) {
        if (!isUiPicture(p)) continue;
        ++checked;
        const Drawn d = draw(p);
        // The measurements below would not describe the picture itself after a failed decode, so
        // they are skipped.
        if (d.placeholder) {
            bad.push_back(p + ": does not decode");
            continue;
        }
        if (d.covered < kMinCover)
            bad.push_back(p + ": covers " + std::to_string(d.covered) + " of " +
                          std::to_string(kIcon * kIcon) + " pixels");
        // Independent of the coverage check, so one picture can be listed for both reasons.
        if (d.lumaMax - d.lumaMin < kMinLumaSpread)
            bad.push_back(p + ": brightness spread " + std::to_string(d.lumaMax - d.lumaMin));
    }
    // Guards the filter: if folders were renamed and isUiPicture stopped matching, the loop would
    // otherwise pass with few pictures checked.
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(bad.empty()) << joined(bad);
}

// Paths the windows build from fixed names (quest cards, build menu, encyclopedia), not from design rows.
TEST_F(PictureContentTest, FixedPicturePathsOfTheWindowsExist) {
    std::vector<std::string> wanted = {"WorkShops/Upgrade/MetalBrick",
                                       "WorkShops/Upgrade/Stage_1",
                                       "WorkShops/Upgrade/Stage_6",
                                       "WorkShops/Upgrade/ChassisWheelsMotor1",
                                       "WorkShops/Upgrade/Seat",
                                       "WorkShops/Upgrade/Dashboard",
                                       "WorkShops/Upgrade/Workshop_dashboard",
                                       "WorkShops/Upgrade/Workshop_body_press",
                                       "WorkShops/Upgrade/Coins",
                                       "WorkShops/Upgrade/Budka",
                                       "WorkShops/Upgrade/Scrap",
                                       "WorkShops/Upgrade/ShopExpand",
                                       "WorkShops/Upgrade/ChallengeIconForQuest",
                                       "WorkShops/Upgrade/WrongEnginePos",
                                       "WorkShops/UpgradeIcon",
                                       "WorkShops/QtyIcon",
                                       "WorkShops/TimeIcon",
                                       "WorkShops/YearIcon",
                                       "WorkShops/FixIcon",
                                       "WorkShops/Construction/Conveyor",
                                       "WorkShops/Construction/Cross",
                                       "WorkShops/Construction/Elevator",
                                       "WorkShops/Construction/CrossX3",
                                       "WorkShops/Construction/ElevatorX2",
                                       "WorkShops/Construction/Lock",
                                       "WorkShops/Construction/Hand",
                                       "Car_Body/sedan",
                                       "Ui/Tutorial/ArrowDown",
                                       "Ui/Tutorial/ArrowRight",
                                       "Ui/Rate/Star",
                                       "Ui/Rate/StarEmpty",
                                       "Ui/Encyclopedia/ProductionLine"};
    // The tutorial's page pictures.
    for (int page : {1, 2, 3, 4, 5, 6, 12, 13})
        wanted.push_back("Ui/Tutorial/Page" + std::to_string(page));
    for (const char* e : {"Header", "OverviewPanel", "ProductionGrid", "WorkshopRow", "RecipeIllustration",
                          "RecipeInput", "RecipeOutput", "RecipeArrow", "Panel", "Button", "Chevron"})
        wanted.push_back(std::string("Ui/Encyclopedia/") + e);
    // Defaults of the quest cards when no part row matches, per body, suspension and engine number.
    for (int n = 1; n <= 4; ++n)
        for (const char* stage :
             {"Stage_2_car_", "Stage_3_car_", "Stage_4_car_", "Stage_9_car_", "Stage_10_car_"})
            wanted.push_back("WorkShops/Upgrade/" + std::string(stage) + std::to_string(n));
    // Three numbers with two pictures each add six paths, from Chassis_1 and Engine1 up to
    // Chassis_3 and Engine3.
    for (int n = 1; n <= 3; ++n) {
        wanted.push_back("WorkShops/Upgrade/Chassis_" + std::to_string(n));
        wanted.push_back("WorkShops/Upgrade/Engine" + std::to_string(n));
    }
    // Missing paths are gathered first so that one run names them all. Nothing is drawn here: a
    // path passes when it resolves to a regular file, and decoding is left to the test that walks
    // the folder.
    std::vector<std::string> missing;
    for (const auto& p : wanted)
        if (!fs::is_regular_file(renderer_->sprites().resolve(p))) missing.push_back(p);
    EXPECT_TRUE(missing.empty()) << joined(missing);
}

} // namespace
