/*
 * Fills the build menu and turns a tap on an entry into a placement. buildConstructionWindow lays
 * out one entry per conveyor piece and per Workshops row; an entry's start() then works out its
 * price, built count and quest lock, and StartBuilding() passes that price to FactoryManager. The
 * sign of dict_workshop_id picks the path throughout: negative for conveyor pieces, positive for
 * stations. Show() and Hide() form a pair that takes and gives back the click lock and the
 * camera's follow factor.
 */
#include "game/gui/construction_window.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/builder.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/player_data.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace window_style;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Rgba;
using engine::TextAnchor;

namespace {

// The conveyor pieces of the menu: id, kind, picture and name shown.
struct Piece {
    // Negative, so that it can't clash with a Workshops row, which the menu lists only with a
    // positive id. piecePrice() switches on the same numbers, so a new piece needs a case there as
    // well.
    int id;
    BeltHandler::BeltType kind;
    const char* picture;
    const char* key;
    const char* fallback;
};
constexpr Piece kPieces[] = {
    {-1, BeltHandler::Simple, "Conveyor", "construction_conveyor", "Conveyor"},
    {-2, BeltHandler::Cross, "Cross", "construction_cross", "Splitter"},
    {-3, BeltHandler::Elevator, "Elevator", "construction_elevator", "Elevator"},
    {-4, BeltHandler::CrossX3, "CrossX3", "construction_crossx3", "Merger"},
    {-5, BeltHandler::ElevatorX2, "ElevatorX2", "construction_elevatorx2", "Double elevator"},
};

// Null means the id is no conveyor piece; buildEntry relies on that to lay the entry out as a
// station.
const Piece* pieceOf(int id) {
    for (const Piece& p : kPieces)
        if (p.id == id) return &p;
    return nullptr;
}

int piecePrice(int id) {
    // Without settings the menu still has prices: the literals below stand in.
    const Settings* s = G::O ? G::O->Settings.get() : nullptr;
    switch (id) {
    case -1:
        return s ? s->simpleBeltPrice : 15;
    case -2:
        return s ? s->crossBeltPrice : 10;
    case -3:
        return s ? s->elevatorPrice : 10;
    case -4:
        return s ? s->newCrossPrice : 10;
    case -5:
        return s ? s->elevatorPriceX2 : 10;
    default:
        return 0;
    }
}

LocalizationManager* l10n() {
    return G::O ? G::O->L10n.get() : nullptr;
}

// The template leaf of a station's picture: the pic without its folder.
std::string leafOf(const std::string& path) {
    // "A/B/Press" gives "Press"; a path without a slash comes back whole.
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void buildEntry(GameObject& content, ConstructionWindow& window, int id, const std::string& picture) {
    // The button's handler is created before the item exists, so both share this holder, which is
    // filled once the component has been added. A tap resolves the Ref at that moment and does
    // nothing if the item is gone.
    auto holder = std::make_shared<engine::Ref<ConstructionItem>>();
    ui::El entry = actionButton(content, "Item" + std::to_string(id), "", [holder] {
        if (ConstructionItem* i = holder->get()) i->StartBuilding();
    });
    entry.color(kRow).preferred(-1, 250);
    // A drag that scrolls the menu buys nothing.
    entry.get<ButtonAdvanced>().isScrollView = true;
    auto& item = entry.object().addComponent<ConstructionItem>();
    *holder = &item;
    item.dict_workshop_id = id;
    item.windowController = &window;

    ui::El img = ui::image(entry, "Image", "WorkShops/Construction/" + picture);
    img.anchor({0, 0.5f}).pivot({0, 0.5f}).size(210, 210).pos(20, 0).preserveAspect().raycast(false);
    item.workshopImage = img.object().getComponent<engine::UiImage>();

    // A station's name stays empty here; start() fills it in from the Workshops texts.
    const Piece* piece = pieceOf(id);
    ui::El name = label(entry, "Name", piece ? localizedOr(piece->key, piece->fallback) : "", 54,
                        TextAnchor::MiddleLeft);
    name.anchors({0, 0.5f}, {1, 1}).insets(260, 20, 300, 0);
    item.nameText = &name.object();
    ui::El quantity = label(entry, "Quantity", "", 44, TextAnchor::MiddleLeft);
    item.quantityText = &quantity.object();
    if (piece) {
        quantity.anchors({0, 0}, {1, 0.5f}).insets(260, 0, 300, 20);
    } else {
        // A station's count says what it counts; the caption hides with the count on a locked entry.
        quantity.anchors({0, 0}, {1, 0.5f}).insets(540, 0, 300, 20);
        // The caption is a child hung to the left of the count. With the count starting at 540, a
        // width of 270 and a gap of 12 put the caption from 258 to 528, in line with the name at
        // 260.
        label(quantity, "Caption", localizedOr("construction_built", "Built:"), 44, TextAnchor::MiddleRight)
            .anchors({0, 0}, {0, 1})
            .pivot({1, 0.5f})
            .size(270, 0)
            .pos(-12, 0)
            .autoSize(26, 44);
    }

    ui::El coin = ui::image(entry, "Coin", "Ui/Icons/Coin");
    coin.anchor({1, 0.5f}).pivot({1, 0.5f}).size(80, 80).pos(-205, 0).preserveAspect().raycast(false);
    item.coinImage = &coin.object();
    ui::El price = label(entry, "Price", "", 54, TextAnchor::MiddleRight);
    price.anchor({1, 0.5f}).pivot({1, 0.5f}).size(190, 100).pos(-15, 0);
    item.priceText = &price.object();

    // The lock picture and its text take the place of the coin and the price; they stay hidden
    // until start() finds the entry locked.
    ui::El lockImage = ui::image(entry, "LockImage", "WorkShops/Construction/Lock", {200, 200, 200, 255});
    lockImage.anchor({1, 0.5f}).pivot({1, 0.5f}).size(80, 80).pos(-200, 0).raycast(false).active(false);
    item.lockImage = &lockImage.object();
    ui::El lockText = label(entry, "LockText", "", 44, TextAnchor::MiddleRight);
    lockText.anchor({1, 0.5f}).pivot({1, 0.5f}).size(190, 100).pos(-10, 0).autoSize(26, 44).active(false);
    item.lockText = &lockText.object();
}

} // namespace

// ---------------------------------------------------------------- entries

std::int64_t ConstructionItem::MenuPrice(int buildPrice, int count) {
    // Rounding happens once, at the end: a build price of 15 with 3 built gives 15 x 3.375 =
    // 50.625, so 50. Rounding at each step would give 22, 33 and then 49.
    constexpr double kLimit = static_cast<double>(kMaxMoney);
    // Past the limit every price of a whole build price saturates; stopping there also keeps the
    // factor finite, so that a build price of 0 stays 0.
    double factor = 1.0;
    for (int i = 0; i < count && factor < kLimit; ++i)
        factor *= 1.5;
    // The clamp comes before the cast, since converting a double outside the int64 range is
    // undefined in C++.
    return static_cast<std::int64_t>(
        std::clamp(std::floor(factor * static_cast<double>(buildPrice)), -kLimit, kLimit));
}

// Counts the current factory alone, so a station starts again at its base price in another
// factory. Null rows are passed over, and without player data the count is 0.
int ConstructionItem::BuiltCount(int dictID) {
    PlayerData* p = G::playerData();
    if (!p) return 0;
    const int factory = G::O->getFactoryNumber();
    return static_cast<int>(
        std::count_if(p->buildingsData.begin(), p->buildingsData.end(), [&](const auto& b) {
            return b && b->factory == factory && b->workshop_dict_id == dictID;
        }));
}

// Whether a challenge map is running decides the flag the quest counter is read with. Failure
// gives 0, which keeps stations with a quest requirement locked.
int ConstructionItem::CompletedMainQuests() {
    if (!G::O || !G::O->Metrics) return 0;
    try {
        DataManager& m = *G::O->Metrics;
        const bool challenge = m.GetVariable("current_challenge", true).number > 0;
        return static_cast<int>(m.GetVariable("new_quests_completed1", challenge).number);
    } catch (const std::exception& e) {
        engine::logWarning("ConstructionItem: quest count unreadable: {}", e.what());
        return 0;
    }
}

// Settles price, count and lock once; nothing here refreshes them later. A purchase closes the
// menu, so the raised price appears when the next window's entries start. An id of 0 passes both
// branches and keeps the default price.
void ConstructionItem::start() {
    if (dict_workshop_id > 0) {
        bool exists = false;
        std::shared_ptr<DictTypes::Workshops> row;
        if (G::O && G::O->Dictionary)
            row = G::O->Dictionary->GetRowData<DictTypes::Workshops>(dict_workshop_id, exists);
        if (!exists || !row) {
            engine::logError("ConstructionItem: no Workshops row {}", dict_workshop_id);
            // A station without its row has no price to charge, so it counts as locked and
            // StartBuilding() refuses it.
            locked_ = true;
            if (auto* b = gameObject().getComponent<ButtonAdvanced>()) b->setEnabled(false);
            return;
        }
        const int n = BuiltCount(dict_workshop_id);
        priceValue = MenuPrice(row->build_price, n);
        if (LocalizationManager* l = l10n())
            setLabel(nameText.get(), l->GetText<L10nTypes::Workshops>(dict_workshop_id));
        setLabel(priceText.get(), std::to_string(priceValue));
        setLabel(quantityText.get(), std::to_string(n));

        // The lock opens when the completed count reaches new_quest_id: with 5, four finished
        // quests keep it shut and the fifth opens it. An id of 0 or less sets no requirement.
        if (row->new_quest_id > 0 && CompletedMainQuests() < row->new_quest_id) {
            locked_ = true;
            setShown(priceText, false);
            setShown(quantityText, false);
            setShown(coinImage, false);
            auto* group = gameObject().getComponent<engine::CanvasGroup>();
            if (!group) group = &gameObject().addComponent<engine::CanvasGroup>();
            group->alpha = 0.6f;
            if (auto* b = gameObject().getComponent<ButtonAdvanced>()) b->setEnabled(false);
            setShown(lockText, true);
            setShown(lockImage, true);
            // The label shows the quest's sort_id, not the row id the lock compares with; a
            // missing quest row leaves 0.
            int sortId = 0;
            bool questExists = false;
            if (auto q = G::O->Dictionary->GetRowData<DictTypes::Quest_New>(row->new_quest_id, questExists);
                questExists && q)
                sortId = q->sort_id;
            setLabel(lockText.get(), localizedOr("quest", "Quest") + " " + std::to_string(sortId));
            if (GameObject* n2 = nameText.get())
                if (auto* t = n2->getComponent<engine::Text>()) t->color = lockTextColor;
        }
        return;
    }
    if (dict_workshop_id < 0) {
        // Conveyor prices are flat: they don't grow with the number already built.
        priceValue = piecePrice(dict_workshop_id);
        setLabel(priceText.get(), std::to_string(priceValue));
    }
}

// The closing check keeps a second tap from starting another placement while the closed window
// waits to be destroyed. No money is taken in this method; it hands the price on to BuildWorkshop.
void ConstructionItem::StartBuilding() {
    ConstructionWindow* window = windowController.get();
    if (locked_ || (window && window->isClosing())) return;
    PlayerData* p = G::playerData();
    if (!p) return;
    if (p->money < priceValue) {
        // The window is closed first, yet its popupGUI can still be read, because CloseWindow
        // destroys it a second later. Money equal to the price is enough and doesn't come here.
        if (window) window->Hide();
        PopupGUI* popup = window ? window->popupGUI.get() : nullptr;
        if (!popup && G::O) popup = G::O->popupGUI.get();
        if (popup) popup->ShowNoMoney();
        return;
    }
    // A station is given by its row id, with Simple as the kind; a conveyor piece goes the other
    // way round, with -1 as the id and its own kind.
    if (dict_workshop_id > 0)
        FactoryManager::BuildWorkshop(dict_workshop_id, BeltHandler::Simple, priceValue);
    else if (const Piece* piece = pieceOf(dict_workshop_id))
        FactoryManager::BuildWorkshop(-1, piece->kind, priceValue);
    if (window) window->Hide();
}

// ---------------------------------------------------------------- the window

void ConstructionWindow::start() {
    if (!G::O || !G::O->Metrics) return;
    try {
        DataManager& m = *G::O->Metrics;
        // Both values are read before the flag is written below; the other way round, the first
        // opening would already look like a later one.
        const bool first = m.GetVariable("construction_window_opened").number == 0;
        const bool early = m.GetVariable("active_main_quest_id").number < 2;
        setShown(helperHand, first && early);
        m.SetVariable<int>("construction_window_opened", 1);
    } catch (const std::exception& e) {
        engine::logWarning("ConstructionWindow: {}", e.what());
    }
}

// Stores the camera's follow factor before zeroing it, so that Hide() can put it back. A second
// Show() without a Hide() between them would store the zero instead.
void ConstructionWindow::Show() {
    PopupGUI* popup = popupGUI.get();
    if (popup) popup->SetClickLock(true);
    if (engine::TouchCameraController* cam = touchCamera(popup)) {
        cameraCurrentSetting = cam->followFactor;
        cam->followFactor = 0.0f;
    }
    playState(gameObject(), "WindowFullscreenShow");
}

void ConstructionWindow::Hide() {
    if (!beginClosing()) return;
    PopupGUI* popup = popupGUI.get();
    if (popup) popup->SetClickLock(false);
    if (engine::TouchCameraController* cam = touchCamera(popup)) cam->followFactor = cameraCurrentSetting;
    playState(gameObject(), "WindowFullscreenHide");
    PopupGUI::CloseWindow(gameObject(), true, 1.0f);
}

// Stops both scroll directions; nothing in this class turns them on again.
void ConstructionWindow::LockScroll() {
    if (engine::ScrollRect* s = scrollObject.get()) s->horizontal = s->vertical = false;
}

// ---------------------------------------------------------------- template

void buildConstructionWindow(GameObject& root) {
    auto& window = root.addComponent<ConstructionWindow>();
    engine::Ref<ConstructionWindow> self = &window;
    ui::El win(root);
    win.image("", kPanel).stretch();
    window_style::titleBar(
        win, label(win, "Title", localizedOr("construction", "Build"), 72),
        [self] {
            if (ConstructionWindow* w = self.get()) w->Hide();
        },
        window_style::kScreenOverhang);

    ui::ScrollView view = ui::scrollView(win, "Scroll");
    // The 190 at the top keeps the list clear of the title bar.
    view.view.anchors({0, 0}, {1, 1}).insets(30, 190, 30, 30);
    view.content.get<engine::VerticalLayoutGroup>().spacing = 20;
    window.scrollObject = &view.scroll;

    for (const Piece& p : kPieces)
        buildEntry(view.content, window, p.id, p.picture);
    // Without the dictionary the menu still offers the conveyor pieces. Stations follow them in id
    // order, whatever order the table returns.
    if (G::O && G::O->Dictionary) {
        auto rows = G::O->Dictionary->GetTableData<DictTypes::Workshops>();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
        for (const auto& r : rows)
            if (r && r->id > 0) buildEntry(view.content, window, r->id, leafOf(r->pic.value_or("")));
    }

    // The hand points at the body press, the first station a new factory builds; it lies on the
    // entry, so it scrolls with it.
    GameObject* press = view.content.object().findChild("Item1");
    // The name looked up above comes from buildEntry, which names entries by id. Without that
    // station the hand hangs on the window itself; either way it starts hidden, and start()
    // decides whether to show it.
    ui::El hand =
        ui::image(press ? *press : win, "HelperHand", "WorkShops/Construction/Hand", engine::colors::kWhite);
    hand.anchor({0.5f, 0.5f}).pivot({0.5f, 1}).size(170, 170).pos(120, 40).raycast(false).active(false);
    window.helperHand = &hand.object();
}

void registerConstructionWindowTemplate(engine::World& world, const std::string& name) {
    if (!world.hasTemplate(name)) world.registerTemplate(name, buildConstructionWindow);
}
