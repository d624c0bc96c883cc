/*
 * Runs three popups about a troubled station through one component: paying for a repair, clearing
 * an overload and removing a wrong part. Each template builder adds a WorkshopDamaged to the root
 * and hands it the objects it will fill. buildingID, and wrongPartName for the third popup, must
 * be set before the matching Init method, which loads the station's rows through readRows and
 * fills in the texts and pictures. Init returns false when a row is missing. The button handlers
 * then use the rows or price kept from Init, pass the work to FactoryManager and hide the popup.
 */
#include "game/gui/workshop_damaged.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_localization.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/gui/workshop_gui.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"

#include <algorithm>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
namespace ws = window_style;

namespace {

// Changes the sprite alone, not whether the object is shown: "MetalBrick" becomes
// "WorkShops/Upgrade/MetalBrick". A missing object or image is skipped.
void setPart(const engine::Ref<GameObject>& o, const std::string& part) {
    if (GameObject* g = o.get())
        if (auto* image = g->getComponent<engine::UiImage>()) image->sprite = "WorkShops/Upgrade/" + part;
}

} // namespace

// An incoming slot of the Workshops row is empty when it is absent, blank or the text "0"; the
// layout in InitWrongPart depends on this test.
bool WorkshopDamaged::NamesNoPart(const std::optional<std::string>& incoming) {
    return !incoming || LocalizationManager::isBlank(*incoming) || *incoming == "0";
}

// Goes from buildingID to the building's row, and from its workshop_dict_id to the Workshops row.
// Both are kept in members for the Init methods and the button handlers. A missing row is logged
// and gives false; a missing picture object is not a failure.
bool WorkshopDamaged::readRows() {
    PlayerData* p = G::playerData();
    // No player ends in the same null as an unknown station, so a true result also means that
    // player data exists.
    building_ = p ? p->GetBuilding(buildingID) : nullptr;
    if (!building_) {
        engine::logError("WorkshopDamaged: station {} has no buildings row", buildingID);
        return false;
    }
    bool exists = false;
    workshop_ = dictionaryDb().GetRowData<DictTypes::Workshops>(building_->workshop_dict_id, exists);
    if (!exists || !workshop_) {
        engine::logError("WorkshopDamaged: station kind {} has no Workshops row",
                         building_->workshop_dict_id);
        return false;
    }
    if (GameObject* g = workshopImage.get())
        if (auto* image = g->getComponent<engine::UiImage>())
            image->sprite = "WorkShops/Damage/" + workshop_->pic.value_or("");
    return true;
}

// ---------------------------------------------------------------- repair

bool WorkshopDamaged::Init() {
    if (!readRows()) return false;
    // Not tested for null: readRows has just succeeded, which needs player data.
    PlayerData* p = G::playerData();
    const int kind = building_->workshop_dict_id;
    // Counts the player's stations of the same kind, because the price grows with them; empty
    // entries are skipped.
    const auto stations = std::count_if(p->buildingsData.begin(), p->buildingsData.end(),
                                        [kind](const auto& b) { return b && b->workshop_dict_id == kind; });
    // Without settings the fee is 100, so three stations of the kind cost 300.
    const int fee = G::O && G::O->Settings ? G::O->Settings->autoRepairPrice : 100;
    // Kept in a member so that RepairWorkshop charges the amount the button shows, even if a
    // station is added or removed meanwhile.
    repairPrice = fee * static_cast<int>(stations);
    setLabel(GatePrice.get(), std::to_string(repairPrice));
    return true;
}

// Checks everything before it changes anything: the early exits leave money, station and quests as
// they were.
void WorkshopDamaged::RepairWorkshop() {
    PlayerData* p = G::playerData();
    // A popup that is already closing ignores further taps, so one repair can't be charged twice.
    if (isClosing() || !p) return;
    // The row is fetched again instead of trusting the one from Init. With a durability of 50, a
    // produced count of 50 still needs the repair, while 49 closes the popup without a charge.
    building_ = p->GetBuilding(buildingID);
    // The technician may have repaired the station while the popup was open: nothing to pay then.
    if (!building_ || building_->produced < StationDurability(building_->workshop_dict_id)) {
        Hide();
        return;
    }
    // Having exactly the price is enough: 300 pays for a repair of 300.
    if (p->money < repairPrice) {
        Hide();
        if (PopupGUI* popup = popupGUI.get()) popup->ShowNoMoney();
        return;
    }
    p->changeMoney(-repairPrice, false);
    // Zeroed before the two calls below: the first stores this row, and the second gets just the
    // station's id, so the new count must already be in place.
    building_->produced = 0;
    metricsDb().UpdateRowData(building_);
    FactoryManager::UpdateWorkshopDurability(buildingID);
    // Reached only after a paid repair; a station found already repaired does not count for quests
    // here.
    p->questEvent(-1, 0, 0, 0, 1, 0, QuestEventType::Repair);
    Hide();
}

// ---------------------------------------------------------------- overloaded

bool WorkshopDamaged::InitOverloaded() {
    if (!readRows()) return false;
    // This lookup throws on a missing text, so that failure leaves the method as an exception and
    // not as false.
    std::string text = ws::localized("parts_limit");
    const std::string number = "<color=#FFA200>" + std::to_string(workshop_->overload_num) + "</color>";
    // An overload_num of 12 puts "<color=#FFA200>12</color>" in place of "@@1". Nothing writes
    // over it later, because buildOverloaded gives the subtitle no localization key.
    setLabel(subtitleText.get(), ws::replaced(std::move(text), "@@1", number));
    return true;
}

// Needs the row that InitOverloaded loaded, and does nothing without it.
void WorkshopDamaged::onRemovePartsButton() {
    if (isClosing() || !building_) return;
    // Takes the station's kind, not its id.
    FactoryManager::FixOverloadedWorkshops(building_->workshop_dict_id);
    Hide();
}

// ---------------------------------------------------------------- wrong part

WorkshopDamaged::ArrivedPicture
WorkshopDamaged::ArrivedPartPicture(const std::vector<std::shared_ptr<DictTypes::Car_Parts>>& parts,
                                    int stage, int bodyType, int engineType, int suspensionType,
                                    int stationKind) {
    // Picks the picture in two steps: first from the Car_Parts rows, then from fixed cases that
    // replace whatever the rows gave. It works from its arguments alone.
    ArrivedPicture out;
    // A row for this stage and this very body is the best match, and the first one found is taken.
    auto match = std::find_if(parts.begin(), parts.end(),
                              [&](const auto& r) { return r && r->Stage == stage && r->Car == bodyType; });
    if (match != parts.end()) {
        out.picture = (*match)->Pic.value_or("");
    } else {
        // Without such a row, one of the same stage made for the engine or suspension type will
        // do. The loop doesn't stop at a match, so the last row wins: with engine 2 and suspension
        // 3, rows for 2 and then 3 give the picture of 3. With no match the brick stays.
        out.picture = "MetalBrick";
        for (const auto& r : parts)
            if (r && r->Stage == stage &&
                (r->Car == engineType || r->Car == suspensionType || r->Car == bodyType))
                out.picture = r->Pic.value_or("");
    }
    // Sets the flag together with the picture, since InitWrongPart changes the subtitle by that
    // flag.
    auto override = [&](const char* picture) {
        out.picture = picture;
        out.overridden = true;
    };
    if (stage == 7 && stationKind == 7) override("WrongEnginePos");
    // At kind 10 each body type has its own accepted stages: 9, 90 and 91 for body 1, 90 and 91
    // for body 2, and 91 alone for bodies 3 and 4. Body 2 at stage 9 gets "Stage_9_car_2", while
    // body 1 at stage 9 keeps its table picture, as do other body types.
    if (stationKind == 10) {
        const bool car = stage == 9 || stage == 90 || stage == 91;
        if (bodyType == 1 && !car) override("Stage_9_car_1");
        if (bodyType == 2 && stage != 90 && stage != 91) override("Stage_9_car_2");
        if (bodyType == 3 && stage != 91) override("Stage_9_car_3");
        if (bodyType == 4 && stage != 91) override("Stage_9_car_4");
    }
    return out;
}

// Chooses one of three layouts for the expected parts, then works out the picture of the part that
// arrived. The slots are tested in rising order and each later layout hides the earlier ones, so
// the order of the blocks matters.
bool WorkshopDamaged::InitWrongPart() {
    if (!readRows()) return false;
    const auto& in1 = workshop_->incoming_1;
    const auto& in2 = workshop_->incoming_2;
    const auto& in3 = workshop_->incoming_3;
    if (!NamesNoPart(in1)) {
        setPart(correctPart, *in1);
        window_style::setShown(correctPart, true);
        // correctPart2 is a child of correctPart1, so its sprite can be set now; it stays unseen
        // unless the second slot turns its parent on.
        setPart(correctPart2, *in1);
    }
    if (!NamesNoPart(in2)) {
        setPart(correctPart1, *in2);
        window_style::setShown(correctPart1, true);
        window_style::setShown(correctPart, false);
    }
    // The row of three replaces both smaller layouts. Its other two pictures are children of
    // correctPart3 and appear with it.
    if (!NamesNoPart(in3)) {
        window_style::setShown(correctPart1, false);
        window_style::setShown(correctPart, false);
        window_style::setShown(correctPart3, true);
        setPart(correctPart3, *in3);
        setPart(correctPart3a, in1.value_or(""));
        setPart(correctPart3b, in2.value_or(""));
    }
    // With no name to look up the popup still opens, showing just the expected parts.
    if (wrongPartName.empty()) return true;
    GameObject* object = world().find(wrongPartName);
    BeltItem* item = object ? object->getComponent<BeltItem>() : nullptr;
    // The item may have left the belt or been removed already. That is no failure: the popup opens
    // without a picture of it.
    if (!item) return true;
    const ArrivedPicture arrived =
        ArrivedPartPicture(dictionaryDb().GetTableData<DictTypes::Car_Parts>(), item->stage, item->bodyType,
                           item->engineType, item->suspensionType, building_->workshop_dict_id);
    if (arrived.overridden) {
        if (GameObject* s = subtitleText.get()) {
            // The localization component is switched off before the label is written; otherwise it
            // could put its own text back when the window starts.
            if (auto* l = s->getComponent<SimpleLocalization>()) l->setEnabled(false);
            setLabel(s, ws::localized("wrong_enter"));
        }
    }
    setPart(wrongPart, arrived.picture);
    return true;
}

// Needs only the item's name, so it doesn't depend on the rows or on the item having been found at
// Init.
void WorkshopDamaged::onRemoveWrongPartsButton() {
    if (isClosing()) return;
    FactoryManager::RemovePart(wrongPartName);
    Hide();
}

// ---------------------------------------------------------------- templates

namespace {

// The card in the middle of the screen with its header, the station's picture and the subtitle.
ui::El card(GameObject& root, WorkshopDamaged& popup, const std::string& titleKey,
            const std::string& subtitleKey, float height) {
    engine::Ref<WorkshopDamaged> self = &popup;
    // The root itself becomes the card, so the header, picture and subtitle are its direct
    // children.
    ui::El win(root);
    win.image("", ws::kPanel).anchor({0.5f, 0.5f}).size(1240, height);
    ui::El title = ws::header(root, [self] {
        if (WorkshopDamaged* p = self.get()) p->Hide();
    });
    // ws::header returns the title's label, so the row is reached as its parent. The offsets -164
    // and -24 make the row 140 high, the height ws::header asks for.
    ui::El(*title.object().parent()).anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).offsets({30, -164}, {-30, -24});
    title.object().addComponent<SimpleLocalization>().GenericKey = titleKey;
    ui::El pic = ws::picture(root, "Picture", "", 300);
    pic.anchor({0.5f, 1}).pivot({0.5f, 1}).pos(0, -180);
    // readRows writes the station's picture through this reference. The picture ends 480 below the
    // top, and the subtitle begins at 500.
    popup.workshopImage = &pic.object();
    ui::El subtitle = ws::label(root, "Subtitle", "", 48);
    // Turns wrapping back on, as ws::label makes one-line texts.
    subtitle.wrap(true)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .offsets({60, -660}, {-60, -500})
        .autoSize(28, 48);
    // An empty key leaves the subtitle to the popup's Init method.
    if (!subtitleKey.empty()) subtitle.object().addComponent<SimpleLocalization>().GenericKey = subtitleKey;
    popup.subtitleText = &subtitle.object();
    return subtitle;
}

// The popup's action button along the bottom: its icon and caption.
ui::El bottomButton(GameObject& root, const std::string& name, engine::Rgba colour, const std::string& icon,
                    const std::string& captionKey, std::function<void()> fn) {
    ui::El b = ws::actionButton(root, name, colour, std::move(fn));
    b.anchor({0.5f, 0}).pivot({0.5f, 0}).size(760, 170).pos(0, 60);
    // The icon ends at 136 from the left edge, and the caption begins at 160.
    ws::picture(b, "Icon", icon, 100).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(36, 0);
    ws::localizedLabel(b, "Label", captionKey, 56).bold().stretch(160, 0, 30, 0).autoSize(28, 56);
    return b;
}

void buildRepair(GameObject& root) {
    // The component comes first because card stores its references in it.
    auto& popup = root.addComponent<WorkshopDamaged>();
    engine::Ref<WorkshopDamaged> self = &popup;
    card(root, popup, "repair_title", "repair_text", 1000);
    ui::El b = ws::actionButton(root, "RepairButton", ws::kBuy, [self] {
        if (WorkshopDamaged* p = self.get()) p->RepairWorkshop();
    });
    b.anchor({0.5f, 0}).pivot({0.5f, 0}).size(860, 170).pos(0, 60);
    ws::picture(b, "Icon", "WorkShops/FixIcon", 100).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(30, 0);
    // The button is split at 55% of its width: the caption stays left of that line, the coin and
    // the price right of it. At 860 wide the line is at 473, the coin runs from 483 to 567 and the
    // price starts at 583.
    ws::localizedLabel(b, "Label", "repair", 56, TextAnchor::MiddleLeft)
        .bold()
        .anchors({0, 0}, {0.55f, 1})
        .offsets({150, 0}, {0, 0})
        .autoSize(28, 56);
    ws::picture(b, "Coin", "Ui/Icons/Coin", 84).anchor({0.55f, 0.5f}).pivot({0, 0.5f}).pos(10, 0);
    // The element is a temporary, but the address taken is that of the game object behind it,
    // which stays in the window.
    popup.GatePrice = &ws::label(b, "Price", "", 60, TextAnchor::MiddleLeft)
                           .bold()
                           .anchors({0.55f, 0}, {1, 1})
                           .offsets({110, 0}, {-24, 0})
                           .autoSize(30, 60)
                           .object();
}

void buildOverloaded(GameObject& root) {
    auto& popup = root.addComponent<WorkshopDamaged>();
    engine::Ref<WorkshopDamaged> self = &popup;
    card(root, popup, "overloaded_title", "", 1000);
    bottomButton(root, "RemovePartsButton", ws::kButton, "Ui/Icons/Remove", "remove_parts", [self] {
        if (WorkshopDamaged* p = self.get()) p->onRemovePartsButton();
    });
}

// An expected part's picture at x in its row (a child of another picture is placed relative to it).
engine::Ref<GameObject> partPicture(GameObject& parent, const std::string& name, float x) {
    ui::El p = ws::picture(parent, name, "", 170);
    // Starts hidden, so that InitWrongPart turns on just the layout it needs.
    p.anchor({0.5f, 0.5f}).pivot({0.5f, 0.5f}).pos(x, 0).active(false);
    return &p.object();
}

void buildWrongPart(GameObject& root) {
    auto& popup = root.addComponent<WorkshopDamaged>();
    engine::Ref<WorkshopDamaged> self = &popup;
    card(root, popup, "wrong_part_title", "wrong_part_text", 1560);
    // Expected parts: one alone, two side by side or three in a row; the groups switch as a whole.
    ws::localizedLabel(root, "ExpectedLabel", "wrong_part_expected", 46, TextAnchor::MiddleLeft)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .offsets({80, -760}, {-80, -690})
        .autoSize(26, 46);
    ui::El expected = ui::image(root, "Expected", "", ws::kRow);
    expected.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).offsets({60, -970}, {-60, -770}).raycast(false);
    popup.correctPart = partPicture(expected, "CorrectPart", 0);
    // Placed at 110 with its child 220 to the left, which puts the pair at 110 and -110 around the
    // row's centre. With pictures 170 wide, a gap of 50 remains.
    popup.correctPart1 = partPicture(expected, "CorrectPart1", 110);
    popup.correctPart2 = partPicture(*popup.correctPart1, "CorrectPart2", -220);
    // partPicture hides what it makes, so a child must be switched on once here; from then on it
    // shows and hides with its parent.
    window_style::setShown(popup.correctPart2, true);
    // The same scheme for three: 220 for the parent, and -220 and 0 for its children.
    popup.correctPart3 = partPicture(expected, "CorrectPart3", 220);
    popup.correctPart3a = partPicture(*popup.correctPart3, "CorrectPart3a", -440);
    popup.correctPart3b = partPicture(*popup.correctPart3, "CorrectPart3b", -220);
    window_style::setShown(popup.correctPart3a, true);
    window_style::setShown(popup.correctPart3b, true);

    ws::localizedLabel(root, "ArrivedLabel", "wrong_part_arrived", 46, TextAnchor::MiddleLeft)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .offsets({80, -1060}, {-80, -990})
        .autoSize(26, 46);
    ui::El arrived = ui::image(root, "Arrived", "", ws::kRow);
    arrived.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).offsets({60, -1270}, {-60, -1070}).raycast(false);
    // Left active, unlike the expected parts: there is one arrived part and no layout to choose.
    ui::El wrong = ws::picture(arrived, "WrongPart", "", 170);
    wrong.anchor({0.5f, 0.5f}).pivot({0.5f, 0.5f});
    popup.wrongPart = &wrong.object();

    bottomButton(root, "RemovePartButton", ws::kButton, "Ui/Icons/Remove", "remove_part", [self] {
        if (WorkshopDamaged* p = self.get()) p->onRemoveWrongPartsButton();
    });
}

} // namespace

// A name that already has a template keeps it, so a repeated call registers nothing twice. The
// builders run later, once for each root made from their template.
void registerWorkshopDamagedTemplates(engine::World& world, const std::string& repairName,
                                      const std::string& overloadedName, const std::string& wrongPartName) {
    if (!world.hasTemplate(repairName)) world.registerTemplate(repairName, buildRepair);
    if (!world.hasTemplate(overloadedName)) world.registerTemplate(overloadedName, buildOverloaded);
    if (!world.hasTemplate(wrongPartName)) world.registerTemplate(wrongPartName, buildWrongPart);
}
