/*
 * Tests the founding of a company, from the typed name and the chosen logo to the stored brand,
 * the yearly statistics and the opening newspaper. The tests open the founding window through the
 * popups, tap a logo or leave the choice to chance, and confirm with the window's button. They
 * then compare the saved variables, the player's copy of them and the statistics rows. Founding
 * has to take effect once per window and must touch no factory but the current one.
 */
#include "company_fixture.hpp"

#include "game/core/metrics_types.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace gui_test;

class NewCompanyTest : public CompanyFixture {
protected:
    // Returns the newest founding window, or null if none opened, so callers check it before use.
    NewCompany* openFounding() {
        popups->ShowNewCompany();
        auto windows = windowsOf<NewCompany>();
        if (windows.empty()) return nullptr;
        ticks(1); // its first frame fills the logos
        return windows.back();
    }
    // Null when no logo carries this brand id.
    engine::GameObject* brandButton(NewCompany& w, int brand) {
        engine::GameObject* item = w.sliderContent->findChild("Brand" + std::to_string(brand));
        return item ? item->findChild("Button") : nullptr;
    }
    void choose(NewCompany& w) { tapAndWait(*w.ChooseButton); }

    // Statistics rows of a factory, counted by year.
    std::map<int, int> yearsOf(int factory) {
        std::map<int, int> out;
        // The table holds the rows of all factories, hence the filter. A year without rows is
        // absent from the map, not present with 0.
        for (const auto& row : metrics().GetTableData<MetricsTypes::statistics>())
            if (row->factory == factory) ++out[row->year];
        return out;
    }
};

TEST_F(NewCompanyTest, TheNameIsTrimmedAndCutToTwentyFourCharacters) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The wide space U+3000 and the no-break space U+00A0 are trimmed like plain blanks, and
    // markup is kept as typed. The letters a to w are 23, so one more character fits, be it two
    // bytes long or four. The cut comes before the last trim: 23 letters and two blanks are cut to
    // 24 characters, and the blank at the end then goes.
    const Case cases[] = {
        {"  Ada  ", "Ada"},
        {"   ", ""},
        {"\u3000Ada\u00A0\t", "Ada"},
        {"Tom & <b>Jerry</b>", "Tom & <b>Jerry</b>"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
        // Characters, not bytes: 23 letters and a Cyrillic one, and a blank left at the cut goes.
        {"abcdefghijklmnopqrstuvwЖЯ", "abcdefghijklmnopqrstuvwЖ"},
        {"abcdefghijklmnopqrstuvw  x", "abcdefghijklmnopqrstuvw"},
        {"abcdefghijklmnopqrstuvw\U0001F697\U0001F697", "abcdefghijklmnopqrstuvw\U0001F697"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewCompany::cleanName(c.typed), c.kept) << c.typed;
}

TEST_F(NewCompanyTest, ATappedLogoAndATypedNameFoundTheCompany) {
    startUi();
    NewCompany* w = openFounding();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    EXPECT_EQ(w->sliderContent->childCount(), 8) << "one logo per brand";
    run(0.5);
    EXPECT_EQ(player->nicknameShowed, 1);

    engine::GameObject* ansel = brandButton(*w, 3);
    ASSERT_NE(ansel, nullptr);
    tapAndWait(*ansel);
    ticks(1);
    EXPECT_EQ(w->currentCompany, 3);
    EXPECT_TRUE(w->doNotRandomLogo);
    for (engine::GameObject* item : w->sliderContent->children()) {
        // Items waiting to be destroyed are still among the children and would spoil the check of
        // the one tick mark.
        if (item->pendingDestroy()) continue;
        auto* brand = item->getComponent<BrandItem>();
        // The check mark must be on at brand 3 and off at every other logo.
        EXPECT_EQ(brand->checkObject->activeSelf(), brand->brandID == 3) << brand->brandID;
        EXPECT_EQ(brand->brandImage->sprite, "Trademarks/Brand_" + std::to_string(brand->brandID));
    }

    // The outer blanks go, while the tag and the @@ sign inside must reach the store unchanged.
    w->NameInputField->setText("  Ada <b>@@1</b>  ");
    choose(*w);
    EXPECT_EQ(text("username"), "Ada <b>@@1</b>");
    EXPECT_EQ(var("player_brand"), 3);
    EXPECT_EQ(player->player_brand, 3);
    EXPECT_EQ(player->username, "Ada <b>@@1</b>");
    EXPECT_EQ(player->nicknameClosed, 1);
    // Founding fills three years of the market with five rows each.
    EXPECT_EQ(yearsOf(0), (std::map<int, int>{{2022, 5}, {2023, 5}, {2024, 5}}));
    for (const auto& row : metrics().GetTableData<MetricsTypes::statistics>())
        if (row->player_number == 1) {
            EXPECT_EQ(row->trademark_dict_id, 3);
        }
    EXPECT_TRUE(w->isClosing());

    // Confirming also opens the founding page, a newspaper of type 1, which names the chosen
    // brand.
    const auto papers = windowsOf<NewspaperController>();
    ASSERT_EQ(papers.size(), 1u);
    EXPECT_EQ(papers[0]->npType, 1);
    EXPECT_EQ(shownText(papers[0]->newspaperIssueDate), "01.01.2022");
    EXPECT_EQ(shownText(papers[0]->newspaperTitle), "Ansel opens its doors!");
}

TEST_F(NewCompanyTest, AnEmptyNameFoundsPlayerWithATappedOrARandomBrand) {
    // A brand id past a gap: the random brand is one that exists.
    auto extra = std::make_shared<DictTypes::Trademarks>();
    extra->id = 20;
    extra->pic = "Brand_8";
    dict().AddRowData(extra);
    // The eight brands and the added 20. A random number from 1 to the count of nine could give 9,
    // which no brand has.
    const std::set<int> ids{1, 2, 3, 4, 5, 6, 7, 8, 20};
    struct Case {
        const char* typed;
        int tapped; // 0: none
    };
    const Case cases[] = {{"", 5}, {"   ", 0}, {"", 0}};
    startUi();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' " + std::to_string(c.tapped));
        // Clears the choice of the round before. 0 is not among the ids, so a founding that stores
        // no brand fails the check.
        setVar("player_brand", 0);
        NewCompany* w = openFounding();
        ASSERT_NE(w, nullptr);
        if (c.tapped) tapAndWait(*brandButton(*w, c.tapped));
        w->NameInputField->setText(c.typed);
        choose(*w);
        EXPECT_EQ(text("username"), "Player");
        // The fallback name is written back into the input field too, not just into the store.
        EXPECT_EQ(w->NameInputField->text(), "Player");
        const int brand = static_cast<int>(var("player_brand"));
        if (c.tapped) {
            EXPECT_EQ(brand, c.tapped);
        } else {
            EXPECT_TRUE(ids.count(brand)) << brand;
        }
        EXPECT_EQ(player->nicknameClosed, 1) << "chosen by the button";
        run(1.1);
    }
}

TEST_F(NewCompanyTest, FoundingRunsOnce) {
    startUi();
    NewCompany* w = openFounding();
    ASSERT_NE(w, nullptr);
    w->NameInputField->setText("Ada");
    // Starts before the first call, so the log holds every regeneration that the four attempts
    // below could cause.
    engine::LogCapture log;
    w->onChooseCompany();
    w->onChooseCompany();
    tapAndWait(*w->ChooseButton);
    // The random choice must do nothing either once the company is founded; the name "Ada" has to
    // survive it.
    w->randomizePlayer();
    EXPECT_EQ(windowsOf<NewspaperController>().size(), 1u);
    int regenerations = 0;
    // Each regeneration of the market is recognised by its log line that begins with
    // "lastYearDelta:".
    for (const auto& l : log.lines())
        regenerations += l.text.rfind("lastYearDelta:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(regenerations, 1);
    EXPECT_EQ(text("username"), "Ada");
}

TEST_F(NewCompanyTest, FoundingTheSecondFactoryLeavesTheFirstFactorysMarket) {
    startUi();
    player->FillStatistics();
    // Taken before the switch to factory 2, to show later that its founding neither added nor
    // removed rows here.
    const auto first = yearsOf(0);
    ASSERT_FALSE(first.empty());
    global->SetFactoryNumber(2);
    NewCompany* w = openFounding();
    ASSERT_NE(w, nullptr);
    w->NameInputField->setText("Ada");
    choose(*w);
    EXPECT_EQ(yearsOf(0), first);
    EXPECT_EQ(yearsOf(2), (std::map<int, int>{{2022, 5}, {2023, 5}, {2024, 5}}));
    EXPECT_EQ(var("player_brand", true), 0) << "the first factory still has no brand";
}
