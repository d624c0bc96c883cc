#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/render/types.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/gui/encyclopedia_window.hpp"
#include "game/gui/gui_window.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class PopupGUI;

namespace engine {
class GridLayoutGroup;
class ScrollRect;
class Text;
class UiImage;
} // namespace engine

// One brand's row of the market table.
class StatPlayerItem : public VornBehavior {
public:
    engine::Ref<engine::UiImage> itemBack;
    engine::Ref<engine::GameObject> youLabel;
    engine::Ref<engine::GameObject> logoBack;
    engine::Ref<engine::UiImage> logoImage;
    engine::Ref<engine::GameObject> positionImage;
    // Entries 1 to paramsCount hold the body types' values; entry 0 is not used.
    std::vector<engine::Ref<engine::Text>> TextValues;
    engine::Ref<engine::Text> TextValueTotal;
    // The row's background colours: another brand's and the player's.
    engine::Rgba backSpriteDef{44, 54, 76, 255};
    engine::Rgba backSpriteCurrent{36, 92, 88, 255};
    // The text colours of the player's row.
    engine::Rgba currentValues{255, 255, 255, 255};
    engine::Rgba currentTotal{255, 214, 90, 255};
    int paramsCount = 4;

    // Marks the row as the player's or another brand's; a row that stops being the player's gets
    // its own colours back.
    void Init(bool isCurrent);
    void SetLogoImage(int trademarkDictID);

private:
    void rememberDefaultColours();
    bool coloursKept_ = false;
    std::vector<engine::Rgba> defaultValues_;
    engine::Rgba defaultTotal_{};
};

// The market statistics of the running year: the five brands by their sales of the four body types,
// the player's places, and below the prizes of the last year with the button that pays them. Not a
// popup: the manager opens it with Show. It reads the statistics again at every month end and every
// finished car while it is open.
class StatsWindow : public GuiWindow {
public:
    // One brand's working copy of a statistics row.
    struct MarketRow {
        int brand = 0;
        int playerNumber = 0;
        std::array<int, 4> cars{};
        int rowId = 0;
        long long total() const { return static_cast<long long>(cars[0]) + cars[1] + cars[2] + cars[3]; }
    };
    // The player's places in the four body types and the total (index 4).
    using Places = std::array<int, 5>;

    std::vector<engine::Ref<StatPlayerItem>> StatRows;
    engine::Ref<PopupGUI> popupGUI;
    engine::Ref<engine::ScrollRect> scrollObject;
    float cameraCurrentSetting = 0.0f;
    engine::Ref<engine::GridLayoutGroup> scrollContainer;
    engine::Ref<engine::GameObject> prizeBlock;
    engine::Ref<engine::GameObject> prizeItem1;
    engine::Ref<engine::GameObject> prizeItem2;
    engine::Ref<engine::GameObject> prizeButton;
    engine::Ref<engine::GameObject> leaderboardButton;
    engine::Ref<engine::GameObject> statisticsView;
    engine::Ref<engine::Text> encyclopediaButtonLabel;
    engine::TemplateRef encyclopediaPrefab{kEncyclopediaTemplate};
    engine::Ref<engine::Text> prizeItem1Value;
    engine::Ref<engine::Text> prizeItem2Value;
    engine::Ref<engine::Text> prizeItem1Amount;
    engine::Ref<engine::Text> prizeItem2Amount;
    engine::Ref<engine::Text> prizeButtonAmount;
    engine::Ref<engine::Text> prizeBlockTitle;
    std::vector<engine::Ref<engine::Text>> bodyTypes;
    std::int64_t prizeTotalAmount = 0;
    int prizeYear = 2022;
    int paramsCount = 4;
    int playersCount = 5;

    float windowHeight() const { return windowHeight_; }
    void setWindowHeight(float height) { windowHeight_ = height; }

    void Show(PopupGUI& argPopupGUI);
    // Reads the statistics and the prizes again and shows them.
    void UpdateData();
    void onGetPrizesButtonClick();
    void ShowLeaderboards();
    void ShowEncyclopedia();
    void Hide();

    // ---- the table's rules ----
    // Rivals (player number above 1) measured on the part of the year played: month / 12 of each
    // value, in single precision, to the nearest whole number with halves to the even one.
    static void scaleRivalsToMonth(std::vector<MarketRow>& rows, int month);
    // Greatest total first; among equal totals above 0 the earlier row, among totals of 0 the later.
    static std::vector<MarketRow> ordered(std::vector<MarketRow> rows);
    // Place 1 plus one for every rival with more; a value of 0 comes after every rival.
    static Places placesOf(const std::vector<MarketRow>& rows);
    // A value of the player's row with its place of the running year behind it, raised.
    static std::string valueWithPlace(int value, int place);

protected:
    void onCreated() override;

private:
    void showPrizes(const std::vector<MarketRow>& prizeYearRows);
    float windowHeight_ = 2200.0f;
    engine::Subscription statisticsChanged_;
};

// The statistics window's template (and the encyclopedia's stand-in it opens) under their names.
void registerStatsWindowTemplate(engine::World& world, const std::string& name);
