/*
 * Ranks the brands of the current factory's market for the running year, marks the player's row
 * and pays the prizes still owed to the factory. The template at the end builds the page and fills
 * the window's references, and Show and UpdateData rely on them. UpdateData then rebuilds
 * everything shown from the stored tables. It runs on opening, on each statisticsChanged event and
 * after a payment, so no total is carried over between runs. Show locks clicks and stops the
 * camera from following, and Hide undoes both, so the two belong in pairs.
 */
#include "game/gui/stats_window.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/platform/platform_kind.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/gui_templates.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <cmath>

using namespace window_style;
namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {

// The grid's cell takes this width both when the template is built and again in Show; the column
// positions further down are worked out to fit it.
constexpr float kPageWidth = 1440.0f;

// Takes the field as a pointer to member so that one function serves both bonuses. The fallback
// stands in while the global object or its Variables are missing. The int is widened to 64 bits
// here, so a product with a prize's amount is also worked out in 64 bits.
std::int64_t bonus(int Variables::*field, int fallback) {
    const Variables* v = G::O ? G::O->Variables.get() : nullptr;
    return v ? v->*field : fallback;
}

// The values go in by position, so their order must follow the fields of MarketRow: brand, player
// number, cars, row id. The result is a copy, which lets scaleRivalsToMonth change the numbers
// without touching the stored table.
StatsWindow::MarketRow marketRow(const MetricsTypes::statistics& row) {
    return {row.trademark_dict_id, row.player_number, {row.car1, row.car2, row.car3, row.car4}, row.id};
}

// Player number 1 is the player. The pointer leads into the given vector, so it holds only while
// that vector lives and is not changed; null means the player has no row.
const StatsWindow::MarketRow* playerRow(const std::vector<StatsWindow::MarketRow>& rows) {
    for (const auto& r : rows)
        if (r.playerNumber == 1) return &r;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- a row

void StatPlayerItem::rememberDefaultColours() {
    // The colours are read once, before the first Init recolours anything. Reading them again
    // later could store the player's colours as the row's own.
    if (coloursKept_) return;
    coloursKept_ = true;
    // An empty reference still adds an entry (white), so that defaultValues_ keeps the same
    // indexes as TextValues. Init depends on this, because entry 0 is such an empty one.
    for (const auto& t : TextValues)
        defaultValues_.push_back(t ? t->color : engine::colors::kWhite);
    if (TextValueTotal) defaultTotal_ = TextValueTotal->color;
}

// A row object stands for a place, not for a brand, so the player can move into it or out of it at
// any update. That is why both cases set every colour instead of only marking the player.
// TextValues must not grow after the first call, since defaultValues_ has only the entries saved
// then.
void StatPlayerItem::Init(bool isCurrent) {
    rememberDefaultColours();
    setShown(youLabel, isCurrent);
    if (engine::UiImage* back = itemBack.get()) back->color = isCurrent ? backSpriteCurrent : backSpriteDef;
    for (int i = 1; i <= paramsCount && i < static_cast<int>(TextValues.size()); ++i)
        if (engine::Text* t = TextValues[static_cast<std::size_t>(i)].get())
            t->color = isCurrent ? currentValues : defaultValues_[static_cast<std::size_t>(i)];
    if (engine::Text* t = TextValueTotal.get()) t->color = isCurrent ? currentTotal : defaultTotal_;
}

void StatPlayerItem::SetLogoImage(int trademarkDictID) {
    if (engine::UiImage* logo = logoImage.get()) logo->sprite = brandLogo(trademarkDictID);
}

// ---------------------------------------------------------------- the table's rules

void StatsWindow::scaleRivalsToMonth(std::vector<MarketRow>& rows, int month) {
    // In month 3 the share is 0.25: a rival's 10 becomes 2.5 and rounds to 2, while 14 becomes 3.5
    // and rounds to 4. In month 12 the share is 1.
    const float share = static_cast<float>(month) / 12.0f;
    for (MarketRow& r : rows) {
        // The player's own row (number 1) keeps its values, as they already cover just the months
        // played.
        if (r.playerNumber <= 1) continue;
        for (int& v : r.cars)
            v = static_cast<int>(std::nearbyint(share * static_cast<float>(v)));
    }
}

// Picks the best remaining row again and again, taking it out of the by-value copy, so the
// caller's rows keep their order. The cost grows with the square of the row count, which is small
// for a table of this size.
std::vector<StatsWindow::MarketRow> StatsWindow::ordered(std::vector<MarketRow> rows) {
    std::vector<MarketRow> out;
    out.reserve(rows.size());
    while (!rows.empty()) {
        std::size_t best = 0;
        // A best row with a total of 0 gives way to whichever row comes next, while equal totals
        // above 0 keep the earlier one. Totals of 0, 5, 5, 0 therefore come out as the second row,
        // the third, the fourth and then the first.
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[best].total() == 0 || rows[i].total() > rows[best].total()) best = i;
        out.push_back(rows[best]);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return out;
}

// With player values 10, 0, 5, 5 and one rival with 8, 0, 5, 9 the places are 1, 2, 1, 2, and 2
// for the total (20 against 22). The second place is 2 although both have 0, because a player's 0
// ranks behind every rival. The order of the rows does not matter.
StatsWindow::Places StatsWindow::placesOf(const std::vector<MarketRow>& rows) {
    const MarketRow* player = playerRow(rows);
    // Without a player's row an all-zero one is used, so each rival counts against every place.
    // With no rows at all, every place stays 1.
    const MarketRow none;
    const MarketRow& p = player ? *player : none;
    Places places{1, 1, 1, 1, 1};
    for (const MarketRow& r : rows) {
        if (r.playerNumber == 1) continue;
        for (std::size_t k = 0; k < 4; ++k)
            if (p.cars[k] == 0 || r.cars[k] > p.cars[k]) ++places[k];
        if (p.total() == 0 || r.total() > p.total()) ++places[4];
    }
    return places;
}

// The place goes into the same string as rich text, so the text element needs no second label: 12
// in place 3 reads as 12 followed by a small raised [3].
std::string StatsWindow::valueWithPlace(int value, int place) {
    return std::to_string(value) + "<color=#78CDBF><size=80><sup>[" + std::to_string(place) +
           "]</sup></size></color>";
}

// ---------------------------------------------------------------- the window

void StatsWindow::onCreated() {
    // The callback holds a bare pointer to this window, so the subscription must not outlive it;
    // it is kept as a member for that reason.
    statisticsChanged_ = GameEvents::statisticsChanged.subscribe([this] { UpdateData(); });
}

// Call it once for each Hide. A second Show in between would save the already zeroed follow
// factor, and Hide would then put 0 back into the camera.
void StatsWindow::Show(PopupGUI& argPopupGUI) {
    setShown(leaderboardButton, engine::platformKind() == "ios");
    setText(encyclopediaButtonLabel, localizedOr("encyclopedia_title", "Encyclopedia"));
    popupGUI = &argPopupGUI;
    argPopupGUI.SetClickLock(true);
    if (engine::TouchCameraController* cam = touchCamera(&argPopupGUI)) {
        cameraCurrentSetting = cam->followFactor;
        cam->followFactor = 0.0f;
    }
    playState(gameObject(), "WindowFullscreenShow");
    // The template sized the cell with the height known when it was built. setWindowHeight may
    // have changed that since, so the size is set again and the layout marked for a new pass.
    if (engine::GridLayoutGroup* grid = scrollContainer.get()) {
        grid->cellSize = {kPageWidth, windowHeight()};
        engine::markLayoutDirty(grid->gameObject());
    }
    // Dragging is allowed only where the visible area is lower than the page; on a tall enough
    // screen the page stays put.
    if (engine::ScrollRect* scroll = scrollObject.get())
        if (auto* view = scroll->gameObject().getComponent<engine::RectTransform>())
            scroll->vertical = view->height() < windowHeight();
    UpdateData();
    LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    // The ids of car_body start at 1, so heading 0 takes id 1. Without a localization manager the
    // loop does not run and the headings keep their built text.
    for (std::size_t i = 0; i < bodyTypes.size() && l10n; ++i) {
        // The try sits inside the loop, so a missing name costs only its own heading and the later
        // ones are still filled.
        try {
            setText(bodyTypes[i],
                    engine::toUpperForCulture(l10n->GetText<L10nTypes::car_body>(static_cast<int>(i) + 1),
                                              LocalizationManager::currentCultureName()));
        } catch (const std::exception& e) {
            engine::logWarning("No car_body name {}: {}", i + 1, e.what());
        }
    }
}

// Works out prizes first, then the table, then the prize block, because each part needs results of
// the one before. Without the metrics it returns early and leaves what is on screen.
void StatsWindow::UpdateData() {
    if (!G::O || !G::O->Metrics) return;
    const Kronos* kronos = G::O->Kronos.get();
    const int year = kronos ? kronos->currentYear : Kronos::kFirstYear;
    const int month = kronos ? kronos->currentMonth : 1;
    const int factory = G::O->getFactoryNumber();
    DataManager& metrics = *G::O->Metrics;

    // Any factory's unpaid prize names the year; only this factory's are paid here.
    prizeYear = year - 1;
    // The method runs many times on one window, so the sum has to start from 0 each time.
    prizeTotalAmount = 0;
    const std::int64_t categoryBonus = bonus(&Variables::CategoryBonus, 100000);
    const std::int64_t leadershipBonus = bonus(&Variables::LeadershipBonus, 500000);
    // Type 1 pays the category bonus and type 2 the leadership bonus, each times the row's amount;
    // other types add nothing. With the fallback bonuses, a type 1 row of amount 3 and a type 2
    // row of amount 1 make 300000 + 500000 = 800000.
    for (const auto& prize : metrics.GetTableData<MetricsTypes::stat_prizes>()) {
        if (prize->factory == factory) {
            if (prize->type == 1)
                prizeTotalAmount = addMoney(prizeTotalAmount, categoryBonus * prize->amount);
            if (prize->type == 2)
                prizeTotalAmount = addMoney(prizeTotalAmount, leadershipBonus * prize->amount);
        }
        // The last prize row read decides the year. The loop has to finish before the statistics
        // are filtered, since prizeYearRows is chosen by this value.
        prizeYear = prize->year;
    }

    std::vector<MarketRow> running;
    std::vector<MarketRow> prizeYearRows;
    for (const auto& row : metrics.GetTableData<MetricsTypes::statistics>()) {
        if (row->factory != factory) continue;
        if (row->year == year) running.push_back(marketRow(*row));
        if (row->year == prizeYear) prizeYearRows.push_back(marketRow(*row));
    }
    // Scaling comes before ordering and placing, so that both compare the same numbers that the
    // table shows. The rows of the prize year are left unscaled and compared over the full year.
    scaleRivalsToMonth(running, month);
    const std::vector<MarketRow> placed = ordered(running);
    const Places places = placesOf(running);

    // A short table shows the rows it has.
    for (std::size_t i = 0; i < StatRows.size(); ++i) {
        StatPlayerItem* item = StatRows[i].get();
        if (!item) continue;
        // Row objects beyond the data are switched off, and come back on when a later update has
        // more rows.
        item->gameObject().setActive(i < placed.size());
        if (i >= placed.size()) continue;
        const MarketRow& r = placed[i];
        const bool mine = r.playerNumber == 1;
        // Text k shows cars[k - 1], because entry 0 of TextValues is a placeholder. Both bounds
        // are checked, so a row built with fewer texts is filled as far as it goes.
        for (int k = 1; k <= item->paramsCount && k < static_cast<int>(item->TextValues.size()); ++k) {
            const int value = r.cars[static_cast<std::size_t>(k - 1)];
            setText(item->TextValues[static_cast<std::size_t>(k)],
                    mine ? valueWithPlace(value, places[static_cast<std::size_t>(k - 1)])
                         : std::to_string(value));
        }
        setText(item->TextValueTotal, std::to_string(r.total()));
        item->SetLogoImage(r.brand);
        item->Init(mine);
    }
    showPrizes(prizeYearRows);
}

void StatsWindow::showPrizes(const std::vector<MarketRow>& prizeYearRows) {
    // Nothing to tell of a year the factory had no market in (its first year), unless it has
    // prizes to pay.
    setShown(prizeBlock, playerRow(prizeYearRows) != nullptr || prizeTotalAmount != 0);
    const Places places = placesOf(prizeYearRows);
    // Counts the body types in which the player came first; the total at index 4 is left out.
    // Places 1, 3, 1, 2, 2 give 2 body types led and place 2 in the market.
    int led = 0;
    for (std::size_t k = 0; k < 4; ++k)
        led += places[k] == 1 ? 1 : 0;
    setText(prizeButtonAmount, std::to_string(prizeTotalAmount));
    // The text carries the marker @@1 where the year belongs. Only the first marker is replaced,
    // and a translation without one is shown as it is.
    std::string title = localizedOr("bonuses_title", "Bonuses for @@1");
    if (const auto at = title.find("@@1"); at != std::string::npos)
        title.replace(at, 3, std::to_string(prizeYear));
    setText(prizeBlockTitle, title);
    setShown(prizeButton, prizeTotalAmount != 0);
    // These two lines show what a single prize unit is worth, not what is owed; the sum owed
    // stands on the button.
    setText(prizeItem1Amount, std::to_string(bonus(&Variables::CategoryBonus, 100000)));
    setText(prizeItem2Amount, std::to_string(bonus(&Variables::LeadershipBonus, 500000)));
    setText(prizeItem1Value, std::to_string(led));
    setText(prizeItem2Value, std::to_string(places[4]));
}

// Deleting the paid rows is what stops a second payment: the closing UpdateData then finds nothing
// owed to this factory and hides the button. Prizes of other factories stay in the table, and may
// still name the prize year.
void StatsWindow::onGetPrizesButtonClick() {
    if (isClosing()) return;
    if (prizeTotalAmount > 0 && G::O && G::O->Metrics) {
        // Prize money is not income: the month's profit and its quests do not see it.
        if (PlayerData* player = G::O->PlayerData.get()) player->changeMoney(prizeTotalAmount, false);
        DataManager& metrics = *G::O->Metrics;
        const int factory = G::O->getFactoryNumber();
        for (const auto& prize : metrics.GetTableData<MetricsTypes::stat_prizes>())
            if (prize->factory == factory) metrics.DeleteRowData(prize);
        if (MainGUI* hud = G::O->mainGUI.get()) setShown(hud->exclBullet, false);
    }
    UpdateData();
}

void StatsWindow::ShowLeaderboards() {
    engine::logInfo("ShowLeaderboards");
    // The leaderboards are a service of iOS only, where this button shows.
}

void StatsWindow::ShowEncyclopedia() {
    if (isClosing()) return;
    // The encyclopedia shows in place of the statistics page until it is closed.
    if (GameObject* view = statisticsView.get())
        EncyclopediaWindow::OpenFromButton(*view, encyclopediaPrefab);
}

// beginClosing lets only the first call through, so a second tap cannot restore the camera or
// close the window twice. The popup manager may already be gone, hence the check before the lock
// is released.
void StatsWindow::Hide() {
    if (!beginClosing()) return;
    PopupGUI* popup = popupGUI.get();
    if (popup) popup->SetClickLock(false);
    if (engine::TouchCameraController* cam = touchCamera(popup)) cam->followFactor = cameraCurrentSetting;
    playState(gameObject(), "WindowFullscreenHide");
    PopupGUI::CloseWindow(gameObject(), true, 1.0f);
}

// ---------------------------------------------------------------- template

namespace {

// Columns of the table on the page: the place, the logo, the four body types and the total.
constexpr float kPlaceX = 20, kPlaceW = 100;
constexpr float kLogoX = 130, kLogoW = 200;
constexpr float kValueX = 340, kValueW = 215;
// The columns meet exactly: the values end at 340 + 4 * 215 = 1200, where the total begins, and
// the total ends at 1420, the width of a row (kPageWidth less 20). Widening one column means
// moving the others.
constexpr float kTotalX = 1200, kTotalW = 220;
constexpr float kHeaderH = 130, kRowH = 190, kRowGap = 14;
constexpr engine::Rgba kPrizeBack{34, 44, 64, 255};
constexpr engine::Rgba kGold{255, 214, 90, 255};

// An element at x on the row, w wide, filling the row's height less a margin.
ui::El column(ui::El el, float x, float w, float margin = 0) {
    // The anchors span the row's full height, so the height given here is a difference to it. In a
    // row 190 high a margin of 45 leaves 100, which makes the place box square at its width of
    // 100.
    el.anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(w, -2 * margin).pos(x, 0);
    return el;
}

void buildRow(GameObject& page, StatsWindow& window, int index) {
    // Rows are placed by hand, 204 apart: index 2 starts at 130 + 2 * 204 = 538.
    const float top = kHeaderH + static_cast<float>(index) * (kRowH + kRowGap);
    ui::El back = ui::image(page, "Row" + std::to_string(index + 1), "", kRow);
    back.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-20, kRowH).pos(0, -top).raycast(false);
    auto& item = back.object().addComponent<StatPlayerItem>();
    item.itemBack = &back.get<engine::UiImage>();
    // Init paints other brands' rows with this colour, so it has to match the colour the image was
    // built with.
    item.backSpriteDef = kRow;

    ui::El place = column(ui::image(back, "Position", "", {60, 72, 98, 255}), kPlaceX, kPlaceW, 45);
    place.raycast(false);
    // The number is fixed when the row is built and no update changes it: brands move between
    // rows, places do not.
    label(place, "Number", std::to_string(index + 1), 56).stretch().bold();
    item.positionImage = &place.object();

    ui::El logoBack =
        column(ui::image(back, "LogoBack", "", {230, 236, 245, 255}), kLogoX + 20, kLogoW - 40, 15);
    logoBack.raycast(false);
    item.logoBack = &logoBack.object();
    ui::El logo = ui::image(logoBack, "Logo", "");
    logo.stretch(10, 10, 10, 10).preserveAspect().raycast(false);
    item.logoImage = &logo.get<engine::UiImage>();
    ui::El you = ui::image(logoBack, "You", "", kBuy);
    you.anchors({0, 0}, {1, 0}).pivot({0.5f, 0.5f}).size(20, 50).pos(0, 0).raycast(false).active(false);
    label(you, "Label", localizedOr("stats_you", "You"), 36).stretch(4, 0, 4, 0).autoSize(20, 36).bold();
    item.youLabel = &you.object();

    // The unused entry 0 must come first, so that the four values land at indexes 1 to 4.
    item.TextValues.emplace_back();
    for (int k = 0; k < 4; ++k) {
        ui::El value =
            column(label(back, "Value" + std::to_string(k + 1), "0", 60), kValueX + k * kValueW, kValueW);
        value.autoSize(28, 60);
        item.TextValues.emplace_back(&value.get<engine::Text>());
    }
    ui::El total = column(label(back, "Total", "0", 64), kTotalX, kTotalW);
    total.autoSize(30, 64).bold();
    item.TextValueTotal = &total.get<engine::Text>();
    // Rows are added from the top down, so StatRows[i] is place i + 1, as UpdateData expects.
    window.StatRows.emplace_back(&item);
}

// One line of the prize block: its caption, the value of the year and the bonus it pays.
GameObject& prizeLine(GameObject& block, const std::string& name, const std::string& caption, float y,
                      engine::Ref<engine::Text>& value, engine::Ref<engine::Text>& amount) {
    ui::El line = ui::image(block, name, "", kRow);
    line.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-60, 130).pos(0, -y).raycast(false);
    label(line, "Caption", caption, 48, TextAnchor::MiddleLeft)
        .anchors({0, 0}, {0.55f, 1})
        .insets(30, 0, 10, 0)
        .autoSize(26, 48);
    // The two texts are handed back through the caller's references for showPrizes to fill; only
    // the line itself is returned.
    value = &label(line, "Value", "0", 64)
                 .anchors({0.55f, 0}, {0.7f, 1})
                 .insets(0, 0, 0, 0)
                 .bold()
                 .get<engine::Text>();
    ui::El coin = ui::image(line, "Coin", "Ui/Icons/Coin");
    coin.anchor({0.7f, 0.5f}).pivot({0, 0.5f}).size(70, 70).pos(10, 0).preserveAspect().raycast(false);
    amount = &label(line, "Amount", "0", 52, TextAnchor::MiddleLeft, kGold)
                  .anchors({0.7f, 0}, {1, 1})
                  .insets(95, 0, 20, 0)
                  .autoSize(26, 52)
                  .get<engine::Text>();
    return line;
}

void buildPage(GameObject& page, StatsWindow& window, engine::Ref<StatsWindow> self) {
    // The headings: the body types and the total.
    for (int k = 0; k < 4; ++k) {
        ui::El heading =
            label(page, "BodyType" + std::to_string(k + 1), "", 40, TextAnchor::MiddleCenter, kDim);
        // A row starts 10 in from the page's edge, and a heading is 10 narrower than its column.
        // The extra 15 brings both centres together: the first value column is centred at 10 + 340
        // + 107.5 = 457.5, its heading at 355 + 102.5 = 457.5.
        heading.anchors({0, 1}, {0, 1})
            .pivot({0, 1})
            .size(kValueW - 10, kHeaderH - 20)
            .pos(kValueX + k * kValueW + 15, -10);
        heading.autoSize(20, 40).bold();
        // The order matters here too: Show names bodyTypes by index.
        window.bodyTypes.emplace_back(&heading.get<engine::Text>());
    }
    const std::string total = engine::toUpperForCulture(localizedOr("stats_total", "Total"),
                                                        LocalizationManager::currentCultureName());
    label(page, "TotalHeading", total, 40, TextAnchor::MiddleCenter, kDim)
        .anchors({0, 1}, {0, 1})
        .pivot({0, 1})
        .size(kTotalW, kHeaderH - 20)
        .pos(kTotalX + 10, -10)
        .autoSize(20, 40)
        .bold();
    for (int i = 0; i < window.playersCount; ++i)
        buildRow(page, window, i);

    // Gives 130 + 5 * 204 + 30 = 1180. The 5 is written out, so it has to change together with
    // playersCount or the block no longer follows the last row.
    const float blockTop = kHeaderH + 5 * (kRowH + kRowGap) + 30;
    ui::El block = ui::image(page, "PrizeBlock", "", kPrizeBack);
    block.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-20, 640).pos(0, -blockTop).raycast(false);
    window.prizeBlock = &block.object();
    window.prizeBlockTitle = &label(block, "Title", "", 60, TextAnchor::MiddleCenter, kGold)
                                  .anchors({0, 1}, {1, 1})
                                  .pivot({0.5f, 1})
                                  .size(-60, 110)
                                  .pos(0, -20)
                                  .autoSize(30, 60)
                                  .bold()
                                  .get<engine::Text>();
    window.prizeItem1 = &prizeLine(block, "PrizeItem1", localizedOr("stats_categories_led", "Body types led"),
                                   150, window.prizeItem1Value, window.prizeItem1Amount);
    window.prizeItem2 =
        &prizeLine(block, "PrizeItem2", localizedOr("stats_market_place", "Place in the market"), 300,
                   window.prizeItem2Value, window.prizeItem2Amount);
    // The handler keeps a reference that it checks on each tap, not a bare pointer, so a tap does
    // nothing once the window is gone.
    ui::El pay = actionButton(block, "PrizeButton", "", [self] {
        if (StatsWindow* w = self.get()) w->onGetPrizesButtonClick();
    });
    pay.color(kBuy).anchor({0.5f, 0}).pivot({0.5f, 0}).size(820, 150).pos(0, 40);
    label(pay, "Label", localizedOr("stats_collect", "Collect"), 56, TextAnchor::MiddleRight)
        .anchors({0, 0}, {0.5f, 1})
        .insets(20, 0, 10, 0)
        .autoSize(28, 56)
        .bold();
    ui::El payCoin = ui::image(pay, "Coin", "Ui/Icons/Coin");
    payCoin.anchor({0.5f, 0.5f}).pivot({0, 0.5f}).size(80, 80).pos(10, 0).preserveAspect().raycast(false);
    window.prizeButtonAmount = &label(pay, "Amount", "0", 60, TextAnchor::MiddleLeft)
                                    .anchors({0.5f, 0}, {1, 1})
                                    .insets(100, 0, 20, 0)
                                    .autoSize(28, 60)
                                    .bold()
                                    .get<engine::Text>();
    window.prizeButton = &pay.object();

    // The encyclopedia, and beside it the leaderboards where the platform has them. Placed by their
    // anchors: the page itself is sized by the grid.
    const float buttonsTop = blockTop + 640 + 40;
    ui::El encyclopedia = actionButton(page, "EncyclopediaButton", "", [self] {
        if (StatsWindow* w = self.get()) w->ShowEncyclopedia();
    });
    encyclopedia.color(kButton).anchor({0.5f, 1}).pivot({0.5f, 1}).size(700, 160).pos(0, -buttonsTop);
    ui::image(encyclopedia, "Icon", "Ui/Icons/Encyclopedia")
        .anchor({0, 0.5f})
        .pivot({0, 0.5f})
        .size(110, 110)
        .pos(20, 0)
        .preserveAspect()
        .raycast(false);
    window.encyclopediaButtonLabel =
        &label(encyclopedia, "Label", "", 52).stretch(140, 8, 20, 8).autoSize(28, 52).get<engine::Text>();
    ui::El leaderboard = captionButton(page, "LeaderboardButton",
                                       localizedOr("stats_leaderboards", "Leaderboards"), kButton, [self] {
                                           if (StatsWindow* w = self.get()) w->ShowLeaderboards();
                                       });
    // Built hidden, since Show decides by platform. It spans 1090 to 1420 of the page, 20 clear of
    // the centred encyclopedia button, which ends at 1070.
    leaderboard.anchor({1, 1}).pivot({1, 1}).size(330, 160).pos(-20, -buttonsTop).active(false);
    window.leaderboardButton = &leaderboard.object();
}

void buildStatsWindow(GameObject& root) {
    auto& window = root.addComponent<StatsWindow>();
    engine::Ref<StatsWindow> self = &window;
    ui::El win(root);
    win.image("", kPanel).stretch();
    window_style::titleBar(
        win, label(win, "Title", localizedOr("statistics", "Statistics"), 72),
        [self] {
            if (StatsWindow* w = self.get()) w->Hide();
        },
        window_style::kScreenOverhang);

    ui::ScrollView view = ui::scrollView(win, "Scroll");
    view.view.stretch(0, 170, 0, 20);
    view.content.get<engine::VerticalLayoutGroup>().childAlignment = TextAnchor::UpperCenter;
    window.scrollObject = &view.scroll;
    // The scroll view without the title bar is what the encyclopedia takes the place of.
    window.statisticsView = &view.view.object();
    // The page gets its size from this cell, not from its own settings.
    ui::El grid = ui::grid(view.content, "Grid", {kPageWidth, window.windowHeight()});
    grid.childAlign(TextAnchor::UpperCenter);
    window.scrollContainer = &grid.get<engine::GridLayoutGroup>();
    ui::El page = ui::panel(grid, "Page");
    buildPage(page, window, self);
}

} // namespace

// A name that is already registered keeps its template, so calling this again changes nothing.
void registerStatsWindowTemplate(engine::World& world, const std::string& name) {
    if (!world.hasTemplate(name)) world.registerTemplate(name, buildStatsWindow);
}
