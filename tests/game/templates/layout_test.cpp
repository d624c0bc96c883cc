// The saved layout: its JSON, the default layout, the loader's handling of damaged records, ids and
// station rows, and the upgrade levels of placed stations.
#include "floor_fixture.hpp"

#include "game/core/data_manager.hpp"
#include "game/factory/layout_save.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace floor_test {
namespace {

using BT = BeltHandler;

// The adjacent literals join into one line without spaces, because the tests compare it byte for
// byte. Positions and yaws are stored times 10000, so -350000.0 is x -35 and 1800000 is 180
// degrees. The entries run parallel: index 1 is the only building of id 1, at z 25 with yaw 0, and
// so each of the two rotation platform arrays holds one value. No entry has z 450000, which leaves
// a gap in the column at z 45.
const char* const kDefaultText =
    R"({"buildingID":[0,1,0,0,0,0,0,0,0,0,0,0],"UID":[4,5,7,8,9,10,11,12,13,14,15,16],"position":[)"
    R"({"x":-350000.0,"y":0.0,"z":350000.0},{"x":-350000.0,"y":0.0,"z":250000.0},)"
    R"({"x":-350000.0,"y":0.0,"z":550000.0},{"x":-350000.0,"y":0.0,"z":650000.0},)"
    R"({"x":-350000.0,"y":0.0,"z":750000.0},{"x":-350000.0,"y":0.0,"z":850000.0},)"
    R"({"x":-350000.0,"y":0.0,"z":950000.0},{"x":-350000.0,"y":0.0,"z":1050000.0},)"
    R"({"x":-350000.0,"y":0.0,"z":1150000.0},{"x":-350000.0,"y":0.0,"z":1250000.0},)"
    R"({"x":-350000.0,"y":0.0,"z":1350000.0},{"x":-350000.0,"y":0.0,"z":1450000.0}],)"
    R"("rotation":[1800000,0,1800000,1800000,1800000,1800000,1800000,1800000,1800000,1800000,1800000,1800000],)"
    R"("inputRotationPlatform":[1],"outputRotationPlatform":[0],"input1TCross":[],"input2TCross":[],)"
    R"("outputTCross":[]})";

// One saved building, in world units and degrees.
struct Saved {
    // Written to buildingID unchanged, so a test can also pass a number that is no known kind,
    // such as 99.
    int kind;
    int uid;
    // The height is not part of the record here; layoutText writes y as 0.
    float x, z;
    // Whole degrees only. A test that needs a fraction of a degree has to change the rotation
    // array of the finished record.
    int yaw = 0;
};

// Builds the record through SaveGameStruct and its own ToJson, so the four arrays per building
// have equal length and the text has the form the game writes. The junction arrays are taken as
// they are and not matched against the kinds, which lets a test pass too few, too many or
// impossible indices.
std::string layoutText(const std::vector<Saved>& buildings, std::vector<int> platformIn = {},
                       std::vector<int> platformOut = {}, std::vector<int> t1 = {}, std::vector<int> t2 = {},
                       std::vector<int> tOut = {}) {
    SaveGameStruct s;
    for (const Saved& b : buildings) {
        s.buildingID.push_back(b.kind);
        s.UID.push_back(b.uid);
        // The factor is a double, so halves survive: x -35.5 becomes -355000.0.
        s.position.push_back({b.x * 10000.0, 0.0, b.z * 10000.0});
        s.rotation.push_back(b.yaw * 10000);
    }
    // Platform indices pair up by order among the platforms, T-cross indices by order among the
    // T-crosses, not by position in buildingID.
    s.inputRotationPlatform = std::move(platformIn);
    s.outputRotationPlatform = std::move(platformOut);
    s.input1TCross = std::move(t1);
    s.input2TCross = std::move(t2);
    s.outputTCross = std::move(tOut);
    return s.ToJson();
}

// A floor of open tiles x -35..15, z 25..145 (the default layout's column and five more), with the
// player state of a fresh factory; the floor controller starts on a stored layout text.
class LayoutTest : public FloorFixture {
protected:
    // The two FactoryManager values are static and outlive a world, so they are reset before the
    // floor starts. The loops then lay 6 columns of 13 tiles, 78 in all, 10 units apart. Tests
    // with a table of cases call TearDown and SetUp themselves to get a new floor for each case.
    void SetUp() override {
        FloorFixture::SetUp();
        FactoryManager::isGameStarted = false;
        FactoryManager::maxID = 0;
        startFloor();
        for (int x = -35; x <= 15; x += 10)
            for (int z = 25; z <= 145; z += 10)
                place("Floor Tile", {static_cast<float>(x), 0, static_cast<float>(z)});
    }
    // Resets the statics again after the world is gone, so that a following test of another
    // fixture does not begin with a started game or a raised id counter.
    void TearDown() override {
        FloorFixture::TearDown();
        FactoryManager::isGameStarted = false;
        FactoryManager::maxID = 0;
    }

    DataManager& metrics() { return *G::O->Metrics; }
    // A variable without text reads as an empty string, so a test can't tell the two apart through
    // this.
    std::string stored() { return metrics().GetVariable("factory_save_data").text.value_or(""); }

    // Stores text as this factory's layout and starts a floor controller on it (its first frame
    // loads, the next runs the junction searches).
    FactoryManager& startOn(const std::string& text) {
        // With this flag at 0 the controller would treat the start as a first run and write the
        // default layout in place of the text under test.
        metrics().SetVariable("not_first_run", 1);
        metrics().SetVariable("factory_save_data", text);
        floorController();
        world->tick();
        world->tick();
        return *fm;
    }

    // The saved buildings standing on the floor, by position.
    std::map<std::pair<int, int>, BeltHandler*> standing() {
        // Keyed by rounded x and z. Two buildings at the same rounded position would share one
        // entry, so the size counts occupied positions. Looking up an absent position with the
        // index operator inserts a null pointer, which is why the tests check the size first.
        std::map<std::pair<int, int>, BeltHandler*> out;
        // Takes the same buildings a save writes: ghosts, entrances, exits and the sub-modules of
        // stations are left out.
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
            if (b->isPlaced && !b->isEntrance && !b->isExit && !BT::IsSubmodule(b->beltType)) {
                glm::vec3 p = b->transform().position();
                // Rounds instead of cutting off, since a float position a hair off its tile, such
                // as -34.9999, would otherwise get the key -34.
                out[{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))}] = b;
            }
        return out;
    }

    // The text of the file the loader kept the stored layout in, as it logged it; none when it
    // kept none. The file lies in the player's data folder and is named for the factory.
    std::optional<std::string> keptCopy(const engine::LogCapture& log) {
        // Everything after this phrase up to the end of the log line is taken as the path, so the
        // loader's message has to end with the file name. Only the first such line is read.
        const std::string mark = "is kept as it was in ";
        for (const auto& line : log.lines())
            if (auto at = line.text.find(mark); at != std::string::npos) {
                const std::filesystem::path file = line.text.substr(at + mark.size());
                EXPECT_EQ(file.parent_path(), dir);
                // Searching backwards from position 0 can match only at the very start, so this
                // checks the prefix and leaves the rest of the name open.
                EXPECT_EQ(file.filename().string().rfind("damaged-layout-factory0-", 0), 0u) << file;
                // Opened as binary so that no line ending is translated and the caller can compare
                // the bytes with the text it stored.
                std::ifstream in(file, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        return std::nullopt;
    }

    // The tiles lie 10 units apart, so a radius of 1 matches one tile at most. Returns null when
    // there is no tile at that point.
    CellSnapper* tileAt(float x, float z) {
        for (CellSnapper* c : world->findObjectsOfType<CellSnapper>())
            if (glm::distance(c->transform().position(), glm::vec3(x, 0, z)) < 1.0f) return c;
        return nullptr;
    }
};

// ---------------------------------------------------------------- the record

TEST(LayoutRecord, TheDefaultLayoutIsTheStoredTextOfANewFactory) {
    // Pins the exact text, including the order of the keys and the ".0" of whole numbers. A change
    // here changes what new factories store.
    EXPECT_EQ(SaveGameStruct::DefaultLayout().ToJson(), kDefaultText);
    // A record without buildings still writes all nine arrays, each of them empty.
    EXPECT_EQ(SaveGameStruct{}.ToJson(), R"({"buildingID":[],"UID":[],"position":[],"rotation":[],)"
                                         R"("inputRotationPlatform":[],"outputRotationPlatform":[],)"
                                         R"("input1TCross":[],"input2TCross":[],"outputTCross":[]})");
    // Reading and writing again must give the same bytes, so no value may be lost or reformatted
    // on the way.
    SaveGameStruct back;
    auto read = SaveGameStruct::FromJson(kDefaultText, back);
    EXPECT_TRUE(read.readable);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(back.ToJson(), kDefaultText);
}

TEST(LayoutRecord, ScaledValuesRoundHalvesToEven) {
    // The halves tell rounding to even from rounding away from zero: 2.5 gives 2 and not 3, while
    // 3.5 gives 4 either way. The last row scales to 899999.4 and gives 899999, so a yaw just
    // below 90 degrees is not lifted to 900000.
    const struct {
        double value;
        int scale;
        long long expected;
    } cases[] = {{2.5, 1, 2},
                 {3.5, 1, 4},
                 {-2.5, 1, -2},
                 {0.5, 1, 0},
                 {2.4999, 1, 2},
                 {-35.0, 10000, -350000},
                 {89.99994, 10000, 899999}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleForSave(c.value, c.scale), c.expected) << c.value;
}

// A text is unreadable only when no JSON object can be made of it. With any smaller damage it
// stays readable, reports at least one problem and yields the buildings that have a position.
TEST(LayoutRecord, DamagedTextReadsWhatItCanAndSaysWhatWasWrong) {
    const std::string defaultText = kDefaultText;
    // The buildings column shows what limits the count: two ids with one position give 1, while a
    // missing UID array or an unreadable number still leaves the building in the record. The
    // cut-off text ends inside the key "outputRotationPlatform", behind the four arrays that
    // describe buildings, so all 12 are read.
    const struct {
        const char* name;
        std::string text;
        bool readable;
        std::size_t buildings;
    } cases[] = {
        {"not JSON", "<<<>>>", false, 0},
        {"not an object", "[1,2,3]", false, 0},
        {"cut off after its arrays",
         defaultText.substr(0, defaultText.find("\"outputRotationPlatform\"") + 9), true, 12},
        {"short position",
         R"({"buildingID":[0,0],"UID":[1,2],"position":[{"x":0,"y":0,"z":0}],"rotation":[0,0]})", true, 1},
        {"no UID array", R"({"buildingID":[0],"position":[{"x":0,"y":0,"z":0}],"rotation":[0]})", true, 1},
        {"text for a number",
         R"({"buildingID":["belt"],"UID":[1],"position":[{"x":0,"y":0,"z":0}],"rotation":[0]})", true, 1},
        {"id out of range",
         R"({"buildingID":[0],"UID":[1e40],"position":[{"x":0,"y":0,"z":0}],"rotation":[0]})", true, 1},
        {"number overflow",
         R"({"buildingID":[0,0],"UID":[1,2],"position":[{"x":1e999,"y":0,"z":0},{"x":0,"y":0,"z":0}],)"
         R"("rotation":[0,0]})",
         true, 2},
        {"NaN",
         R"({"buildingID":[0,NaN],"UID":[1,2],"position":[{"x":0,"y":0,"z":0},{"x":NaN,"y":0,"z":0}],)"
         R"("rotation":[NaN,0]})",
         true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGameStruct s;
        auto read = SaveGameStruct::FromJson(c.text, s);
        EXPECT_EQ(read.readable, c.readable);
        EXPECT_FALSE(read.problems.empty());
        EXPECT_EQ(s.size(), c.buildings);
        // Code that walks the record uses one index for these arrays, so they must have equal
        // length even after damage.
        EXPECT_EQ(s.position.size(), s.size());
        EXPECT_EQ(s.rotation.size(), s.size());
    }
}

// ---------------------------------------------------------------- default layout and round trip

TEST_F(LayoutTest, TheDefaultLayoutLoadsAsItsLineAndSavesBackByteIdentical) {
    startOn(kDefaultText);
    auto on = standing();
    ASSERT_EQ(on.size(), 12u);
    // The gap in the stored column stays a gap: no building stands at z 45 and its tile is still
    // shown, which is how a free tile looks.
    EXPECT_EQ(on.count({-35, 45}), 0u);
    EXPECT_TRUE(tileAt(-35, 45)->isRendered);
    for (auto& [at, b] : on) {
        EXPECT_EQ(at.first, -35);
        EXPECT_FALSE(b->cellSnapper->isRendered) << at.second;
        if (at.second == 25) {
            EXPECT_EQ(b->beltType, BT::Rotator);
            EXPECT_EQ(b->UID, 5);
            // The single pair of the two rotation platform arrays, 1 and 0, belongs to the single
            // platform.
            EXPECT_EQ(b->inputIndex, 1);
            EXPECT_EQ(b->outputIndex, 0);
            // Fed by the belt above it, turning towards -X.
            ASSERT_FALSE(b->adjacentOutput.empty());
            // The names run against the flow here: adjacentOutput of the platform holds the belt
            // that feeds it, and adjacentInput of a belt holds the neighbour it passes items to.
            EXPECT_EQ(b->adjacentOutput[0].get(), on[std::pair(-35, 35)]);
        } else {
            EXPECT_EQ(b->beltType, BT::Simple);
            EXPECT_NEAR(b->transform().eulerAngles().y, 180.0f, 0.01f);
        }
    }
    // The line is linked down the column, z 145 to 55 and 35 (45 is the gap).
    EXPECT_EQ(on[std::pair(-35, 145)]->adjacentInput[0].get(), on[std::pair(-35, 135)]);
    EXPECT_EQ(on[std::pair(-35, 35)]->adjacentInput[0].get(), on[std::pair(-35, 25)]);
    EXPECT_TRUE(FactoryManager::isGameStarted);
    // The platform's first-frame search saved the layout: the same text again.
    EXPECT_EQ(stored(), kDefaultText);
    // A save asked for directly must write the same text as the one during the start, so repeated
    // saving does not drift.
    FactoryManager::SaveGame();
    EXPECT_EQ(stored(), kDefaultText);
}

TEST_F(LayoutTest, AFirstRunWritesTheDefaultLayoutOutsideChallengesOnly) {
    // Inside a challenge no default layout is written, yet the flag not_first_run is set all the
    // same.
    metrics().SetVariable("current_challenge", 3, true);
    floorController();
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(metrics().GetVariable("not_first_run").number, 1);
    // The first controller has to be gone before another one starts, and the tick lets its
    // destruction take effect.
    world->destroy(fm->gameObject());
    world->tick();
    metrics().SetVariable("current_challenge", 0, true);
    // The challenge start has already set the flag, so it is put back to get a second first run,
    // this time outside a challenge.
    metrics().SetVariable("not_first_run", 0);
    floorController();
    EXPECT_EQ(stored(), kDefaultText);
}

TEST_F(LayoutTest, YawsLoadInWholeDegreesAndStationsRoundTripWithTheirRowsAndTiles) {
    // A painting station on its 3 x 3 block, a welding station just under 90 degrees, a body-and-motor
    // station with its two sub-modules.
    std::string text = layoutText({{BT::WorkshopPainting, 30, -25, 105, 0},
                                   {BT::WorkshopWelding, 31, -5, 65, 0},
                                   {BT::WorkshopBodyAndMotor, 32, -15, 125, 180}});
    // The yaw of the welding station is changed in the record itself, as Saved holds whole degrees
    // only. 899999 means 89.9999 degrees; it loads as 89, the fraction being cut off, and is later
    // saved as 890000.
    SaveGameStruct s;
    SaveGameStruct::FromJson(text, s);
    s.rotation[1] = 899999;
    startOn(s.ToJson());
    auto on = standing();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_NEAR(on[std::pair(-5, 65)]->transform().eulerAngles().y, 89.0f, 0.01f);
    for (auto& [at, b] : on) {
        // No rows were added beforehand, so the load itself must have made the building row and
        // the workshop row of each station.
        EXPECT_TRUE(player->CheckBuilding(b->UID)) << b->UID;
        EXPECT_TRUE(player->CheckWorkshop(b->dictID)) << b->dictID;
        // Each anchor of a station must have found its tile, and the tiles are hidden because the
        // station covers them, not only the one under its centre.
        EXPECT_EQ(b->additionalCellSnappers.size(), b->anchorsForAdditionalCellSnappers.size());
        for (auto& t : b->additionalCellSnappers)
            EXPECT_FALSE(t->isRendered);
    }
    BeltHandler* bm = on[std::pair(-15, 125)];
    ASSERT_TRUE(bm->submodule1 && bm->submodule2);
    EXPECT_TRUE(BT::AsBelt(bm->submodule1)->isPlaced);
    EXPECT_TRUE(BT::AsBelt(bm->submodule2)->isPlaced);
    // Sub-modules are part of their station, never saved on their own; the yaw is saved as loaded.
    FactoryManager::SaveGame();
    SaveGameStruct again;
    SaveGameStruct::FromJson(stored(), again);
    EXPECT_EQ(again.buildingID,
              (std::vector<int>{BT::WorkshopPainting, BT::WorkshopWelding, BT::WorkshopBodyAndMotor}));
    EXPECT_EQ(again.UID, (std::vector<int>{30, 31, 32}));
    // The order of the saved buildings is the order of the loaded ones, so the middle value is the
    // welding station's cut yaw.
    EXPECT_EQ(again.rotation, (std::vector<int>{0, 890000, 1800000}));
    // A second start on the saved text restores the same floor and the same text.
    std::string first = stored();
    // Clears the floor but keeps the player's rows, as a later start of the game would find them.
    // The pointers in the map are dead after the tick and must not be used again.
    world->destroy(fm->gameObject());
    for (auto& [at, b] : on)
        world->destroy(b->gameObject());
    world->tick();
    // The buildings were destroyed directly and not through RemoveBuilding, so the tiles are
    // switched back on by hand for the second load to find them free.
    for (CellSnapper* c : world->findObjectsOfType<CellSnapper>())
        c->RenderOnOff(true);
    // Taken before the second load: the rows of ids 30, 31 and 32 exist already and must be
    // reused, so the number may not grow.
    int rows = static_cast<int>(player->buildingsData.size());
    startOn(first);
    FactoryManager::SaveGame();
    EXPECT_EQ(stored(), first);
    EXPECT_EQ(static_cast<int>(player->buildingsData.size()), rows);
}

// ---------------------------------------------------------------- ids

TEST_F(LayoutTest, IdsContinueAboveEverySavedIdAndEveryBuildingsRow) {
    // A row from before the load, for the same id 40 that a saved station carries.
    auto row = std::make_shared<MetricsTypes::buildings>();
    row->UID = 40;
    row->workshop_dict_id = 2;
    player->AddBuilding(row);
    engine::LogCapture log;
    // A saved id 0 comes before the larger saved ids; an existing row is adopted, not doubled.
    startOn(layoutText(
        {{BT::Simple, 0, -35, 25}, {BT::Simple, 12, -35, 35}, {BT::WorkshopWelding, 40, -35, 55}}));
    auto on = standing();
    ASSERT_EQ(on.size(), 3u);
    // The highest id among the saved ones (12 and 40) and the row (40) is 40, so the building
    // saved with id 0 gets 41. Had it been numbered as soon as it was read, it could have received
    // an id that a later entry already holds.
    EXPECT_EQ(on[std::pair(-35, 25)]->UID, 41);
    EXPECT_EQ(on[std::pair(-35, 35)]->UID, 12);
    EXPECT_EQ(on[std::pair(-35, 55)]->UID, 40);
    // This message tells that the station's row was found; a station without a row logs False
    // instead.
    EXPECT_TRUE(log.contains("checkForDouble True"));
    EXPECT_EQ(std::count_if(player->buildingsData.begin(), player->buildingsData.end(),
                            [](auto& r) { return r->UID == 40; }),
              1);
    // A newly placed station gets the next id and its rows.
    auto& press = place("WorkShops/Workshop_body_press", {-25, 0, 25});
    BeltHandler* b = press.getComponent<BeltHandler>();
    // Continues from the 41 handed out during the load, hence 42, and adds the building and
    // workshop rows for the new station.
    FactoryManager::SetMaxItemID(*b);
    EXPECT_EQ(b->UID, 42);
    EXPECT_TRUE(player->CheckBuilding(42));
    EXPECT_TRUE(player->CheckWorkshop(1));
}

TEST_F(LayoutTest, NothingIsSavedOrNumberedBeforeTheFirstLoad) {
    // No floor controller runs in this test, so isGameStarted is still false from SetUp. The
    // stored word is no layout at all, so any save would visibly replace it.
    metrics().SetVariable("factory_save_data", "kept");
    auto& belt = place("Conveyor", {-35, 0, 25});
    BeltHandler* b = belt.getComponent<BeltHandler>();
    // Reaches the saving code by way of a belt that settles on its tile, the two calls after it
    // reach it directly. Without the check, an empty or half-loaded floor could overwrite the
    // player's layout.
    b->CheckPositionAndActivateBeltPublic();
    FactoryManager::SaveGame();
    FactoryManager::SetMaxItemID(*b);
    EXPECT_EQ(stored(), "kept");
    EXPECT_EQ(b->UID, 0);
}

TEST_F(LayoutTest, SavingSkipsFixedGhostAndDemolishedBuildings) {
    // An empty text loads as an empty floor but still counts as a load, which is needed because
    // nothing is saved before one.
    startOn("");
    auto& entrance = place("Entrance 1", {-35, 0, 155}, 180);
    (void)entrance;
    auto& exit = place("Exit", {-45, 0, 25}, 270);
    (void)exit;
    BeltHandler& kept = build("Conveyor", {-35, 0, 145}, 180);
    // Set by hand to make this belt recognisable as the only entry of the saved record.
    kept.UID = 3;
    place("Conveyor", {-35, 0, 135}, 180); // a ghost: never placed
    BeltHandler& gone = build("Conveyor", {-35, 0, 125}, 180);
    // There is no tick between this and the save, so the save itself has to leave out a building
    // that is already marked for destruction.
    world->destroy(gone.gameObject());
    FactoryManager::SaveGame();
    SaveGameStruct s;
    SaveGameStruct::FromJson(stored(), s);
    EXPECT_EQ(s.UID, (std::vector<int>{3}));
}

// ---------------------------------------------------------------- junction indices

TEST_F(LayoutTest, TCrossTriplesPairInBuildingOrderEvenPastAnEmptyOne) {
    engine::LogCapture log;
    // The three arrays are read by the running number of the T-cross: the first one gets -1, -1,
    // -1 and the second gets 0, 1, 2. The belt between them uses up no entry.
    startOn(layoutText({{BT::TCross, 1, -15, 25}, {BT::Simple, 2, -15, 35}, {BT::TCross, 3, -5, 65}}, {}, {},
                       {-1, 0}, {-1, 1}, {-1, 2}));
    auto on = standing();
    ASSERT_EQ(on.size(), 3u);
    BeltHandler* second = on[std::pair(-5, 65)];
    EXPECT_EQ(second->inputIndex, 0);
    EXPECT_EQ(second->inputIndex2, 1);
    EXPECT_EQ(second->outputIndex, 2);
    ASSERT_EQ(second->input.size(), 2u);
    EXPECT_EQ(second->input[0].get(), second->RotatorTypePoints[0].get());
    EXPECT_TRUE(log.contains("tCrossIndex: 1"));
    // A triple of -1 means nothing was chosen, so this junction has no inputs, but it still
    // counts; skipping it would hand its triple to the next T-cross.
    EXPECT_EQ(on[std::pair(-15, 25)]->input.size(), 0u);
}

// ---------------------------------------------------------------- damaged layouts

TEST_F(LayoutTest, DamagedLayoutsLoadWithoutACrashAndLoseOnlyTheBrokenBuilding) {
    const std::string two = layoutText({{BT::Simple, 1, -35, 145, 180}, {BT::Simple, 2, -35, 135, 180}});
    // The default layout with one of its values replaced.
    auto defaultWith = [](const std::string& from, const std::string& to) {
        std::string text = kDefaultText;
        // Replaces the first match only. The searched part must occur in the default text, since
        // replace throws when given the position of a failed find.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string defaultText = kDefaultText;
    // Each row gives the number of buildings left standing, a part of the expected log message and
    // whether the original text is put aside. A null message means that none is checked, not that
    // the log is empty. Bad junction indices, repeated ids and missing rows are mended without a
    // copy, and a lone sub-module is dropped without one. In "two on one tile" the second belt at
    // (-35.5, 145.5) falls on the tile of the first, so 1 remains.
    const struct {
        const char* name;
        std::string text;
        std::size_t standing;
        const char* logged;
        bool copyKept;
    } cases[] = {
        {"bad JSON", "{\"buildingID\":[0,0],\"UID\":[1,", 0, "the saved layout is damaged", true},
        {"-1 platform indices",
         layoutText({{BT::Simple, 1, -35, 35, 180}, {BT::Rotator, 2, -35, 25}}, {-1}, {-1}), 2, nullptr,
         false},
        {"platform index out of range",
         layoutText({{BT::Simple, 1, -35, 35, 180}, {BT::Rotator, 2, -35, 25}}, {7}, {0}), 2, "finds its own",
         false},
        {"T-cross indices out of range", layoutText({{BT::TCross, 1, -35, 25}}, {}, {}, {0}, {9}, {-3}), 1,
         "finds its own", false},
        {"unknown kind", layoutText({{99, 1, -35, 145}, {BT::Simple, 2, -35, 135}}), 2,
         "unknown kind 99: loaded as a turn platform", true},
        {"lone sub-module",
         layoutText({{BT::WorkshopDashboardPillar, 1, -35, 145}, {BT::Simple, 2, -35, 135}}), 1,
         "lone sub-module of kind 24", false},
        {"duplicate ids", layoutText({{BT::Simple, 7, -35, 145}, {BT::Simple, 7, -35, 135}}), 2,
         "the repeated id 7", false},
        {"two on one tile", layoutText({{BT::Simple, 1, -35, 145}, {BT::Simple, 2, -35.5f, 145.5f}}), 1,
         "already taken by building 0", true},
        {"off every tile", layoutText({{BT::Simple, 1, 500, 500}, {BT::Simple, 2, -35, 135}}), 1,
         "on no tile", true},
        {"cut off after its arrays",
         defaultText.substr(0, defaultText.find("\"outputRotationPlatform\"") + 9), 12, "the text is cut off",
         true},
        {"NaN in a position",
         defaultWith("\"x\":-350000.0,\"y\":0.0,\"z\":550000.0", "\"x\":NaN,\"y\":0.0,\"z\":550000.0"), 11,
         "the first \"NaN\"", true},
        {"1e400 in a yaw", defaultWith("[1800000,0,1800000,", "[1800000,0,1e400,"), 11, "no readable yaw",
         true},
        {"arrays of unequal length",
         R"({"buildingID":[0,0],"UID":[1,2],"position":[{"x":-350000.0,"y":0.0,"z":1450000.0}],"rotation":[0,0]})",
         1, "unequal length", true},
        {"missing arrays", R"({"buildingID":[0]})", 0, "no \"position\"", true},
        {"unreadable yaw",
         R"({"buildingID":[0,0],"UID":[1,2],"position":[{"x":-350000.0,"y":0.0,"z":1450000.0},)"
         R"({"x":-350000.0,"y":0.0,"z":1350000.0}],"rotation":["north",0],"inputRotationPlatform":[],)"
         R"("outputRotationPlatform":[],"input1TCross":[],"input2TCross":[],"outputTCross":[]})",
         1, "no readable yaw", true},
        {"station without rows", layoutText({{BT::WorkshopScanner, 5, -35, 145}}), 1, "checkForDouble False",
         false},
        {"sound layout", two, 2, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is already set up when the test begins, so each case first takes that floor
        // down. The last one is taken down by the test framework.
        TearDown();
        SetUp();
        engine::LogCapture log;
        startOn(c.text);
        EXPECT_EQ(standing().size(), c.standing);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
        // Even a text that can't be read at all ends in a started game; otherwise the player could
        // never save again.
        EXPECT_TRUE(FactoryManager::isGameStarted);
        const std::optional<std::string> copy = keptCopy(log);
        EXPECT_EQ(copy.has_value(), c.copyKept);
        if (copy) {
            // The copy must be the stored text byte for byte, taken before any save replaces it.
            EXPECT_EQ(*copy, c.text);
        }
        // Saving still works and writes what stands.
        FactoryManager::SaveGame();
        // Whatever the damage was, the next save must give a record without problems that matches
        // the floor.
        SaveGameStruct s;
        EXPECT_TRUE(SaveGameStruct::FromJson(stored(), s).problems.empty());
        EXPECT_EQ(s.size(), c.standing);
        // A set drops repeats, so equal sizes prove the ids distinct. This is what shows that the
        // second building with id 7 was given another one.
        std::set<int> uids(s.UID.begin(), s.UID.end());
        EXPECT_EQ(uids.size(), s.UID.size());
    }
}

TEST_F(LayoutTest, AnUnknownKindLoadsAsATurnPlatformThatTakesNoPlatformsIndices) {
    // The saved platform's pair is the only one: the unknown kind before it must leave it alone.
    startOn(layoutText({{99, 1, -35, 45, 180}, {BT::Simple, 2, -35, 35, 180}, {BT::Rotator, 3, -35, 25}}, {1},
                       {0}));
    auto on = standing();
    ASSERT_EQ(on.size(), 3u);
    BeltHandler* unknown = on[std::pair(-35, 45)];
    EXPECT_EQ(unknown->beltType, BT::Rotator);
    // A dictID of 0 marks a building that is no station, so the unknown kind gets no rows.
    EXPECT_EQ(unknown->dictID, 0);
    EXPECT_EQ(unknown->UID, 1);
    EXPECT_FALSE(unknown->cellSnapper->isRendered);
    BeltHandler* saved = on[std::pair(-35, 25)];
    // If the unknown kind had used up the pair, this platform would have been left without its 1
    // and 0.
    EXPECT_EQ(saved->inputIndex, 1);
    EXPECT_EQ(saved->outputIndex, 0);
    // From now on it is saved as the turn platform it is.
    FactoryManager::SaveGame();
    SaveGameStruct s;
    ASSERT_TRUE(SaveGameStruct::FromJson(stored(), s).problems.empty());
    EXPECT_EQ(std::count(s.buildingID.begin(), s.buildingID.end(), BT::Rotator), 2);
    // Both platforms now write an entry, so on the next load the pairs again line up with the
    // platforms by order.
    EXPECT_EQ(s.inputRotationPlatform.size(), 2u);
}

TEST_F(LayoutTest, OverlappingBuildingsLeaveEachTileToOneAndConveyorsGiveWayToStations) {
    // A painting station at (-15, 85) claims x -25..-5, z 75..95; an elevator at (-35, 85) claims
    // z 65, 85 and 105.
    struct Expected {
        int x, z, kind;
    };
    // Between two stations the one listed first stays. A conveyor, an elevator or an unknown kind
    // gives way to a station wherever it stands in the list. In the first case the belts at (-25,
    // 85) and (-5, 95) lie inside the block of the painting station and go, while the one at (-35,
    // 85) is just outside and stays. In the second, the station at (-5, 95) would need (-15, 85)
    // too, which the first one holds.
    const struct {
        const char* name;
        std::string text;
        std::vector<Expected> standing;
    } cases[] = {
        {"belts under a large station, before and after it",
         layoutText({{BT::Simple, 1, -25, 85, 180},
                     {BT::WorkshopPainting, 2, -15, 85},
                     {BT::Simple, 3, -5, 95, 180},
                     {BT::Simple, 4, -35, 85, 180}}),
         {{-15, 85, BT::WorkshopPainting}, {-35, 85, BT::Simple}}},
        {"two large stations on one block",
         layoutText({{BT::WorkshopPainting, 1, -15, 85}, {BT::WorkshopPainting, 2, -5, 95}}),
         {{-15, 85, BT::WorkshopPainting}}},
        {"an elevator over a station",
         layoutText({{BT::WorkshopBodyPress, 1, -35, 65}, {BT::Elevator, 2, -35, 85}}),
         {{-35, 65, BT::WorkshopBodyPress}}},
        {"a station over an elevator",
         layoutText({{BT::Elevator, 1, -35, 85}, {BT::WorkshopBodyPress, 2, -35, 105}}),
         {{-35, 105, BT::WorkshopBodyPress}}},
        {"an unknown kind under a station",
         layoutText({{99, 1, -15, 85}, {BT::WorkshopPainting, 2, -15, 85}}),
         {{-15, 85, BT::WorkshopPainting}}},
        {"an unknown kind on a station",
         layoutText({{BT::WorkshopPainting, 1, -15, 85}, {99, 2, -25, 95}}),
         {{-15, 85, BT::WorkshopPainting}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::LogCapture log;
        startOn(c.text);
        // The maps are compared whole, so a building too many fails the case just as a missing one
        // does.
        std::map<std::pair<int, int>, int> expected, found;
        for (const Expected& e : c.standing)
            expected[{e.x, e.z}] = e.kind;
        int stations = 0;
        for (auto& [at, b] : standing()) {
            found[at] = b->beltType;
            stations += b->dictID != 0 ? 1 : 0;
        }
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(log.contains("dropped"));
        // The comparison also fails when no copy was kept, since an empty optional never equals a
        // string.
        EXPECT_EQ(keptCopy(log), c.text);
        // Only the stations that stand got their rows.
        EXPECT_EQ(static_cast<int>(player->buildingsData.size()), stations);
        // Each tile is taken by one building at most, and the free ones are exactly the rest.
        auto claimedTiles = [&] {
            // A multiset keeps repeats, so a tile claimed by two buildings counts 2 and shows up
            // below; a plain set would hide it.
            std::multiset<CellSnapper*> claimed;
            for (auto& [at, b] : standing()) {
                claimed.insert(b->cellSnapper.get());
                for (auto& t : b->additionalCellSnappers)
                    claimed.insert(t.get());
            }
            return claimed;
        };
        const auto claimed = claimedTiles();
        for (CellSnapper* t : world->findObjectsOfType<CellSnapper>()) {
            EXPECT_LE(claimed.count(t), 1u);
            // Checks both directions: a claimed tile must be hidden and an unclaimed one shown, so
            // a dropped building may not leave its tile blocked.
            EXPECT_EQ(t->isRendered, claimed.count(t) == 0);
        }
        // Demolishing a station frees no tile another building stands on.
        for (auto& [at, b] : standing()) {
            if (b->dictID == 0) continue;
            // RemoveBuilding works on the selected object and takes no argument.
            fm->selectedObject = b;
            fm->RemoveBuilding();
        }
        world->tick();
        // The lambda searches the floor again, so these are the tiles of the buildings left after
        // the demolition.
        for (CellSnapper* t : claimedTiles())
            EXPECT_FALSE(t->isRendered);
    }
}

// ---------------------------------------------------------------- levels

TEST_F(LayoutTest, UpgradeLevelsReachEveryStationOfTheKindAndTheProductItsStation) {
    for (int level = 1; level <= 5; ++level) {
        auto r = std::make_shared<DictTypes::Workshop_painting>();
        r->id = level;
        // Each level has its own value, so a result tells which row was read: 1000 is level 1 and
        // 5000 would be level 5.
        r->slot1_value = 1000 * level;
        r->slot2_value = level == 3 ? 0 : 100 * level; // 0: the field stays
        dict().AddRowData(r);
    }
    auto colour = std::make_shared<DictTypes::Car_colors>();
    colour->color_name = "Red";
    dict().AddRowData(colour);
    auto w = std::make_shared<MetricsTypes::workshops>();
    w->workshop_dict_id = 4;
    // The levels differ per slot on purpose: 0 lies below the first row, and 3 leads to the row
    // whose slot2_value is 0.
    w->slot1_level = 0;
    w->slot2_level = 3;
    w->slot3_level = 5;
    player->AddWorkshop(w);
    std::vector<std::string> painted;
    // Replaces the painting by a recorder, so the test sees which textures were asked for without
    // needing any.
    BeltItem::applyTexture = [&](engine::GameObject&, const std::string& t) { painted.push_back(t); };
    startOn(layoutText({{BT::WorkshopPainting, 8, -35, 105}, {BT::WorkshopPainting, 9, -5, 105}}));
    auto on = standing();
    ASSERT_EQ(on.size(), 2u);
    for (auto& [at, b] : on) {
        // Marker values set after the load, which may have filled the fields itself. They show
        // afterwards whether the update wrote to them.
        b->durability = 77;
        b->productPrefab.clear();
    }
    painted.clear();
    // The first number picks the kind and reaches both stations; the second is the id of the one
    // station whose product changes, here the one at x -5.
    FactoryManager::UpdateWorkshopLevel(4, 9);
    for (auto& [at, b] : on) {
        EXPECT_EQ(b->productionDelay, 1000) << b->UID; // level 0 reads as 1
        EXPECT_EQ(b->durability, 77) << b->UID;        // row 3 holds 0
    }
    EXPECT_EQ(on[std::pair(-5, 105)]->productPrefab, "Red");
    EXPECT_EQ(on[std::pair(-35, 105)]->productPrefab, "");
    // A texture is asked for only when the station's model has that child, so both outcomes are
    // accepted according to the model.
    EXPECT_EQ(painted.size(), on[std::pair(-5, 105)]->gameObject().findChild("Workshop/paint") ? 1u : 0u);
    // A kind without a level table, and a missing row, change nothing and throw nothing.
    FactoryManager::UpdateWorkshopLevel(99, 9);
    // The table ends at level 5, so there is no row for 9 and the delay keeps its 1000.
    w->slot1_level = 9;
    metrics().UpdateRowData(w);
    player->UpdateWorkshopsData();
    FactoryManager::UpdateWorkshopLevel(4, 0);
    EXPECT_EQ(on[std::pair(-5, 105)]->productionDelay, 1000);
}

} // namespace
} // namespace floor_test
