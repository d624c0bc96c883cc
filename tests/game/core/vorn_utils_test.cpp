/*
 * Tests a collection of static helpers: number and time formatting, range checks, colours, random
 * picks, screen and image scaling, scene changes, Unix times and JSON containers. Most cases are
 * tables of inputs with the expected result beside them. Some helpers depend on process-wide state
 * such as the screen size, the clock, the time zone, the locale or the random seed. Those tests
 * set that state before the call, and the screen and time fixtures put it back afterwards so that
 * it cannot leak into other tests.
 */
#include "game/core/vorn_utils.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/system_locale.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/vorn_behavior.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using Vorn::Utils;

namespace {

TEST(VornUtilsFormat, FormatTime) {
    // Two digits are a minimum and not a limit, so 100 keeps all three. Negative input counts as
    // zero.
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "00"},  {-5, "00"}, {1, "01"},  {7, "07"},    {9, "09"},
        {10, "10"}, {12, "12"}, {59, "59"}, {100, "100"}, {123456, "123456"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Utils::FormatTime(value), text) << value;
}

TEST(VornUtilsFormat, TimeToString) {
    struct Case {
        std::int64_t seconds;
        std::array<std::string, 3> parts;
    };
    // 3725 = 1 x 3600 + 2 x 60 + 5. Hours do not wrap into days, so 86400 gives 24 and 360061
    // gives 100 hours, 1 minute and 1 second. Negative times become all zeros.
    const std::vector<Case> cases{{3725, {"01", "02", "05"}},  {59, {"00", "00", "59"}},
                                  {86400, {"24", "00", "00"}}, {0, {"00", "00", "00"}},
                                  {3600, {"01", "00", "00"}},  {360000 + 61, {"100", "01", "01"}},
                                  {-3725, {"00", "00", "00"}}};
    for (const auto& c : cases)
        EXPECT_EQ(Utils::TimeToString(c.seconds), c.parts) << c.seconds;
}

TEST(VornUtilsFormat, FormatNumber) {
    struct Case {
        std::int64_t value;
        int range;
        std::string separator;
        std::string text;
    };
    // Digits are grouped from the right, and the minus sign stays outside the groups. A range of 0
    // turns grouping off, and a negative range works like its positive counterpart, so -3 groups
    // by three. The separator may be empty or longer than one character.
    const std::vector<Case> cases{
        {1234567, 3, ",", "1,234,567"},
        {-1000, 3, " ", "-1 000"},
        {123, 0, ",", "123"},
        {999, 3, ",", "999"},
        {1000, 3, ",", "1,000"},
        {0, 3, ",", "0"},
        {-5, 3, ",", "-5"},
        {123456, 2, ".", "12.34.56"},
        {1234, -1, "|", "1|2|3|4"},
        {1234567, -3, " ", "1 234 567"},
        {1234567, 3, "", "1234567"},
        {1234567, 3, "<>", "1<>234<>567"},
        // The most negative values have no positive counterpart; they must not overflow.
        {std::numeric_limits<int>::min(), 3, ",", "-2,147,483,648"},
        {std::numeric_limits<std::int64_t>::min(), 0, "", "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::FormatNumber(c.value, c.range, c.separator), c.text) << c.value;
}

// Despite its name the helper returns a bool and limits nothing. Both ends belong to the range,
// and NaN fails because every ordered comparison with it is false.
TEST(VornUtilsRanges, ClampIsAnInclusiveRangeTest) {
    EXPECT_TRUE(Utils::Clamp(1.0f, 1.0f, 2.0f));
    EXPECT_TRUE(Utils::Clamp(2.0f, 1.0f, 2.0f));
    EXPECT_FALSE(Utils::Clamp(2.5f, 1.0f, 2.0f));
    EXPECT_FALSE(Utils::Clamp(std::nanf(""), -1e30f, 1e30f));
    EXPECT_TRUE(Utils::Clamp(5, 5, 5));
    EXPECT_FALSE(Utils::Clamp(4, 5, 6));
    EXPECT_FALSE(Utils::Clamp(7, 5, 6));
}

TEST(VornUtilsRanges, CompareVectors) {
    EXPECT_TRUE(Utils::CompareVectors({1, 2, 3}, {1, 2, 3}));
    // The tolerance grows with the values: a difference of 0.5 at one million is about 5e-7 of it
    // and passes, while 0.001 at 3 is about 3e-4 and fails. Next to an exact zero even 1e-30
    // counts as different.
    EXPECT_TRUE(Utils::CompareVectors({1000000, 0, 0}, {1000000.5f, 0, 0}));
    EXPECT_FALSE(Utils::CompareVectors({1, 2, 3}, {1, 2, 3.001f}));
    EXPECT_FALSE(Utils::CompareVectors({0, 0, 0}, {0, 1e-30f, 0}));
    EXPECT_FALSE(Utils::CompareVectors({std::nanf(""), 0, 0}, {std::nanf(""), 0, 0}));
}

TEST(VornUtilsColour, ColorHexToRGB) {
    struct Case {
        std::string text;
        glm::vec4 colour;
    };
    // Six digits give full opacity; with eight, the last pair is alpha, so 80 becomes 128 / 255.
    // Upper and lower case are both read.
    const std::vector<Case> cases{
        {"#FF0000", {1, 0, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128.0f / 255.0f}},
        {"#336699", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
    };
    for (const auto& c : cases) {
        const glm::vec4 got = Utils::ColorHexToRGB(c.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], c.colour[i]) << c.text << " component " << i;
    }
    // A missing hash, a wrong number of digits, a letter beyond F and a plus sign that a number
    // parser might accept. Each must give opaque white.
    for (std::string bad : {"", "FF0000", "#FF00", "#GG0000", "#FF0000F", "#+F0000"}) {
        // A new capture for each text, so a warning from an earlier one cannot satisfy this check.
        engine::LogCapture log;
        EXPECT_EQ(Utils::ColorHexToRGB(bad), glm::vec4(1.0f)) << bad;
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "is not a colour")) << bad;
    }
}

TEST(VornUtilsRandom, GetRandomDrawsFromTheListAndNothingForAnEmptyOne) {
    // Remembers the first number after seed 7, then seeds again. If an empty list used up a draw,
    // the next number would no longer match.
    engine::Random::seed(7);
    const int first = engine::Random::rangeInt(0, 1000);
    engine::Random::seed(7);
    EXPECT_EQ(Utils::GetRandom(std::vector<int>{}), 0);
    EXPECT_EQ(Utils::GetRandom(std::vector<std::string>{}), "");
    // No number was drawn for the empty lists.
    EXPECT_EQ(engine::Random::rangeInt(0, 1000), first);

    const std::vector<std::string> list{"a", "b", "c"};
    std::map<std::string, int> seen;
    // With the seed fixed, the 300 draws are the same on each run, so the check that every entry
    // turns up cannot fail by chance.
    for (int i = 0; i < 300; ++i)
        ++seen[Utils::GetRandom(list)];
    EXPECT_EQ(seen.size(), 3u);
}

class ScreenTest : public ::testing::Test {
protected:
    // The screen size lives in a shared instance and would otherwise carry over into later tests.
    void TearDown() override { engine::Input::reset(); }
};

TEST_F(ScreenTest, ScaleAdaptiveBands) {
    struct Case {
        float width, height;
        float scale; // < 0: left alone
    };
    // Bands go by height / width: 650 / 1000 = 0.65 and 1080 / 1920 = 0.5625. The last two cases,
    // 0.95 and about 1.78, lie above the bands.
    const std::vector<Case> cases{
        {1000, 650, 0.8f}, // 0.65 is in two bands; the later one wins
        {1920, 1080, -1},  // 0.5625 is below every band
        {1000, 570, 0.9f}, {1000, 600, 0.9f}, {1000, 730, 0.75f}, {1000, 760, 0.75f},
        {1000, 850, 0.7f}, {1000, 900, 0.7f}, {1000, 950, -1},    {1080, 1920, -1},
    };
    for (const auto& c : cases) {
        engine::World world;
        engine::Input::instance().setScreenSize(c.width, c.height);
        auto& node = world.createObject("panel").transform();
        node.localScale = glm::vec3(1, 1, 1);
        engine::LogCapture log;
        Utils::ScaleAdaptive(node);
        // The log line names the height first. The casts drop the decimals that std::to_string
        // would add to a float, giving "650 x 1000".
        const std::string line =
            std::to_string(static_cast<int>(c.height)) + " x " + std::to_string(static_cast<int>(c.width));
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, line)) << line;
        // Where a band applies, z is set to 0 along with the new x and y; otherwise the whole
        // scale, z included, stays as it was.
        if (c.scale < 0)
            EXPECT_EQ(node.localScale, glm::vec3(1, 1, 1)) << line;
        else
            EXPECT_EQ(node.localScale, glm::vec3(c.scale, c.scale, 0)) << line;
    }
}

class RectTest : public ::testing::Test {
protected:
    // An object with a layout rectangle of that size and no canvas above it.
    engine::GameObject& sized(const std::string& name, glm::vec2 size) {
        auto& o = world.createObject(name);
        engine::ensureRect(o).setSizeDelta(size);
        return o;
    }
    engine::World world;
};

TEST_F(RectTest, AdjustImageSizeKeepsTheVerticalRatio) {
    auto& image = sized("image", {100, 200});
    auto& canvas = sized("canvas", {200, 200});
    // A z that differs from 1 shows that it is left alone.
    image.transform().localScale = {1, 1, 3};

    // Width 200 / 100 = 2 and height 200 / 200 = 1, so each axis takes its own ratio.
    Utils::adjustImageSize(&image, &canvas);
    EXPECT_EQ(image.transform().localScale, glm::vec3(2, 1, 3));

    // Now the height ratio is 400 / 200 = 2 and the width ratio 100 / 100 = 1, but x follows the
    // larger height ratio, so the image is not squeezed sideways.
    canvas.getComponent<engine::RectTransform>()->setSizeDelta({100, 400});
    Utils::adjustImageSize(&image, &canvas);
    EXPECT_EQ(image.transform().localScale, glm::vec3(2, 2, 3));

    // Back to 1, so that a change made by either of the null calls would show.
    image.transform().localScale = {1, 1, 1};
    Utils::adjustImageSize(nullptr, &canvas);
    Utils::adjustImageSize(&image, nullptr);
    EXPECT_EQ(image.transform().localScale, glm::vec3(1, 1, 1));
}

TEST_F(RectTest, AdjustImageSizeWithoutLayoutRectanglesChangesNothing) {
    auto& image = world.createObject("image");
    auto& canvas = world.createObject("canvas");
    engine::LogCapture log;
    Utils::adjustImageSize(&image, &canvas);
    EXPECT_EQ(image.transform().localScale, glm::vec3(1, 1, 1));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no layout rectangle"));
}

// The lookup is case-sensitive, and an empty name matches nothing instead of everything.
TEST(VornUtilsTypes, GetTypesInNamespaceMatchesExactly) {
    EXPECT_FALSE(Utils::GetTypesInNamespace("MetricsTypes").empty());
    EXPECT_FALSE(Utils::GetTypesInNamespace("DictTypes").empty());
    EXPECT_TRUE(Utils::GetTypesInNamespace("metricstypes").empty());
    EXPECT_TRUE(Utils::GetTypesInNamespace("").empty());
}

TEST(VornUtilsScenes, GoToSceneMakesTheNewSceneActiveAndUnloadsTheOldOne) {
    engine::World world;
    // Each scene creates one object named after it, so finding that object tells whether the
    // scene's content is still there. The name is captured by copy because the builder runs after
    // the loop variable is gone.
    for (std::string name : {"A", "B", "Globals"})
        world.scenes().registerScene(name,
                                     [&world, name](engine::Scene&) { world.createObject("in" + name); });
    world.scenes().loadScene("A");
    Utils::GoToScene("B");
    // The checks on the old scene and its object come after a tick, which gives the unloading time
    // to finish.
    world.tick();
    EXPECT_EQ(world.scenes().activeScene()->name(), "B");
    EXPECT_EQ(world.scenes().getScene("A"), nullptr);
    EXPECT_EQ(world.find("inA"), nullptr);

    // "Globals" is never loaded by name, and a scene called "Globals" is never unloaded.
    Utils::GoToScene("Globals");
    EXPECT_EQ(world.scenes().getScene("Globals"), nullptr);
    // Loaded directly, since GoToScene refuses this name. The move to A then has to make A active
    // while Globals stays loaded beside it.
    world.scenes().loadScene("Globals");
    Utils::GoToScene("A");
    world.tick();
    EXPECT_EQ(world.scenes().activeScene()->name(), "A");
    EXPECT_NE(world.scenes().getScene("Globals"), nullptr);

    // The one-time handler is gone: a later additive load changes nothing.
    world.scenes().loadScene("B", engine::LoadMode::Additive);
    EXPECT_EQ(world.scenes().activeScene()->name(), "A");
}

class UnixTimeTest : public ::testing::Test {
protected:
    // Clock, time zone and locale overrides are global; they are undone even when a test fails
    // half-way.
    void TearDown() override {
        engine::Clock::useSystem();
        engine::Clock::useSystemTimeZone();
        engine::setSystemLocaleOverride(std::nullopt);
    }
};

TEST_F(UnixTimeTest, PartsAreLocalAndAddDaysMovesOnlyTheSeconds) {
    // Three hours ahead of UTC. It is set before the time is constructed, and the object also
    // reports the offset itself, 180 minutes.
    engine::Clock::setFixedUtcOffsetMinutes(180);
    // 2024-01-02 00:04:05 UTC is 03:04:05 at UTC+3.
    const std::int64_t t = 1704153845;
    Utils::UNIXTime time(t);
    EXPECT_EQ(time.year(), 2024);
    EXPECT_EQ(time.month(), 1);
    EXPECT_EQ(time.day(), 2);
    EXPECT_EQ(time.hour(), 3);
    EXPECT_EQ(time.minute(), 4);
    EXPECT_EQ(time.second(), 5);
    EXPECT_EQ(time.dateTimeOffset.offsetMinutes, 180);
    // Returns the new total and stores it for ToInt, but the calendar parts keep the moment of
    // construction, so day() is still 2 afterwards.
    EXPECT_EQ(time.AddDays(1), t + 86400);
    EXPECT_EQ(time.ToInt(), t + 86400);
    EXPECT_EQ(time.day(), 2);
    EXPECT_EQ(Utils::UNIXTime::DaysToSeconds(2), 172800);
    EXPECT_EQ(Utils::UNIXTime::HoursToSeconds(3), 10800);
    EXPECT_EQ(Utils::UNIXTime::MinutesToSeconds(4), 240);
}

TEST_F(UnixTimeTest, TimesAfter2038StayRight) {
    engine::Clock::setFixedUtcOffsetMinutes(0);
    // Beyond 2147483647, the largest signed 32-bit value, so the seconds must stay 64 bits wide
    // throughout.
    Utils::UNIXTime time(4102444800); // 2100-01-01 00:00 UTC
    EXPECT_EQ(time.year(), 2100);
    EXPECT_EQ(time.ToInt(), 4102444800);
}

TEST_F(UnixTimeTest, NowAndTodayFollowTheClock) {
    engine::Clock::setFixedUtc(1704153845);
    EXPECT_EQ(Utils::UNIXTime::Now(), 1704153845);
    EXPECT_EQ(Utils::UNIXTime::CurrentUnixTimeSeconds(), 1704153845);
    // Today keeps the time of day: it equals the full current second and is not cut back to
    // midnight.
    EXPECT_EQ(Utils::UNIXTime::Today().ToInt(), 1704153845);
}

TEST_F(UnixTimeTest, ToStringFollowsTheDeviceCulture) {
    engine::Clock::setFixedUtcOffsetMinutes(180);
    const Utils::UNIXTime time(1704153845);
    // The locale is read at each call, so the same constant object gives both texts. Only parts of
    // the text are searched for, which leaves the separator and any day-half marker open.
    engine::setSystemLocaleOverride(engine::parseLocale("en_US.UTF-8"));
    const std::string english = time.ToString();
    EXPECT_NE(english.find("1/2/24"), std::string::npos) << english;
    EXPECT_NE(english.find("3:04:05"), std::string::npos) << english;
    engine::setSystemLocaleOverride(engine::parseLocale("ru_RU.UTF-8"));
    const std::string russian = time.ToString();
    EXPECT_NE(russian.find("02.01.2024"), std::string::npos) << russian;
    EXPECT_NE(russian.find("03:04:05"), std::string::npos) << russian;
}

TEST(VornUtilsJson, DictionariesReadAndWriteObjects) {
    Utils::JSONDict::String text(std::string(R"({"a":"x","b":5,"c":[1,2]})"));
    ASSERT_EQ(text.size(), 3u);
    // Each value is kept as its JSON source text, so a string keeps its quotes. ToJSON then writes
    // these texts as strings and escapes the quotes, so the output differs from the original
    // input.
    EXPECT_EQ(text.at("a"), "\"x\"");
    EXPECT_EQ(text.at("b"), "5");
    EXPECT_EQ(text.at("c"), "[1,2]");
    EXPECT_EQ(text.ToJSON(), R"({"a":"\"x\"","b":"5","c":"[1,2]"})");

    Utils::JSONDict::Int ints(std::string(R"({"a":1,"b":-2})"));
    EXPECT_EQ(ints.at("a"), 1);
    EXPECT_EQ(ints.at("b"), -2);
    EXPECT_EQ(ints.ToJSON(), R"({"a":1,"b":-2})");

    Utils::JSONDict::Float floats(std::string(R"({"x":1.5})"));
    EXPECT_FLOAT_EQ(floats.at("x"), 1.5f);
    EXPECT_EQ(floats.ToJSON(), R"({"x":1.5})");

    EXPECT_EQ(Utils::JSONDict::String().ToJSON(), "{}");
}

TEST(VornUtilsJson, MissingOrUnreadableTextGivesEmptyContainers) {
    // Absent text, empty text, broken JSON and valid JSON of the wrong kind, an array where an
    // object is expected. None of them may throw.
    for (std::optional<std::string> bad :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("{not json"), std::optional<std::string>("[1]")}) {
        EXPECT_TRUE(Utils::JSONDict::String(bad).empty());
        EXPECT_TRUE(Utils::JSONDict::Int(bad).empty());
        EXPECT_TRUE(Utils::JSONDict::Float(bad).empty());
    }
    EXPECT_TRUE(Utils::JSONList::Int(std::optional<std::string>("{}")).empty());
    EXPECT_TRUE(Utils::JSONList::Vector(std::optional<std::string>("garbage")).empty());
}

TEST(VornUtilsJson, Lists) {
    Utils::JSONList::Int ints(std::string("[3, 1, 2]"));
    // The cast compares the plain vector that the list type derives from.
    EXPECT_EQ(static_cast<const std::vector<int>&>(ints), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(ints.ToJSON(), "[3,1,2]");

    // Missing components become 0, so two numbers give z = 0 and an empty entry gives the zero
    // vector. Numbers written as strings are accepted, which matters because ToJSON writes them
    // that way.
    Utils::JSONList::Vector vectors(std::string(R"([[1, 2], [3, 4.5, 5], [], ["6", "7.25", "8"]])"));
    ASSERT_EQ(vectors.size(), 4u);
    EXPECT_EQ(vectors[0], glm::vec3(1, 2, 0));
    EXPECT_EQ(vectors[1], glm::vec3(3, 4.5f, 5));
    EXPECT_EQ(vectors[2], glm::vec3(0, 0, 0));
    EXPECT_EQ(vectors[3], glm::vec3(6, 7.25f, 8));
    EXPECT_EQ(vectors.ToJSON(), R"([["1","2","0"],["3","4.5","5"],["0","0","0"],["6","7.25","8"]])");
    // What it writes, it reads back.
    EXPECT_EQ(static_cast<const std::vector<glm::vec3>&>(Utils::JSONList::Vector(vectors.ToJSON())),
              static_cast<const std::vector<glm::vec3>&>(vectors));

    // Four components are an error and not cut to three. This throws, unlike unreadable text,
    // which yields an empty list.
    EXPECT_THROW(Utils::JSONList::Vector(std::string("[[1, 2, 3, 4]]")), std::invalid_argument);
    EXPECT_TRUE(Utils::JSONList::String().empty());
}

} // namespace
