// The texts and pictures of a quest card, against a localization whose templates show which
// placeholder got what, and against the shipped data in both languages.
#include "../core/db_test_support.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/quest_card.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Reward = QuestCardText::Reward;

// A Generic row per key: templates read "<key>:@@1|@@2|@@3|@@4" so that a test sees which
// placeholders were filled; words read "<key>".
const char* const kTemplates[] = {
    "quest_sell_number",
    "quest_produce_number",
    "quest_assemble_number8_new",
    "quest_assemble_number10",
    "make_carseats",
    "produce_dashboards",
    "quest_earn_money",
    "quest_assemble_number91_3",
    "quest_type3",
    "quest_type4",
    "quest_type5",
    "quest_type6",
    "quest_type7",
    "quest_type8",
    "quest_type9",
    "quest_type10",
    "quest_type11",
    "quest_type12",
    "quest_type13",
};
// Each word's text is its own key, so an expected description names the key that filled a
// placeholder. Close pairs such as any_suspension and any_suspension2 stay distinguishable: stage
// 8 uses the second, stages 9 and 10 the first.
const char* const kWords[] = {
    "quest",           "steel",      "any_chassis",    "any_auto",     "any_suspension",
    "any_suspension2", "any_engine", "scanner_tested", "set_carseats", "quest10_suspension2",
    "quest10_engine3"};

// Gives each test two small databases in a temporary folder: one with texts, owned by the
// localization manager, and one with design rows, owned by the fixture. The tests pass both to
// questCardText and compare the result with literal strings, so the row numbers and texts set up
// here are part of the expectations.
class QuestCardTest : public TempFolderTest {
protected:
    // The base class runs first because both database paths are built from its dir.
    void SetUp() override {
        TempFolderTest::SetUp();
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
        DataManagerSettings texts;
        texts.dataTypesNamespace = "L10nTypes";
        texts.filePath = dir / "l10n.bytes";
        auto l10nDb = std::make_unique<DataManager>(texts);
        // One counter runs through both loops below, so the 19 templates and 11 words share the
        // Generic table with ids 1 to 30 and no clash.
        int id = 1;
        const auto generic = [&](const std::string& key, const std::string& english) {
            auto row = std::make_shared<L10nTypes::Generic>();
            row->id = id++;
            row->key = key;
            row->English = english;
            l10nDb->AddRowData(row);
        };
        // A placeholder that is not filled stays in the text. A quest for 30 pieces of raw steel
        // gives "quest_sell_number:30|steel|@@3|@@4", which shows that only the first two were
        // replaced.
        for (const char* key : kTemplates)
            generic(key, std::string(key) + ":@@1|@@2|@@3|@@4");
        for (const char* key : kWords)
            generic(key, key);
        // These tables hold more rows than the design database: bodies 1 to 4 and colours 1 to 6
        // have texts, while the design has only body 2 and colour 3. The error test relies on that
        // difference.
        named<L10nTypes::Car_Parts>(*l10nDb, "part", 40);
        named<L10nTypes::Workshops>(*l10nDb, "workshop", 15);
        named<L10nTypes::Car_colors>(*l10nDb, "colour", 6);
        named<L10nTypes::car_body>(*l10nDb, "body", 4);
        named<L10nTypes::Car_Motor>(*l10nDb, "motor", 3);
        named<L10nTypes::Car_suspension>(*l10nDb, "suspension", 3);
        l10nDb->commitTick();
        world = std::make_unique<engine::World>();
        // The world owns the component; this pointer is only valid until the world is reset.
        l10n = &world->createObject("L10n").addComponent<LocalizationManager>();
        l10n->supportedLanguages = {Language::English};
        l10n->useDefaultLanguage = true;
        // Ownership moves to the manager here and l10nDb is empty afterwards, so every text row
        // has to be added before this line.
        l10n->useDatabase(std::move(l10nDb));
        l10n->pickLanguage();

        DataManagerSettings s;
        s.dataTypesNamespace = "DictTypes";
        s.filePath = dir / "design.bytes";
        design = std::make_unique<DataManager>(s);
        // No id is set on these rows, yet the tests expect workshop 4 to have Pic_workshop_4. The
        // ids therefore have to follow the order of insertion, starting at 1.
        for (int w = 1; w <= 15; ++w) {
            auto row = std::make_shared<DictTypes::Workshops>();
            row->pic = "Pic_workshop_" + std::to_string(w);
            design->AddRowData(row);
        }
        // The name ends up in a picture path: a quest for colour 3 shows ColorBlue, while its text
        // "colour 3" comes from the localization.
        auto colour = std::make_shared<DictTypes::Car_colors>();
        colour->id = 3;
        colour->color_name = "Blue";
        design->AddRowData(colour);
        part(4, 2, "Press_2");
        part(4, 2, "Press_2_later"); // the later row wins
        // Car does not hold a car number at every stage. At stage 5 it is matched with the quest's
        // suspension and at stage 7 with its motor, so suspension 3 finds Frame_3 and motor 2
        // finds Turbo. The order of the part calls matters too: this is the third row, and the
        // expected text for it is "part 3".
        part(5, 3, "Frame_3");
        part(7, 2, "Turbo");
        part(10, 2, "Sedan");
        part(90, 3, "SeatedSuv");
        // This row and the motor and suspension rows below supply the reward pictures. Each table
        // has one row, so any other id counts as missing.
        auto body = std::make_shared<DictTypes::car_body>();
        body->id = 2;
        body->pic = "Sedan";
        design->AddRowData(body);
        auto motor = std::make_shared<DictTypes::Car_Motor>();
        motor->id = 3;
        motor->pic = "Engine3";
        design->AddRowData(motor);
        auto spring = std::make_shared<DictTypes::Car_suspension>();
        spring->id = 2;
        spring->pic = "Suspension_2";
        design->AddRowData(spring);
    }
    // The world goes first and takes the localization manager and its database along; the design
    // database follows. Both are released before the base class tears down the folder their paths
    // point into.
    void TearDown() override {
        world.reset();
        design.reset();
        TempFolderTest::TearDown();
    }

    // Fills a text table with ids from 1 up to rows, each text ending in its own id. A result such
    // as "part 18" thus tells which row was read. T needs an id and an English field.
    template <class T> static void named(DataManager& db, const std::string& word, int rows) {
        for (int i = 1; i <= rows; ++i) {
            auto row = std::make_shared<T>();
            row->id = i;
            row->English = word + " " + std::to_string(i);
            db.AddRowData(row);
        }
    }
    // Leaves the id unset, like the workshop rows. Two calls with the same stage and car are
    // allowed and add two rows.
    void part(int stage, int car, const std::string& pic) {
        auto row = std::make_shared<DictTypes::Car_Parts>();
        row->Stage = stage;
        row->Car = car;
        row->Pic = pic;
        design->AddRowData(row);
    }
    // Uses the overload that takes plain fields and the quest line; the line defaults to New, so
    // tests of old quests must pass Legacy.
    QuestCardText text(const QuestFields& q, QuestLine line = QuestLine::New) {
        return questCardText(q, line, *l10n, *design);
    }

    std::unique_ptr<engine::World> world;
    LocalizationManager* l10n = nullptr;
    std::unique_ptr<DataManager> design;
};

// Type 2 makes the New line choose text and picture by stage. A car, suspension or motor of 0
// means that the quest names none, which gives the "any" words or a default. The sort_id of 7 is
// the number expected in the title.
QuestFields stageQuest(int stage, int target, int car = 0, int suspention = 0, int motor = 0) {
    QuestFields q;
    q.type = 2;
    q.stage = stage;
    q.car = car;
    q.suspention = suspention;
    q.motor = motor;
    q.target_number = target;
    q.sort_id = 7;
    return q;
}

constexpr const char* kUp = "WorkShops/Upgrade/";

TEST_F(QuestCardTest, EveryStageFillsItsTemplateAndPicksItsPicture) {
    struct Case {
        const char* name;
        QuestFields quest;
        std::string description;
        std::optional<std::string> picture; // none: the window keeps its picture
    };
    const std::string up = kUp;
    // Text and picture can come from different places. At stages 4, 5 and 7 a matching Car_Parts
    // row gives both: Press_2_later is the second row, hence "part 2", and with no match the text
    // falls back to "part 1". From stage 8 on the text number is worked out from the quest:
    // suspension 2 gives part 18 at stage 8, car 2 gives part 30 at stage 9 and part 34 at stage
    // 10. The picture of stage 10, car 2 still comes from its row, Sedan.
    const Case cases[] = {
        {"raw steel", stageQuest(0, 30), "quest_sell_number:30|steel|@@3|@@4", up + "MetalBrick"},
        {"panels", stageQuest(1, 5, 3), "quest_produce_number:5|part 1|@@3|@@4", up + "Stage_1"},
        {"stage 4 without a row: default of N = 1 and part text 1", stageQuest(4, 3),
         "quest_produce_number:3|part 1|@@3|@@4", up + "Stage_4_car_1"},
        {"stage 4 with two rows: the later wins", stageQuest(4, 3, 2),
         "quest_produce_number:3|part 2|@@3|@@4", up + "Press_2_later"},
        {"stage 3, car 1 counts as 1", stageQuest(3, 3, 1), "quest_produce_number:3|part 1|@@3|@@4",
         up + "Stage_3_car_1"},
        {"chassis frame by suspension", stageQuest(5, 4, 0, 3), "quest_produce_number:4|part 3|@@3|@@4",
         up + "Frame_3"},
        {"chassis frame default", stageQuest(5, 4, 0, 2), "quest_produce_number:4|part 1|@@3|@@4",
         up + "Chassis_2"},
        {"wheels default", stageQuest(6, 4, 0, 2), "quest_produce_number:4|part 1|@@3|@@4", up + "Stage_6"},
        {"engine by motor", stageQuest(7, 9, 0, 0, 2), "quest_produce_number:9|part 4|@@3|@@4", up + "Turbo"},
        {"engine default", stageQuest(7, 9, 0, 0, 3), "quest_produce_number:9|part 1|@@3|@@4",
         up + "Engine3"},
        {"rolling chassis, any", stageQuest(8, 2),
         "quest_assemble_number8_new:2|any_suspension2|any_engine|@@4", up + "ChassisWheelsMotor1"},
        {"rolling chassis, kinds", stageQuest(8, 2, 0, 2, 3),
         "quest_assemble_number8_new:2|part 18|quest10_engine3|@@4", up + "ChassisWheelsMotor1"},
        {"body on chassis, any", stageQuest(9, 6),
         "quest_assemble_number10:6|any_chassis|any_suspension|any_engine", up + "Stage_9_car_1"},
        {"body on chassis, car 2", stageQuest(9, 6, 2, 2),
         "quest_assemble_number10:6|part 30|quest10_suspension2|any_engine", up + "Stage_9_car_2"},
        {"car 2, motor 3", stageQuest(10, 8, 2, 0, 3),
         "quest_assemble_number10:8|part 34|any_suspension|quest10_engine3", up + "Sedan"},
        {"tested car: stage 10's default", stageQuest(11, 8, 4),
         "quest_assemble_number10:8|part 36|any_suspension|any_engine scanner_tested", up + "Stage_10_car_4"},
        {"tested, any car", stageQuest(11, 8),
         "quest_assemble_number10:8|any_auto|any_suspension|any_engine scanner_tested",
         up + "Stage_10_car_1"},
        {"with seats", stageQuest(90, 5, 3),
         "quest_assemble_number10:5|part 31|any_suspension|any_engine, set_carseats", up + "SeatedSuv"},
        {"with seats, default", stageQuest(90, 5, 2),
         "quest_assemble_number10:5|part 30|any_suspension|any_engine, set_carseats", up + "Stage_9_car_2"},
        {"with a dashboard", stageQuest(91, 5, 3), "quest_assemble_number91_3:5|@@2|@@3|@@4",
         up + "stage91-car_3"},
        {"seats", stageQuest(102, 10), "make_carseats:10|@@2|@@3|@@4", up + "Seat"},
        {"dashboards", stageQuest(104, 10), "produce_dashboards:10|@@2|@@3|@@4", up + "Dashboard"},
        {"dashboards 202", stageQuest(202, 10), "produce_dashboards:10|@@2|@@3|@@4", up + "Dashboard"},
        {"unknown stage", stageQuest(55, 10), "quest_produce_number:10|@@2|@@3|@@4", std::nullopt},
    };
    // One loop serves all stages; the trace adds the case's name to a failure, since the line
    // number would be the same for each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuestCardText t = text(c.quest);
        EXPECT_EQ(t.title, "quest 7");
        EXPECT_EQ(t.description, c.description);
        EXPECT_EQ(t.picture, c.picture);
        // Two empty optionals are compared here, so even an empty icon path would fail.
        EXPECT_EQ(t.extraIcon, std::nullopt) << "stage quests have no extra icon";
    }
}

TEST_F(QuestCardTest, EveryTypeOfTheNewLineHasItsTextPictureAndIcon) {
    struct Case {
        int type;
        int stage;
        std::string description;
        std::optional<std::string> picture;
        std::optional<std::string> icon;
    };
    const std::string up = kUp;
    // Here stage is not a production stage: types 3 and 4 read it as a workshop and type 9 as a
    // colour. Types 3 and 4 also swap the order, so with a target of 500 one reads "workshop
    // 4|500" and the other "500|workshop 9". Type 11 fills nothing although a target is set, and
    // the unknown type 14 falls back to the produce text without a picture.
    const Case cases[] = {
        {1, 0, "quest_earn_money:500|steel|@@3|@@4", up + "Coins", std::nullopt},
        {3, 4, "quest_type3:workshop 4|500|@@3|@@4", up + "Pic_workshop_4", "WorkShops/UpgradeIcon"},
        {4, 9, "quest_type4:500|workshop 9|@@3|@@4", up + "Pic_workshop_9", "WorkShops/QtyIcon"},
        {5, 0, "quest_type5:500|@@2|@@3|@@4", up + "Budka", "WorkShops/UpgradeIcon"},
        {6, 0, "quest_type6:500|@@2|@@3|@@4", up + "Coins", "WorkShops/TimeIcon"},
        {7, 0, "quest_type7:500|@@2|@@3|@@4", up + "Coins", "WorkShops/YearIcon"},
        {8, 0, "quest_type8:500|@@2|@@3|@@4", up + "Workshop_body_press", "WorkShops/FixIcon"},
        {9, 3, "quest_type9:500|colour 3|@@3|@@4", up + "ColorBlue", std::nullopt},
        {10, 0, "quest_type10:500|@@2|@@3|@@4", up + "Scrap", std::nullopt},
        {11, 0, "quest_type11:@@1|@@2|@@3|@@4", up + "ShopExpand", std::nullopt},
        {12, 0, "quest_type12:500|@@2|@@3|@@4", up + "Budka", "WorkShops/QtyIcon"},
        {13, 0, "quest_type13:500|@@2|@@3|@@4", up + "ChallengeIconForQuest", "WorkShops/UpgradeIcon"},
        {14, 0, "quest_produce_number:500|@@2|@@3|@@4", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QuestFields q;
        q.type = c.type;
        q.stage = c.stage;
        // The same target goes to every type, and 500 is far from any stage or row number used
        // here, so it cannot be mistaken for one in a description.
        q.target_number = 500;
        q.sort_id = 12;
        const QuestCardText t = text(q);
        EXPECT_EQ(t.title, "quest 12");
        EXPECT_EQ(t.description, c.description);
        EXPECT_EQ(t.picture, c.picture);
        EXPECT_EQ(t.extraIcon, c.icon);
    }
    // Type 2 is the stage table.
    EXPECT_EQ(text(stageQuest(1, 5)).description, "quest_produce_number:5|part 1|@@3|@@4");
}

TEST_F(QuestCardTest, LegacyQuestsDrawTypeOneAsIncomeAndTheRestByStage) {
    const std::string up = kUp;
    QuestFields income;
    income.type = 1;
    income.target_number = 1000;
    // The income quest leaves its stage at the default; for type 1 both lines give the same text.
    EXPECT_EQ(text(income, QuestLine::Legacy).description, "quest_earn_money:1000|steel|@@3|@@4");

    struct Case {
        int type;
        int stage;
        std::string description;
        std::optional<std::string> picture;
    };
    // Several stages differ from the New line. Stages 91 and 104 have no case of their own here
    // and get the fallback text without a picture, and stage 202 shows Workshop_dashboard instead
    // of Dashboard. Stage 102 is the same in both.
    const Case cases[] = {
        // A legacy repair quest (type 8) counts by its stage, not by its type.
        {8, 1, "quest_produce_number:10|part 1|@@3|@@4", up + "Stage_1"},
        {2, 91, "quest_produce_number:10|@@2|@@3|@@4", std::nullopt},
        {2, 104, "quest_produce_number:10|@@2|@@3|@@4", std::nullopt},
        {2, 202, "produce_dashboards:10|@@2|@@3|@@4", up + "Workshop_dashboard"},
        {4, 102, "make_carseats:10|@@2|@@3|@@4", up + "Seat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // Car 3 is deliberate: the text key for stage 91 with car 3 exists, so the fallback
        // expected for that stage comes from the Legacy line and not from a missing text. The type
        // set by stageQuest is then replaced by the case's own.
        QuestFields q = stageQuest(c.stage, 10, 3);
        q.type = c.type;
        const QuestCardText t = text(q, QuestLine::Legacy);
        EXPECT_EQ(t.description, c.description);
        EXPECT_EQ(t.picture, c.picture);
        EXPECT_EQ(t.extraIcon, std::nullopt);
    }
}

TEST_F(QuestCardTest, RewardsShowMoneyOrWhatTheQuestUnlocks) {
    struct Case {
        int prizeType, prizeNumber;
        Reward reward;
        std::string text, picture;
    };
    // For types 2 to 5 prizeNumber is a row id used twice: {3, 2} takes "body 2" from the
    // localization and Sedan from the design's car_body row 2. For type 1 it is the amount itself.
    // Types 0 and 6 lie outside the known range and leave both strings empty, even with a number
    // of 7.
    const Case cases[] = {
        {1, 1500, Reward::Money, "1500", ""},
        {2, 11, Reward::Workshop, "workshop 11", "WorkShops/Damage/Pic_workshop_11"},
        {3, 2, Reward::Part, "body 2", "Car_Body/Sedan"},
        {4, 3, Reward::Part, "motor 3", "Car_Body/Engine3"},
        {5, 2, Reward::Part, "suspension 2", "Car_Body/Suspension_2"},
        {0, 7, Reward::None, "", ""},
        {6, 7, Reward::None, "", ""},
    };
    // Rewards do not depend on the quest line, so each case has to give the same result in both.
    for (QuestLine line : {QuestLine::New, QuestLine::Legacy})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prizeType);
            // Stage 1 yields a valid card in both lines without a matching part row, so only the
            // prize fields vary between cases.
            QuestFields q = stageQuest(1, 5);
            q.prize_type = c.prizeType;
            q.prize_number = c.prizeNumber;
            const QuestCardText t = text(q, line);
            EXPECT_EQ(t.reward, c.reward);
            EXPECT_EQ(t.rewardText, c.text);
            EXPECT_EQ(t.rewardPicture, c.picture);
        }
}

// The exception type tells which database lacks something: a missing design row raises
// DataManagerException, a missing text key LocalizationManagerException.
TEST_F(QuestCardTest, AMissingRowOrTextIsAnErrorOfItsLayer) {
    QuestFields q = stageQuest(1, 5);
    q.prize_type = 3;
    q.prize_number = 4; // no car_body row 4
    // The text "body 4" does exist, so the lookup that fails is the one for the design row with
    // the picture.
    EXPECT_THROW(text(q), DataManagerException);
    // A fresh quest is used because q still carries the bad prize, which would throw the same
    // exception type and hide the colour check.
    QuestFields colour;
    colour.type = 9;
    colour.stage = 5; // no colour row 5
    EXPECT_THROW(text(colour), DataManagerException);
    // The car number is part of the key at stage 91: quest_assemble_number91_3 is among the
    // templates, and a key ending in 2 is not.
    EXPECT_THROW(text(stageQuest(91, 5, 2)), LocalizationManagerException) << "no key for car 2";
}

// ---------------------------------------------------------------- the shipped data

fs::path builtData() {
    // A path in the environment takes precedence over the one compiled in, so the test can run
    // against data built elsewhere.
    const char* env = std::getenv("CF_DATA_DIR");
    return env ? fs::path(env) : fs::path(CF_DATA_OUT);
}

// Every quest row of the design, in both languages: every text it needs exists, nothing is left
// unfilled and every picture it names is a file of the game.
TEST(QuestCardContent, EveryShippedQuestHasItsTextsAndPicturesInBothLanguages) {
    DataManagerSettings designSettings;
    designSettings.dataTypesNamespace = "DictTypes";
    // The test only reads the shipped data, so both databases are opened read-only.
    designSettings.isReadOnly = true;
    designSettings.filePath = builtData() / "design.bytes";
    DataManager design(designSettings);
    // Pictures are looked up in the source tree, while the databases come from the build output.
    // Card paths carry no extension, so exists adds .svg.
    const fs::path sprites = fs::path(CF_SOURCE_DIR) / "data/sprites";
    const auto exists = [&](const std::string& picture) { return fs::exists(sprites / (picture + ".svg")); };

    // Each language gets a new world and manager, so nothing chosen or loaded for English carries
    // over to Russian. The design database holds no texts of its own choice of language and is
    // shared by both passes.
    for (Language language : {Language::English, Language::Russian}) {
        engine::World world;
        auto& l10n = world.createObject("L10n").addComponent<LocalizationManager>();
        // With a single supported language that is also the default, pickLanguage has no other one
        // to settle on.
        l10n.supportedLanguages = {language};
        l10n.defaultLanguage = language;
        l10n.useDefaultLanguage = true;
        DataManagerSettings texts;
        texts.dataTypesNamespace = "L10nTypes";
        texts.isReadOnly = true;
        texts.filePath = builtData() / "l10n.bytes";
        l10n.useDatabase(std::make_unique<DataManager>(texts));
        l10n.pickLanguage();

        // Uses only checks that do not stop the test, so one run reports the problems of many
        // rows. An exception from questCardText is different: it ends the test at that row.
        const auto check = [&](const QuestCardText& t, const std::string& row) {
            SCOPED_TRACE(languageName(language) + " " + row);
            // Any "@@" left over means that a template asks for more values than the card filled
            // in.
            EXPECT_EQ(t.description.find("@@"), std::string::npos) << t.description;
            EXPECT_FALSE(LocalizationManager::isBlank(t.description));
            if (t.picture) {
                EXPECT_TRUE(exists(*t.picture)) << *t.picture;
            } else {
                // A card without a picture is a valid result for an unknown stage or type, but no
                // shipped quest may end up there.
                ADD_FAILURE() << "names no picture";
            }
            if (t.extraIcon) {
                EXPECT_TRUE(exists(*t.extraIcon)) << *t.extraIcon;
            }
            // Money and None are skipped because their rewardPicture is empty and names no file.
            if (t.reward == Reward::Workshop || t.reward == Reward::Part) {
                EXPECT_TRUE(exists(t.rewardPicture)) << t.rewardPicture;
            }
        };
        // No quest line is passed here: the row's type selects the overload, Quest_New in this
        // loop and Quest in the next. Both tables must pass in each language.
        for (const auto& q : design.GetTableData<DictTypes::Quest_New>())
            check(questCardText(*q, l10n, design), "Quest_New " + std::to_string(q->id));
        for (const auto& q : design.GetTableData<DictTypes::Quest>())
            check(questCardText(*q, l10n, design), "Quest " + std::to_string(q->id));
    }
}

} // namespace
