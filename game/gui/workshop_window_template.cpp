// The templates of the workshop window, the gate window and the product item.
#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/layout.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/window_style.hpp"
#include "game/gui/workshop_gui.hpp"

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
namespace ws = window_style;

namespace {

// The window's own rectangle along the bottom of the screen, its rows stacked and its height theirs.
void sheet(GameObject& root) {
    // Anchored to both bottom corners with zero extra width, the window spans the screen. The
    // pivot on the bottom edge makes it grow upwards as rows add height.
    ui::El win(root);
    win.image("", ws::kPanel).anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(0, 0).pos(0, 0);
    auto& rows = root.addComponent<engine::VerticalLayoutGroup>();
    rows.spacing = 18;
    rows.padding = {30, 30, 24, 44};
    rows.childControlWidth = true;
    // The group sets the row heights itself, so a row that is added straight to the root states
    // its height with preferred(-1, height) and not with size().
    rows.childControlHeight = true;
    rows.childForceExpandWidth = true;
    rows.childForceExpandHeight = false;
    win.fit(engine::ContentSizeFitter::FitMode::Unconstrained,
            engine::ContentSizeFitter::FitMode::PreferredSize);
}

// The station level: its number, the fill towards the next one and the percent of it.
void levelStrip(GameObject& parent, WorkshopGUI& window) {
    // Laid out from the left in fixed steps: icon 10 to 100, label 116 to 366, number 370 to 480,
    // and the bar from 490 to 10 short of the right edge. Widening one part means moving those
    // after it.
    ui::El strip = ui::panel(parent, "LevelStrip");
    strip.preferred(-1, 96);
    ws::picture(strip, "LevelIcon", "WorkShops/UpgradeIcon", 90)
        .anchor({0, 0.5f})
        .pivot({0, 0.5f})
        .pos(10, 0);
    ws::localizedLabel(strip, "LevelLabel", "station_level", 48, TextAnchor::MiddleLeft)
        .anchors({0, 0}, {0, 1})
        .pivot({0, 0.5f})
        .size(250, 0)
        .pos(116, 0)
        .autoSize(28, 48);
    window.workshopLevelValue = &ws::label(strip, "LevelValue", "1", 60, TextAnchor::MiddleLeft)
                                     .bold()
                                     .anchors({0, 0}, {0, 1})
                                     .pivot({0, 0.5f})
                                     .size(110, 0)
                                     .pos(370, 0)
                                     .object();
    ui::El fill = ws::progressBar(strip, "LevelBar");
    // progressBar hands back the fill, so the bar to be placed is its parent. The window keeps the
    // fill, and the percent text hangs on the bar to span its full width whatever the fill shows.
    GameObject& bar = *fill.object().parent();
    ui::El(bar).anchors({0, 0.5f}, {1, 0.5f}).pivot({0, 0.5f}).offsets({490, -30}, {-10, 30});
    window.workshopLevelFill = &fill.object();
    window.workshopLevelProgress = &ws::label(bar, "LevelProgress", "0%", 40).stretch().object();
}

// One upgrade slot: picture with its kind icon, the two-line name, the progress bar, the buttons.
void slotRow(GameObject& parent, const std::string& name, WorkshopGUI& window, bool gate) {
    // Both windows build their slots here; gate only chooses which handlers the buttons call. The
    // left inset of 250 clears the picture (24 + 200 = 224), and the right inset of 390 clears the
    // buttons (340 + 24 = 364), leaving 26 on each side.
    ui::El row = ui::image(parent, name, "", ws::kRow);
    row.preferred(-1, 250);
    auto& item = row.object().addComponent<WorkshopItem>();
    // The button callbacks keep this Ref and ask it again at each tap, so a tap that comes after
    // the item is gone does nothing.
    engine::Ref<WorkshopItem> self = &item;
    // Rows are appended in build order, so the order of the slotRow calls fixes each slot's index.
    window.workshopSlots.push_back(&row.object());

    ui::El pic = ws::picture(row, "Picture", "", 200);
    pic.anchor({0, 0.5f}).pivot({0, 0.5f}).pos(24, 0);
    item.workshopImage = &pic.object();
    item.workshopTypeIcon =
        &ws::picture(pic, "KindIcon", "", 80).anchor({1, 0}).pivot({1, 0}).pos(12, -6).object();

    // The name takes the upper 58 percent of the row: at a height of 250 it starts at 105, above
    // the bar, which ends at 92.
    item.workshopItemName = &ws::label(row, "Name", "", 46, TextAnchor::MiddleLeft)
                                 .anchors({0, 0.42f}, {1, 1})
                                 .offsets({250, 0}, {-390, -10})
                                 .object();
    ui::El fill = ws::progressBar(row, "Progress");
    GameObject& bar = *fill.object().parent();
    ui::El(bar).anchors({0, 0}, {1, 0}).pivot({0, 0}).offsets({250, 36}, {-390, 92});
    item.progressFill = &fill.object();
    item.progressValue = &ws::label(bar, "ProgressValue", "1 / 10", 38).stretch().object();

    // The buy, video and locked buttons fill this same area. Buy starts visible and the other two
    // hidden; showing one must hide the others, or they overlap.
    ui::El buttons = ui::panel(row, "Buttons");
    buttons.anchor({1, 0.5f}).pivot({1, 0.5f}).size(340, 150).pos(-24, 0);
    ui::El buy = ws::actionButton(buttons, "UpgradeButton", ws::kBuy, [self, gate] {
        if (WorkshopItem* i = self.get()) gate ? i->onUpgradeClickGate() : i->onUpgradeClick();
    });
    buy.stretch();
    ws::picture(buy, "Coin", "Ui/Icons/Coin", 78).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(18, 0);
    item.upgradeButton = &buy.object();
    item.upgradePrice =
        &ws::label(buy, "Price", "", 54).bold().stretch(100, 0, 14, 0).autoSize(28, 54).object();

    ui::El video = ws::actionButton(buttons, "AdsButton", ws::kVideo, [self, gate] {
        if (WorkshopItem* i = self.get()) gate ? i->onAdsClickGate() : i->onAdsClick();
    });
    video.stretch().active(false);
    ws::picture(video, "Video", "Ui/Icons/Video", 78).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(18, 0);
    ws::localizedLabel(video, "Label", "watch_video", 44).stretch(100, 0, 14, 0).autoSize(24, 44);
    item.adsUpgradeButton = &video.object();

    // A plain image without a click action, so a tap on the locked state starts nothing.
    ui::El locked = ui::image(buttons, "LockedButton", "", ws::kLocked);
    locked.stretch().active(false);
    item.lockedButton = &locked.object();
    ui::El lockText = ws::label(locked, "LockText", "", 40);
    lockText.get<engine::Text>().color = ws::kDim;
    lockText.wrap(true).stretch(14, 8, 14, 8).autoSize(24, 40);
    item.lockButtonText = &lockText.object();
}

void buildWorkshopWindow(GameObject& root) {
    // The rows stack in the order they are built here: header, level strip, slots, total rate,
    // products.
    auto& window = root.addComponent<WorkshopGUI>();
    engine::Ref<WorkshopGUI> self = &window;
    sheet(root);
    window.workshopTitle = &ws::header(root, [self] {
                                if (WorkshopGUI* w = self.get()) w->Hide();
                            }).object();
    levelStrip(root, window);
    ui::El slots = ui::vstack(root, "Slots", 16);
    // Slot names count from 1 but workshopSlots from 0, so "Slot3" sits at index 2. The slot
    // number is not stored here: workshopItemType is still 0 after the build.
    for (int n = 1; n <= 3; ++n)
        slotRow(slots, "Slot" + std::to_string(n), window, false);

    // Starts hidden while the product block starts visible; the kinds named by IsCompactKind show
    // this row in place of the products.
    ui::El total = ui::image(root, "TotalSpeed", "", ws::kRow);
    total.preferred(-1, 130).active(false);
    window.totalSpeedBlock = &total.object();
    ws::picture(total, "Icon", "WorkShops/TimeIcon", 84).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(24, 0);
    ws::localizedLabel(total, "Label", "total_rate", 48, TextAnchor::MiddleLeft)
        .anchors({0, 0}, {0.6f, 1})
        .offsets({130, 0}, {0, 0})
        .autoSize(28, 48);
    // Label, value and unit share the row's width as 60, 20 and 20 percent, so a longer text in
    // one part has to shrink rather than push the next.
    window.totalSpeedValue = &ws::label(total, "Value", "0", 60, TextAnchor::MiddleRight)
                                  .bold()
                                  .anchors({0.6f, 0}, {0.8f, 1})
                                  .offsets({0, 0}, {0, 0})
                                  .object();
    window.totalSpeedValue->getComponent<engine::Text>()->color = {126, 255, 177, 255};
    ui::El unit = ws::localizedLabel(total, "Unit", "cars_per_minute", 44, TextAnchor::MiddleLeft);
    unit.anchors({0.8f, 0}, {1, 1}).offsets({16, 0}, {-16, 0}).autoSize(24, 44);
    unit.get<engine::Text>().color = ws::kDim;

    ui::El products = ui::panel(root, "Products");
    // The height of 430 holds the 70 of the label at the top and the 340 of the slider at the
    // bottom, with 20 between them.
    products.preferred(-1, 430);
    window.productSelectBlock = &products.object();
    ws::localizedLabel(products, "Label", "product_choice", 46, TextAnchor::MiddleLeft)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .offsets({10, -70}, {-10, 0})
        .autoSize(26, 46);
    ui::El view = ui::panel(products, "Slider");
    // The mask cuts off the cards that lie outside the view while the content slides under it.
    view.image("", engine::colors::kTransparent)
        .rectMask()
        .anchors({0, 0}, {1, 0})
        .pivot({0.5f, 0})
        .size(0, 340);
    ui::El content = ui::hstack(view, "Content", 20);
    // The content starts at zero width on the view's left edge; the fitter below widens it to the
    // right as cards are added, which gives the scroll its range.
    content.anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(0, 0).pos(0, 0);
    content.expand(false, false);
    content.fit(engine::ContentSizeFitter::FitMode::PreferredSize,
                engine::ContentSizeFitter::FitMode::Unconstrained);
    auto& scroll = view.get<engine::ScrollRect>();
    scroll.content = &content.rect();
    scroll.horizontal = true;
    scroll.vertical = false;
    // This is the moving content and not the masked view around it, so what is parented here
    // scrolls.
    window.carTypeSlider = &content.object();
}

void buildGateWindow(GameObject& root) {
    // The same class serves as the gate window, but only title, level strip and slot are built.
    // productSelectBlock, totalSpeedBlock, totalSpeedValue and carTypeSlider stay null, so code
    // shared by both roles must check them.
    auto& window = root.addComponent<WorkshopGUI>();
    engine::Ref<WorkshopGUI> self = &window;
    sheet(root);
    window.workshopTitle = &ws::header(root, [self] {
                                if (WorkshopGUI* w = self.get()) w->HideGateUpgrade();
                            }).object();
    levelStrip(root, window);
    // Must run before the two sprite lines below, which read the slot and the picture references
    // it fills in.
    slotRow(root, "Slot", window, true);
    // The gate's slot shows the booth and the speed kind.
    WorkshopItem* item = window.workshopSlots.back()->getComponent<WorkshopItem>();
    item->workshopImage->getComponent<engine::UiImage>()->sprite = "WorkShops/Upgrade/Budka";
    item->workshopTypeIcon->getComponent<engine::UiImage>()->sprite = item->ItemTypeSpeed;
}

void buildProductItem(GameObject& root) {
    auto& item = root.addComponent<CarSliderItem>();
    engine::Ref<CarSliderItem> self = &item;
    ui::El card(root);
    // The card is as high as the slider view, 340, so the row of cards fills it without vertical
    // scrolling.
    card.image("", engine::colors::kTransparent).preferred(280, 340).size(280, 340);
    // In the slider a drag scrolls; only a tap chooses.
    auto& button = card.get<ButtonAdvanced>();
    button.isScrollView = true;
    button.onClickAction.add([self] {
        if (CarSliderItem* i = self.get()) i->SelectItem();
    });
    ui::El frame = ui::image(root, "Frame", item.frameDef);
    // The frame covers the whole card, so it lets touches through to the card's own button.
    frame.stretch().raycast(false);
    item.itemFrame = &frame.object();
    // The picture reaches from 24 to 234 below the top edge, which puts its middle at 129; the
    // lock further down is centred at 130 to lie over it.
    item.carImage =
        &ws::picture(root, "CarImage", "", 210).anchor({0.5f, 1}).pivot({0.5f, 1}).pos(0, -24).object();
    item.carName = &ws::label(root, "Name", "", 40)
                        .anchors({0, 0}, {1, 0})
                        .pivot({0.5f, 0})
                        .size(-24, 72)
                        .pos(0, 14)
                        .autoSize(22, 40)
                        .object();
    // Check, lock and quest badge all start hidden, so a new card looks like a plain unlocked one
    // until its state is applied.
    item.checkImage = &ws::picture(root, "Check", "Ui/Icons/Check", 72)
                           .anchor({1, 1})
                           .pivot({1, 1})
                           .pos(-10, -10)
                           .active(false)
                           .object();
    item.lockImage = &ws::picture(root, "Lock", "WorkShops/Construction/Lock", 110)
                          .anchor({0.5f, 1})
                          .pivot({0.5f, 0.5f})
                          .pos(0, -130)
                          .active(false)
                          .object();
    ui::El quest = ui::image(root, "QuestLock", "", ws::kBarBack);
    // Spans 92 to 156 above the bottom edge, just over the name, which ends at 86.
    quest.anchor({0.5f, 0}).pivot({0.5f, 0}).size(170, 64).pos(0, 92).raycast(false).active(false);
    ws::picture(quest, "Icon", "Ui/Icons/Quests", 54).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(8, 0);
    item.questLockImage = &quest.object();
    item.questLockValue = &ws::label(quest, "Value", "", 44).bold().stretch(66, 0, 8, 0).object();
}

} // namespace

void registerWorkshopWindowTemplates(engine::World& world, const std::string& workshopName,
                                     const std::string& gatesName) {
    // Each name is tested on its own, so a repeated call changes nothing and a template registered
    // earlier under one of the names is kept. The product item's name is fixed because carPrefab
    // refers to it.
    if (!world.hasTemplate(workshopName)) world.registerTemplate(workshopName, buildWorkshopWindow);
    if (!world.hasTemplate(gatesName)) world.registerTemplate(gatesName, buildGateWindow);
    if (!world.hasTemplate(kCarSliderItemTemplate))
        world.registerTemplate(kCarSliderItemTemplate, buildProductItem);
}
