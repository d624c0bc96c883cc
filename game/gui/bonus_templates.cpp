// The templates of the coins window, the no-money, no-keys and welcome-back popups, the staff window
// and the reset question.
#include "game/gui/bonus_windows.hpp"
#include "game/gui/idle_bonus_controller.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/factory_switch.hpp"

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using namespace window_style;

namespace {

// Completed main quests of the first factory that open the second.
constexpr int kSecondFactoryQuests = 25;

// Click handlers capture such a Ref instead of a plain reference and test get() before each call,
// so a click that arrives after the window is gone does nothing.
template <class W> engine::Ref<W> refOf(W& w) {
    return engine::Ref<W>(&w);
}

// A card: a lighter panel of the window's width.
ui::El card(GameObject& parent, const std::string& name, float height) {
    // Only the height is asked for: the -1 leaves the width to the vertical stack that holds the
    // card. A caller may set preferred again, as buildManager does for its taller first card.
    ui::El c = ui::image(parent, name, "", kRow);
    c.preferred(-1, height);
    return c;
}

// ---- the coins window ----

void buildFreeCoins(GameObject& parent, GameStoreController& store, float height) {
    engine::Ref<GameStoreController> self = refOf(store);
    ui::El block = card(parent, "FreeCoins", height);
    // The chest starts out locked and takes no clicks; UpdateFreeButton later swaps its sprite
    // between the two names stored below.
    ui::El chest = ui::image(block, "Chest", "Ui/Store/FreeLocked");
    chest.anchor({0, 0.5f}).pivot({0, 0.5f}).size(300, 300).pos(30, 0).preserveAspect().raycast(false);
    store.freeBlock = chest.object().getComponent<engine::UiImage>();
    store.freeActive = "Ui/Store/FreeActive";
    store.freeLocked = "Ui/Store/FreeLocked";
    // The label spans the card minus 390: 360 on the left, past the chest that ends at 30 + 300 =
    // 330, and 30 on the right. size comes after insets to set the height to 90 while keeping that
    // same -390.
    label(block, "Caption", text("store_free_coins"), 56, TextAnchor::MiddleLeft)
        .anchors({0, 1}, {1, 1})
        .pivot({0, 1})
        .insets(360, 30, 30, 0)
        .size(-390, 90)
        .autoSize(30, 56);
    ui::El amount = ui::panel(block, "Amount");
    amount.anchor({0, 1}).pivot({0, 1}).size(500, 100).pos(360, -130);
    picture(amount, "Coin", "Ui/Icons/Coin", 90).anchor({0, 0.5f}).pivot({0, 0.5f});
    store.freeCoinsAmount =
        &label(amount, "Value", "", 72, TextAnchor::MiddleLeft, kGold).stretch(110, 0, 0, 0).bold().object();

    // The button and WaitFreeBlock below share one corner and one size, so swapping them looks
    // like one control changing state. UpdateFreeButton turns one on and the other off in the same
    // call; both must not be visible together.
    ui::El take = captionButton(block, "GetFreeButton", text("store_collect"), kBuy, [self] {
        if (GameStoreController* s = self.get()) s->getFreeCoins();
    });
    take.anchor({1, 0}).pivot({1, 0}).size(440, 140).pos(-30, 30);
    store.getFreeButton = &take.object();
    ui::El wait = ui::image(block, "WaitFreeBlock", "", kLocked);
    wait.anchor({1, 0}).pivot({1, 0}).size(440, 140).pos(-30, 30).raycast(false);
    label(wait, "Caption", text("store_next_coins"), 40, TextAnchor::MiddleCenter, kDim)
        .anchors({0, 0.5f}, {1, 1})
        .insets(10, 6, 10, 0)
        .autoSize(24, 40);
    store.waitFreeTimer =
        &label(wait, "Timer", "60:00", 60).anchors({0, 0}, {1, 0.55f}).insets(10, 0, 10, 6).bold().object();
    store.waitFreeBlock = &wait.object();
}

// A factory's card: its name, the mark of the current one, its years or its lock, and its buttons.
void buildFactoryCard(GameObject& parent, int factory, int questRequirement, const std::string& title,
                      float height) {
    ui::El c = card(parent, "Factory" + std::to_string(factory), height);
    auto& block = c.object().addComponent<FactoryBlock>();
    engine::Ref<FactoryBlock> self = refOf(block);
    // Both values have to be set before UpdateState runs, since it looks up the factory's row by
    // the first and compares the finished quests with the second. A requirement of 0 is met from
    // the start.
    block.factory_id = factory;
    block.questRequirment = questRequirement;
    // The title is 420 narrower than the card: 40 on the left and 380 on the right. The current
    // mark takes 340 plus a margin of 30 there, so a gap of 10 remains between them.
    label(c, "Title", title, 60, TextAnchor::MiddleLeft)
        .bold()
        .anchors({0, 1}, {1, 1})
        .pivot({0, 1})
        .insets(40, 20, 0, 0)
        .size(-420, 110)
        .autoSize(32, 60);
    ui::El here = ui::image(c, "CurrentBlock", "", kBuy);
    here.anchor({1, 1}).pivot({1, 1}).size(340, 90).pos(-30, -30).raycast(false);
    label(here, "Label", text("store_factory_current"), 40).stretch(10, 0, 10, 0).autoSize(22, 40);
    block.currentBlock = &here.object();

    // ResultsBlock and QuestLock cover nearly the same left part of the card, below the title.
    // UpdateState shows one and hides the other, so move or resize them together.
    ui::El results = ui::panel(c, "ResultsBlock");
    results.anchors({0, 0}, {0.55f, 1}).insets(40, 150, 0, 40);
    // The panel is cut into quarters from the top: caption, current years, caption, record. The
    // anchors are fractions, so the rows follow the card height, which differs between the two
    // store layouts.
    label(results, "NowCaption", text("store_factory_years"), 44, TextAnchor::MiddleLeft, kDim)
        .anchors({0, 0.75f}, {0.6f, 1})
        .insets(0, 0, 0, 0)
        .autoSize(24, 44);
    block.currentValue = &label(results, "CurrentValue", "", 56, TextAnchor::MiddleLeft)
                              .anchors({0, 0.5f}, {1, 0.75f})
                              .insets(0, 0, 0, 0)
                              .object();
    label(results, "RecordCaption", text("store_factory_record"), 44, TextAnchor::MiddleLeft, kDim)
        .anchors({0, 0.25f}, {0.6f, 0.5f})
        .insets(0, 0, 0, 0)
        .autoSize(24, 44);
    block.recordValue = &label(results, "RecordValue", "", 56, TextAnchor::MiddleLeft, kGold)
                             .anchors({0, 0}, {1, 0.25f})
                             .insets(0, 0, 0, 0)
                             .object();
    block.resultsBlock = &results.object();

    ui::El lock = ui::panel(c, "QuestLock");
    lock.anchors({0, 0}, {0.6f, 1}).insets(40, 150, 0, 40);
    label(lock, "Caption", text("store_factory_locked"), 44, TextAnchor::MiddleLeft, kDim)
        .wrap(true)
        .anchors({0, 0.4f}, {1, 1})
        .insets(0, 0, 0, 0)
        .autoSize(24, 44);
    ui::El need = ui::panel(lock, "Need");
    need.anchors({0, 0}, {1, 0.4f}).insets(0, 0, 0, 0);
    picture(need, "Icon", "Ui/Icons/Quests", 100).anchor({0, 0.5f}).pivot({0, 0.5f});
    block.questLockValue = &label(need, "QuestLockValue", "", 64, TextAnchor::MiddleLeft, kGold)
                                .stretch(120, 0, 0, 0)
                                .bold()
                                .object();
    block.questLock = &lock.object();
    lock.active(false);

    // The stack has room for two buttons: 140 + 20 + 140 = 300 of the 320. With LowerCenter a lone
    // button sits at the bottom, so ChooseButton has the same place on both cards.
    ui::El buttons = ui::vstack(c, "Buttons", 20);
    buttons.anchors({1, 0}, {1, 0}).pivot({1, 0}).size(440, 320).pos(-30, 30);
    buttons.childAlign(TextAnchor::LowerCenter);
    // Only the first factory's card gets the reset button; FactoryBlock::ResetProgress goes back
    // to kFirstFactory whatever card it is called on.
    if (factory == kFirstFactory) {
        ui::El reset = captionButton(buttons, "ResetButton", text("reset_progress"), kDanger, [self] {
            if (FactoryBlock* b = self.get()) b->askResetProgress();
        });
        reset.preferred(-1, 140);
    }
    ui::El choose = captionButton(buttons, "ChooseButton", text("store_factory_choose"), kBuy, [self] {
        if (FactoryBlock* b = self.get()) b->chooseFactory();
    });
    choose.preferred(-1, 140);
    block.chooseButton = &choose.object();
}

// Tall screens get roomier cards; on a wide one (compact) the window fits under the HUD's top bar.
void buildStore(GameObject& root, bool compact) {
    auto& store = root.addComponent<GameStoreController>();
    const float free = compact ? 340.0f : 400.0f;
    const float factory = compact ? 470.0f : 540.0f;
    // The height is the sum of what the window holds: 190 above the cards, the free card, two
    // factory cards, two gaps of 30 and 40 at the bottom. Compact gives 190 + 340 + 940 + 60 + 40
    // = 1570, tall gives 1770. The 190, 30 and 40 appear again in the stack below and must change
    // together.
    ui::El win = windowPanel(root, store, text("store_title"), 1340, 190 + free + 2 * factory + 2 * 30 + 40);
    ui::El rows = ui::vstack(win, "Rows", 30);
    rows.stretch(40, 190, 40, 40);
    buildFreeCoins(rows, store, free);
    buildFactoryCard(rows, kFirstFactory, 0, text("store_factory_first"), factory);
    buildFactoryCard(rows, kSecondFactory, kSecondFactoryQuests, text("store_factory_second"), factory);
}

// ---- the no-money and no-keys popups ----

void buildNoMoney(GameObject& root, const std::string& titleKey, const std::string& messageKey) {
    // One controller and one layout serve both popups; the callers differ only in the two text
    // keys, which are resolved when the window is built.
    auto& popup = root.addComponent<NoMoneyPopup>();
    engine::Ref<NoMoneyPopup> self = refOf(popup);
    ui::El win = windowPanel(root, popup, text(titleKey), 1200, 1000);
    label(win, "Message", text(messageKey), 50)
        .wrap(true)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .size(-120, 200)
        .pos(0, -180);
    // Measured from the bottom, the offer covers 230 to 570 and the shop button 50 to 200.
    // NoMoneyPopup::start hides the whole panel when no video can be shown; the shop button hangs
    // on the window instead, so it stays.
    ui::El offer = ui::image(win, "VideoOffer", "", kRow);
    offer.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-80, 340).pos(0, 230).raycast(false);
    ui::El amount = ui::panel(offer, "Amount");
    amount.anchor({0.5f, 1}).pivot({0.5f, 1}).size(500, 120).pos(0, -20);
    picture(amount, "Coin", "Ui/Icons/Coin", 100).anchor({0, 0.5f}).pivot({0, 0.5f});
    popup.bonusAmount = &label(amount, "BonusAmount", "", 80, TextAnchor::MiddleLeft, kGold)
                             .stretch(120, 0, 0, 0)
                             .bold()
                             .object();
    ui::El watch = videoButton(offer, "AdsButton", text("watch_video"), [self] {
        if (NoMoneyPopup* p = self.get()) p->AdsClick();
    });
    watch.anchor({0.5f, 0}).pivot({0.5f, 0}).size(640, 150).pos(0, 30);
    popup.videoOffer = &offer.object();
    ui::El shop = captionButton(win, "ShopButton", text("shop"), kButton, [self] {
        if (NoMoneyPopup* p = self.get()) p->ShopClick();
    });
    shop.anchor({0.5f, 0}).pivot({0.5f, 0}).size(640, 150).pos(0, 50);
}

// ---- the welcome-back popup ----

void buildIdleBonus(GameObject& root) {
    auto& popup = root.addComponent<IdleBonusController>();
    engine::Ref<IdleBonusController> self = refOf(popup);
    ui::El win = windowPanel(root, popup, text("welcome_back_title"), 1240, 1400);
    ui::El logo = ui::image(win, "Logo", "");
    logo.anchor({0.5f, 1}).pivot({0.5f, 1}).size(260, 260).pos(0, -170).preserveAspect().raycast(false);
    popup.logoImage = logo.object().getComponent<engine::UiImage>();
    popup.descText = &label(win, "Description", "", 50)
                          .wrap(true)
                          .anchors({0, 1}, {1, 1})
                          .pivot({0.5f, 1})
                          .size(-120, 220)
                          .pos(0, -450)
                          .object();
    // From the top of the 1400 window, the logo covers 170 to 430 and the description 450 to 670.
    // This panel sits 420 to 720 above the bottom, so it starts 680 from the top; a taller
    // description would run into it.
    ui::El gains = ui::image(win, "Gains", "", kRow);
    gains.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-80, 300).pos(0, 420).raycast(false);
    ui::El money = ui::panel(gains, "Money");
    money.anchors({0, 0}, {0.5f, 1}).insets(40, 30, 0, 30);
    picture(money, "Coin", "Ui/Icons/Coin", 110).anchor({0, 0.5f}).pivot({0, 0.5f});
    popup.moneyValue = &label(money, "MoneyValue", "", 80, TextAnchor::MiddleLeft, kGold)
                            .stretch(130, 0, 0, 0)
                            .bold()
                            .object();
    ui::El parts = ui::panel(gains, "Parts");
    parts.anchors({0.5f, 0}, {1, 1}).insets(20, 30, 40, 30);
    picture(parts, "Part", "WorkShops/Upgrade/MetalBrick", 110).anchor({0, 0.5f}).pivot({0, 0.5f});
    popup.partsValue =
        &label(parts, "PartsValue", "", 80, TextAnchor::MiddleLeft).stretch(130, 0, 0, 0).bold().object();

    ui::El buttons = ui::hstack(win, "Buttons", 40);
    buttons.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-80, 170).pos(0, 60);
    buttons.childAlign(TextAnchor::MiddleCenter);
    captionButton(buttons, "TakeButton", text("take"), kBuy, [self] {
        if (IdleBonusController* p = self.get()) p->rewardListener();
    }).preferred(460, 150);
    ui::El twice = videoButton(buttons, "DoubleButton", text("take_double"), [self] {
        if (IdleBonusController* p = self.get()) p->GetRewardAds();
    });
    twice.preferred(560, 150);
    popup.doubleButton = &twice.object();
}

// ---- the staff window ----

// A staff member's card: picture, name and what they do; returns the card.
ui::El staffCard(GameObject& parent, const std::string& name, const std::string& icon,
                 const std::string& title, const std::string& duty) {
    ui::El c = card(parent, name, 330);
    picture(c, "Icon", icon, 200).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(30, 0);
    // Title and duty both stop 380 short of the right edge, which clears the 340 wide tag and its
    // margin of 30. For the title that is 260 on the left plus 380, hence -640.
    label(c, "Title", title, 56, TextAnchor::MiddleLeft)
        .bold()
        .anchors({0, 1}, {1, 1})
        .pivot({0, 1})
        .insets(260, 30, 0, 0)
        .size(-640, 90)
        .autoSize(30, 56);
    label(c, "Duty", duty, 42, TextAnchor::UpperLeft, kDim)
        .wrap(true)
        .anchors({0, 0}, {1, 1})
        .insets(260, 130, 380, 20)
        .autoSize(24, 42);
    return c;
}

// The "at work" tag at the right of a card.
ui::El workingTag(GameObject& card, const std::string& name, engine::Rgba colour) {
    ui::El tag = ui::image(card, name, "", colour);
    tag.anchor({1, 0.5f}).pivot({1, 0.5f}).size(340, 200).pos(-30, 0).raycast(false);
    return tag;
}

void buildManager(GameObject& root) {
    auto& window = root.addComponent<AssignManager>();
    engine::Ref<AssignManager> self = refOf(window);
    // The rows have 2000 - 190 - 40 = 1770 to use, and the four cards need 420 + 3 * 330 + 3 * 30
    // = 1500.
    ui::El win = windowPanel(root, window, text("staff"), 1340, 2000);
    ui::El rows = ui::vstack(win, "Rows", 30);
    rows.stretch(40, 190, 40, 40);

    ui::El temp = staffCard(rows, "TempManagerBlock", "Ui/Icons/Staff", text("staff_temp_manager"),
                            text("staff_temp_manager_duty"));
    // This replaces the 330 set by staffCard. The extra 90 equals the height of the Terms row at
    // the bottom of the card.
    temp.preferred(-1, 420);
    ui::El terms = ui::panel(temp, "Terms");
    terms.anchors({0, 0}, {0, 0}).pivot({0, 0}).size(500, 90).pos(260, 20);
    window.tempProfitValue = &label(terms, "TempProfitValue", "", 52, TextAnchor::MiddleLeft, kGold)
                                  .anchors({0, 0}, {0.45f, 1})
                                  .insets(0, 0, 0, 0)
                                  .bold()
                                  .object();
    window.tempTimeValue = &label(terms, "TempTimeValue", "", 52, TextAnchor::MiddleLeft)
                                .anchors({0.45f, 0}, {1, 1})
                                .insets(0, 0, 0, 0)
                                .object();
    // The hire button and the two tags below lie over each other at the right of the card.
    // RedrawWindow shows at most one of them, depending on whether the temporary manager can be
    // hired, works or rests.
    ui::El hire = videoButton(temp, "TempGetButton", text("staff_hire"), [self] {
        if (AssignManager* w = self.get()) w->AdsClick();
    });
    hire.anchor({1, 0.5f}).pivot({1, 0.5f}).size(340, 150).pos(-30, 0);
    window.tempGetButton = &hire.object();
    ui::El working = workingTag(temp, "TempWorkingBlock", kBuy);
    label(working, "Caption", text("staff_working"), 40)
        .anchors({0, 0.5f}, {1, 1})
        .insets(10, 10, 10, 0)
        .autoSize(22, 40);
    window.timerWork =
        &label(working, "TimerWork", "", 60).anchors({0, 0}, {1, 0.5f}).insets(10, 0, 10, 10).bold().object();
    window.tempWorkingBlock = &working.object();
    ui::El resting = workingTag(temp, "TempWaitingBlock", kLocked);
    label(resting, "Caption", text("staff_resting"), 40, TextAnchor::MiddleCenter, kDim)
        .anchors({0, 0.5f}, {1, 1})
        .insets(10, 10, 10, 0)
        .autoSize(22, 40);
    window.timerWait =
        &label(resting, "TimerWait", "", 60).anchors({0, 0}, {1, 0.5f}).insets(10, 0, 10, 10).bold().object();
    window.tempWaitingBlock = &resting.object();

    // Capturing by reference holds because the lambda is called only within this function, while
    // rows still exists. It returns the card and its tag, so the caller can keep the one it needs.
    auto permanent = [&](const std::string& name, const std::string& icon, const std::string& titleKey,
                         const std::string& dutyKey) {
        ui::El c = staffCard(rows, name, icon, text(titleKey), text(dutyKey));
        ui::El tag = workingTag(c, "WorkingBlock", kBuy);
        label(tag, "Caption", text("staff_working"), 48).stretch(10, 10, 10, 10).autoSize(24, 48);
        return std::pair<ui::El, ui::El>{c, tag};
    };
    // The manager needs both references: RedrawWindow moves this card to the end of the stack, so
    // the order on screen differs from the build order here.
    auto [manager, managerTag] =
        permanent("ManagerBlock", "Ui/Icons/Staff", "staff_manager", "staff_manager_duty");
    window.ManagerBlock = &manager.object();
    window.WorkingBlock = &managerTag.object();
    window.ProfitValue = &label(manager, "ProfitValue", "", 52, TextAnchor::MiddleLeft, kGold)
                              .anchor({0, 0})
                              .pivot({0, 0})
                              .size(300, 80)
                              .pos(260, 20)
                              .bold()
                              .object();
    // Only the tag is handed to the window, since RedrawWindow does nothing else with this card;
    // the same goes for the parkman below.
    auto [technic, technicTag] =
        permanent("TechnicBlock", "Ui/Icons/Settings", "staff_technician", "staff_technician_duty");
    (void)technic;
    window.WorkingBlockTechnic = &technicTag.object();
    auto [parkman, parkmanTag] =
        permanent("ParkmanBlock", "Ui/Icons/Exit", "staff_parkman", "staff_parkman_duty");
    (void)parkman;
    window.WorkingBlockParkman = &parkmanTag.object();
}

// ---- the reset question ----

void buildResetConfirm(GameObject& root) {
    // The template carries neither the message nor the action; showResetConfirm sets both on each
    // new window before it is shown.
    auto& popup = root.addComponent<ResetConfirmPopup>();
    engine::Ref<ResetConfirmPopup> self = refOf(popup);
    ui::El win = windowPanel(root, popup, text("reset_confirm_title"), 1160, 820);
    popup.message =
        &label(win, "Message", "", 48).wrap(true).anchors({0, 0}, {1, 1}).insets(60, 180, 60, 260).object();
    ui::El buttons = ui::hstack(win, "Buttons", 40);
    buttons.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-80, 170).pos(0, 60);
    buttons.childAlign(TextAnchor::MiddleCenter);
    // Cancel only hides the window, so the stored action is not run; ConfirmButton is the one
    // control that leads to it.
    captionButton(buttons, "CancelButton", text("cancel"), kButton, [self] {
        if (ResetConfirmPopup* p = self.get()) p->Hide();
    }).preferred(440, 150);
    captionButton(buttons, "ConfirmButton", text("reset_progress"), kDanger, [self] {
        if (ResetConfirmPopup* p = self.get()) p->Confirm();
    }).preferred(440, 150);
}

// A name that is already taken keeps its first builder, so calling the registration again changes
// nothing, and if two names were equal the one registered earlier would win.
void registerOnce(engine::World& world, const std::string& name, std::function<void(GameObject&)> build) {
    if (!world.hasTemplate(name)) world.registerTemplate(name, std::move(build));
}

} // namespace

// Nothing is built here: a builder runs when its template is instantiated. The lambdas capture
// nothing from names. kResetConfirmTemplate is not passed in, because showResetConfirm looks the
// template up by that constant.
void registerBonusWindowTemplates(engine::World& world, const BonusTemplateNames& names) {
    registerOnce(world, names.store, [](GameObject& root) { buildStore(root, false); });
    registerOnce(world, names.storeIpad, [](GameObject& root) { buildStore(root, true); });
    registerOnce(world, names.noMoney,
                 [](GameObject& root) { buildNoMoney(root, "no_money", "no_money_text"); });
    registerOnce(world, names.noKeys,
                 [](GameObject& root) { buildNoMoney(root, "no_keys", "no_keys_text"); });
    registerOnce(world, names.idleBonus, buildIdleBonus);
    registerOnce(world, names.manager, buildManager);
    registerOnce(world, kResetConfirmTemplate, buildResetConfirm);
}
