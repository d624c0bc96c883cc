#include "game/gui/gui_templates.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/ui_text_target.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/challenge_windows.hpp"
#include "game/gui/construction_window.hpp"
#include "game/gui/encyclopedia_window.hpp"
#include "game/gui/gate_popup.hpp"
#include "game/gui/idle_bonus_controller.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/new_company.hpp"
#include "game/gui/newspaper_controller.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/rate_windows.hpp"
#include "game/gui/settings_window.hpp"
#include "game/gui/stats_window.hpp"
#include "game/gui/tutorial_controller.hpp"
#include "game/gui/window_style.hpp"
#include "game/gui/workshop_damaged.hpp"
#include "game/gui/workshop_gui.hpp"
#include "game/player/player_data.hpp"

using namespace window_style;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Rgba;
using engine::TextAnchor;

namespace {

constexpr Rgba kMark{230, 60, 50, 255};

// A red dot in the upper-right corner of a button, hidden.
GameObject& mark(GameObject& parent, const std::string& name) {
    ui::El m = ui::image(parent, name, "", kMark);
    // Anchor and pivot share the upper-right corner, so the offset of 6 pushes the dot 6 units
    // past both edges. Without raycast(false) the dot would take taps meant for the button.
    m.anchor({1, 1}).pivot({1, 1}).size(44, 44).pos(6, 6).raycast(false).active(false);
    return m;
}

// One of the HUD's icons ("Ui/Icons/<name>"), drawn in its own colours; taps go to the button under it.
ui::El icon(GameObject& parent, const std::string& name, float size) {
    ui::El i = ui::image(parent, "Icon", "Ui/Icons/" + name);
    i.size(size, size).preserveAspect().raycast(false);
    return i;
}

// A button of the HUD calling a MainGUI handler through a handle: its icon above its caption.
ui::El hudButton(GameObject& parent, const std::string& name, const std::string& caption,
                 const std::string& iconName, engine::Ref<MainGUI> hud, void (MainGUI::*handler)()) {
    // The handler is a member pointer, called only while the handle still resolves, so a tap after
    // the HUD is gone does nothing.
    ui::El b = actionButton(parent, name, "", [hud, handler] {
        if (MainGUI* h = hud.get()) (h->*handler)();
    });
    b.color(kButton).preferred(-1, 170);
    icon(b, iconName, 92).anchor({0.5f, 1}).pivot({0.5f, 1}).pos(0, -8);
    // Long translations shrink to the button's width rather than spill over its edges.
    label(b, "Label", caption, 40)
        .anchors({0, 0}, {1, 0})
        .pivot({0.5f, 0})
        .size(-16, 62)
        .pos(0, 6)
        .autoSize(24, 40);
    return b;
}

// A hidden banner that takes no taps; y is its offset from the top edge, so it is negative. The
// label's left inset of 120 leaves room for a picture such as the broken alert's, which ends at 10
// + 100 = 110.
ui::El alert(GameObject& parent, const std::string& name, Rgba colour, const std::string& caption, float y) {
    ui::El a = ui::image(parent, name, "", colour);
    a.anchor({0.5f, 1}).pivot({0.5f, 1}).size(700, 140).pos(0, y).raycast(false).active(false);
    label(a, "Label", caption, 48).stretch(120, 10, 20, 10);
    return a;
}

void buildHud(GameObject& hudObject) {
    MainGUI& hud = hudObject.addComponent<MainGUI>();
    // The button closures copy this handle and not the reference above, because they outlive this
    // function.
    engine::Ref<MainGUI> h = &hud;
    ui::El root(hudObject);
    root.stretch();

    // Money, keys, profit and date along the top.
    ui::El top = ui::image(hudObject, "TopBar", "", kPanel);
    top.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 220).pos(0, 0);
    ui::El money = actionButton(top, "Money", "", [h] {
        if (MainGUI* m = h.get()) m->onStoreClick();
    });
    // The block is stretched over the bar's height, so -40 is taken off it: 220 - 40 = 180. The
    // blocks on the left follow each other with gaps of 20: money from 20 to 440, keys from 460 to
    // 720, profit from 740 to 1070. Widening one means moving those after it.
    money.color({40, 48, 66, 255}).anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(420, -40).pos(20, 0);
    icon(money, "Coin", 110).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(10, 0);
    hud.moneyValue =
        &label(money, "MoneyValue", "0", 64, TextAnchor::MiddleLeft).stretch(120, 0, 10, 0).object();
    hud.freeCoinNotification = &mark(money, "FreeCoinMark");

    ui::El keys = ui::image(top, "Keys", "", {40, 48, 66, 255});
    keys.anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(260, -40).pos(460, 0).raycast(false);
    icon(keys, "Key", 90).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(10, 0);
    hud.keysValue =
        &label(keys, "KeysValue", "0", 60, TextAnchor::MiddleLeft).stretch(100, 0, 10, 0).object();

    ui::El profit = ui::panel(top, "Profit");
    profit.anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(330, -40).pos(740, 0);
    hud.profitPerMinute = &label(profit, "ProfitValue", "0", 48, TextAnchor::MiddleLeft).stretch().object();

    ui::El date = ui::panel(top, "Date");
    date.anchors({1, 0}, {1, 1}).pivot({1, 0.5f}).size(330, -40).pos(-20, 0);
    hud.dateBlock = &date.object();
    // The anchors at 0.5 split the date block into halves, the month above and the year below.
    ui::El month = label(date, "Month", "", 44, TextAnchor::MiddleRight);
    month.anchors({0, 0.5f}, {1, 1}).insets(0, 0, 0, 0);
    hud.monthValueText = &month.object();
    ui::El year = label(date, "Year", "", 56, TextAnchor::MiddleRight);
    year.anchors({0, 0}, {1, 0.5f}).insets(0, 0, 0, 0);
    hud.yearValueText = &year.object();

    // The quest bar under the top bar.
    ui::El questArea = ui::panel(hudObject, "QuestArea");
    // Starts 20 below the 220 high top bar and ends at 240 + 110 = 350. The challenge blocks below
    // depend on that end. The width of -80 leaves 40 free on each side.
    questArea.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-80, 110).pos(0, -240);
    ui::El bar = actionButton(questArea, "QuestBar", "", [h] {
        if (MainGUI* m = h.get()) m->onQuestsClick();
    });
    bar.color({30, 30, 30, 200}).stretch();
    // The quests icon tells what the bar measures: the main quest's progress.
    icon(bar, "Quests", 94).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(12, 0);
    ui::El fill = ui::image(bar, "Fill", "", kBarFill);
    // The left inset of 118 keeps the fill clear of the icon, which ends at 12 + 94 = 106. The
    // fill amount starts at 0 and grows from the left.
    fill.stretch(118, 8, 8, 8)
        .filled(engine::FillMethod::Horizontal, 0.0f, engine::FillOrigin::kLeft)
        .raycast(false);
    // MainGUI gets the bar itself here, while the mode sets at the end hold the area around it.
    // The bar's own visibility is thus kept apart from the mode's.
    hud.questProgress = &bar.object();
    hud.questProgressFill = fill.object().getComponent<engine::UiImage>();
    hud.questNotification = &mark(bar, "QuestMark");
    bar.active(false);

    // The button column on the right.
    ui::El column = ui::vstack(hudObject, "RightButtons", 24);
    column.anchor({1, 0.5f}).pivot({1, 0.5f}).size(300, 1200).pos(-20, 0);
    hud.rightButtonsContainer = &column.object();
    ui::El manager = hudButton(column, "ManagerButton", localizedOr("staff", "Staff"), "Staff", h,
                               &MainGUI::onManagerClick);
    hud.managerButton = &manager.object();
    hud.managerNotification = &mark(manager, "ManagerMark");
    // Hidden from the start; MainGUI holds the handle needed to show it. The challenge and exit
    // buttons below work the same way.
    manager.active(false);
    ui::El challenges = hudButton(column, "ChallengesButton", localizedOr("challenges", "Challenges"),
                                  "Challenges", h, &MainGUI::onChallengesClick);
    hud.challengesButton = &challenges.object();
    challenges.active(false);
    // Leads to the same handler as a tap on the quest bar, so the quests stay reachable while that
    // bar is hidden.
    hud.questsButton = &hudButton(column, "QuestsButton", localizedOr("quests", "Quests"), "Quests", h,
                                  &MainGUI::onQuestsClick)
                            .object();
    ui::El exit = hudButton(column, "ExitChallengeButton", localizedOr("exit_challenge", "Exit"), "Exit", h,
                            &MainGUI::ExitChallenge);
    hud.exitChallengeButton = &exit.object();
    exit.active(false);
    hud.settingsButton = &hudButton(column, "SettingsButton", localizedOr("settings", "Settings"), "Settings",
                                    h, &MainGUI::onSettingsClick)
                              .object();
    ui::El stats = hudButton(column, "StatsButton", localizedOr("statistics", "Statistics"), "Stats", h,
                             &MainGUI::onStatsClick);
    // Only the mark is handed to MainGUI; the statistics button itself is always part of the
    // column.
    hud.exclBullet = &mark(stats, "PrizeMark");

    // The running challenge's block, one per challenge type (element 0 unused).
    hud.challengeInfoBlocks.emplace_back();
    // Appending the types in order after the empty element makes the index equal to the type: type
    // 3 sits at challengeInfoBlocks[3]. A new type has to be appended in sequence too.
    for (int type = 1; type <= 5; ++type) {
        ui::El block = actionButton(hudObject, "ChallengeInfo" + std::to_string(type), "", [h] {
            if (MainGUI* m = h.get()) m->ShowCurrentChallegeInfo();
        });
        // All five blocks share one place, 20 below the quest area's end at 350, so showing two at
        // once would overlap them.
        block.color(kPanel).anchor({0, 1}).pivot({0, 1}).size(560, 200).pos(20, -370).active(false);
        auto& info = block.object().addComponent<ChallengeInfoBlock>();
        // Money goals show a coin and the hold-out goal a timer; part goals show their part (Init).
        const char* picture = type == 1 || type == 3 ? "Ui/Icons/Coin"
                              : type == 5            ? "Ui/Challenges/Timer1"
                                                     : "";
        ui::El img = ui::image(block, "Image", picture, engine::colors::kWhite);
        img.anchor({0, 0.5f}).pivot({0, 0.5f}).size(160, 160).pos(20, 0).preserveAspect().raycast(false);
        info.challengeImage = img.object().getComponent<engine::UiImage>();
        // The pivots place the texts around the block's middle line: the two numbers stand on it
        // and the year hangs below. The current number spans 190 to 390 and is right-aligned, the
        // target spans 390 to 560 and is left-aligned, so they meet at 390 and read as a pair.
        info.currentNumber = &label(block, "Current", "0", 56, TextAnchor::MiddleRight)
                                  .anchor({0, 0.5f})
                                  .pivot({0, 0})
                                  .size(200, 80)
                                  .pos(190, 0)
                                  .object();
        info.targetNumber = &label(block, "Target", "", 48, TextAnchor::MiddleLeft)
                                 .anchor({0, 0.5f})
                                 .pivot({0, 0})
                                 .size(170, 80)
                                 .pos(390, 0)
                                 .object();
        info.yearNumber = &label(block, "Year", "", 44, TextAnchor::MiddleCenter)
                               .anchor({0, 0.5f})
                               .pivot({0, 1})
                               .size(370, 70)
                               .pos(190, 0)
                               .object();
        hud.challengeInfoBlocks.emplace_back(&info);
    }

    // The name of a tapped workshop, the alerts and the frame rate.
    ui::El name = label(hudObject, "WorkshopName", "", 64);
    name.anchor({0.5f, 1}).pivot({0.5f, 1}).size(1200, 100).pos(0, -380).active(false);
    hud.workshopName = &name.object();
    // The alerts stack downwards in steps of 160, their height of 140 plus a gap of 20: -500,
    // -660, -820. The broken and repaired alerts share the first place.
    ui::El broken =
        alert(hudObject, "BrokenAlert", {200, 60, 40, 240}, localizedOr("broken", "Broken"), -500);
    hud.brokenAlert = &broken.object();
    // Created without a picture; one is set later through brokenAlertImage.
    ui::El brokenImage = ui::image(broken, "Image", "", engine::colors::kWhite);
    brokenImage.anchor({0, 0.5f}).pivot({0, 0.5f}).size(100, 100).pos(10, 0).preserveAspect().raycast(false);
    hud.brokenAlertImage = brokenImage.object().getComponent<engine::UiImage>();
    hud.repairedAlert =
        &alert(hudObject, "RepairedAlert", {60, 160, 80, 240}, localizedOr("repaired", "Repaired"), -500)
             .object();
    ui::El defective = alert(hudObject, "DefectiveAlert", {210, 130, 40, 240},
                             localizedOr("defective", "Defective part"), -660);
    // Unlike the other alerts this one stays active, and its animator decides whether it is seen.
    defective.active(true);
    auto& defectiveAnim = defective.object().addComponent<engine::WindowAnimator>();
    // Starting the hide animation and finishing it at once puts the alert in its hidden end state,
    // so it does not play its exit when the scene opens. finish has to follow play, as it
    // completes what play started.
    defectiveAnim.play("DefectiveAlertHide");
    defectiveAnim.finish();
    hud.defectiveAlert = &defective.object();
    hud.parkingAlert = &alert(hudObject, "ParkingAlert", {150, 60, 160, 240},
                              localizedOr("parking_full", "Parking full"), -820)
                            .object();
    ui::El fps = label(hudObject, "FPS", "", 36, TextAnchor::UpperLeft);
    fps.anchor({0, 0}).pivot({0, 0}).size(200, 60).pos(10, 10).active(false);
    hud.fpsText = &fps.object();

    // The element sets of the four modes.
    ui::El bottom = ui::panel(hudObject, "BottomBar");
    bottom.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(0, 240).pos(0, 0);
    // The build button belongs to the floor, which opens the menu through the HUD.
    ui::El build = actionButton(bottom, "BuildButton", "", [h] {
        MainGUI* m = h.get();
        if (!m) return;
        // The floor is looked up at each tap. When the scene has none, the HUD opens the
        // construction menu directly.
        if (FactoryManager* fm = FactoryManager::Find(m->world()))
            fm->OnShowBuildButtons();
        else
            m->onConstructionClick();
    });
    build.color(kButton).anchor({0.5f, 0.5f}).size(420, 170);
    icon(build, "Build", 130).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(20, 0);
    // The left inset of 160 clears the icon, which ends at 20 + 130 = 150.
    label(build, "Label", localizedOr("build", "Build"), 52).stretch(160, 8, 12, 8).autoSize(28, 52);
    // The build-mode buttons act on the floor controller of the scene.
    // Each shows its icon above its caption; the rotate buttons show only their arrow icon.
    auto floorButton = [](GameObject& parentBar, const std::string& buttonName, const std::string& caption,
                          const std::string& iconName, void (FactoryManager::*handler)()) {
        // The closure keeps the world and not the bar, and looks for the floor at each tap. No
        // floor has to exist while the HUD is being built, and a tap without one does nothing.
        engine::World* w = &parentBar.world();
        ui::El b = actionButton(parentBar, buttonName, "", [w, handler] {
            if (FactoryManager* fm = FactoryManager::Find(*w)) (fm->*handler)();
        });
        b.color(kButton).preferred(240, -1);
        // An empty caption selects the icon-only form used by the rotate buttons, which returns
        // before any label is made.
        if (caption.empty()) {
            // Turning a piece twice in a row turns it twice.
            b.get<ButtonAdvanced>().instantRepeat = true;
            icon(b, iconName, 130).anchor({0.5f, 0.5f});
            return b;
        }
        icon(b, iconName, 90).anchor({0.5f, 1}).pivot({0.5f, 1}).pos(0, -6);
        label(b, "Label", caption, 44)
            .anchors({0, 0}, {1, 0})
            .pivot({0.5f, 0})
            .size(-12, 58)
            .pos(0, 4)
            .autoSize(24, 44);
        return b;
    };
    // Captures hudObject by reference, so it must not be kept beyond this function. The bars it
    // makes start hidden and share one place above the bottom edge.
    auto modeBar = [&](const std::string& barName) {
        ui::El b = ui::hstack(hudObject, barName, 30);
        b.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-80, 200).pos(0, 20).padding({0, 0, 20, 20});
        b.childAlign(TextAnchor::MiddleCenter);
        b.active(false);
        return b;
    };
    // The order of the calls is the order in the row, which puts the two rotate buttons at its
    // outer ends.
    ui::El construction = modeBar("ConstructionBar");
    floorButton(construction, "RotateLeft", "", "RotateLeft", &FactoryManager::OnRoateLeft);
    floorButton(construction, "Cancel", localizedOr("cancel", "Cancel"), "Cancel",
                &FactoryManager::OnCancelBuild);
    floorButton(construction, "Confirm", localizedOr("confirm", "OK"), "Confirm", &FactoryManager::OnBuild);
    floorButton(construction, "RotateRight", "", "RotateRight", &FactoryManager::OnRoateRight);
    ui::El modification = modeBar("ModificationBar");
    floorButton(modification, "RotateLeft", "", "RotateLeft", &FactoryManager::OnRoateLeft);
    floorButton(modification, "Move", localizedOr("move", "Move"), "Move", &FactoryManager::OnMoveBuilding);
    floorButton(modification, "Remove", localizedOr("remove", "Remove"), "Remove",
                &FactoryManager::OnRemoveBuilding);
    floorButton(modification, "Cancel", localizedOr("cancel", "Cancel"), "Cancel",
                &FactoryManager::OnCancelBuild);
    floorButton(modification, "RotateRight", "", "RotateRight", &FactoryManager::OnRoateRight);
    ui::El massDelete = ui::image(hudObject, "MassDeleteBar", "", kPanel);
    massDelete.anchor({0.5f, 0}).pivot({0.5f, 0}).size(1000, 200).pos(0, 20).active(false);
    ui::El selected = ui::panel(massDelete, "ObjectsSelected");
    // The counter takes the left 30 percent of the bar, 300 of its 1000 units, and the buttons
    // take the rest. The 0.3 here and in the buttons' anchors must change together.
    selected.anchors({0, 0}, {0.3f, 1}).insets(0, 0, 0, 0);
    hud.objectsSelected = &selected.object();
    hud.objectsSelectedValue = &label(selected, "Value", "0", 60).stretch().object();
    // The counter is hidden separately from its bar, so showing the bar does not yet show a count.
    selected.active(false);
    ui::El massButtons = ui::hstack(massDelete, "Buttons", 30);
    massButtons.anchors({0.3f, 0}, {1, 1}).insets(0, 20, 20, 20);
    // These are the same handlers as in the modification bar. They receive no arguments, so the
    // floor has to know from its own state what is to be removed or cancelled.
    floorButton(massButtons, "Remove", localizedOr("remove", "Remove"), "Remove",
                &FactoryManager::OnRemoveBuilding);
    floorButton(massButtons, "Cancel", localizedOr("cancel", "Cancel"), "Cancel",
                &FactoryManager::OnCancelBuild);

    // The sets hold whole containers, so a button added to one of these bars follows its mode
    // without further work. The top bar belongs to no set. Set 1 is the only one whose elements
    // start visible.
    hud.GUIModeElements1 = {&bottom.object(), &column.object(), &questArea.object()};
    hud.GUIModeElements2 = {&construction.object()};
    hud.GUIModeElements3 = {&modification.object()};
    hud.GUIModeElements4 = {&massDelete.object()};
}

// The children are created from back to front: the blocker, then the bottom, center and top
// containers. Creating the blocker later would put it over the popups.
void buildPopupLayer(GameObject& layer) {
    PopupGUI& popup = layer.addComponent<PopupGUI>();
    ui::El(layer).stretch();
    // Keeps its raycast, unlike the HUD's decorations, so that while active it catches taps meant
    // for the HUD. The alpha of 110 out of 255 dims the screen without covering it.
    ui::El blocker = ui::image(layer, "ClickBlocker", "", {0, 0, 0, 110});
    blocker.stretch().active(false);
    popup.clickBlocker = &blocker.object();
    popup.layoutBottom = &ui::panel(layer, "LayoutBottom").stretch().object();
    popup.layoutCenter = &ui::panel(layer, "LayoutCenter").stretch().object();
    popup.layoutTop = &ui::panel(layer, "LayoutTop").stretch().object();
}

// The look of a stand-in window around its popup component.
void placeholderLook(GameObject& root, PopupController& popup, const std::string& name) {
    engine::Ref<PopupController> self = &popup;
    ui::El win(root);
    win.image("", kPanel).anchor({0.5f, 0.5f}).size(1100, 640);
    // The message begins at 35 percent of the height, 640 * 0.35 = 224, which is above the close
    // button's upper edge at 50 + 150 = 200.
    label(win, "Message", name + " is not built yet", 56)
        .wrap(true)
        .anchors({0, 0.35f}, {1, 1})
        .insets(40, 40, 40, 0);
    ui::El close = actionButton(win, "CloseButton", "", [self] {
        if (PopupController* p = self.get()) p->Hide();
    });
    close.color(kButton).anchor({0.5f, 0}).pivot({0.5f, 0}).size(440, 150).pos(0, 50);
    label(close, "Label", localizedOr("close", "Close"), 56).stretch();
}

} // namespace

void buildPlaceholderWindow(GameObject& root, const std::string& name) {
    auto& popup = root.addComponent<PopupPlaceholder>();
    popup.windowName = name;
    placeholderLook(root, popup, name);
}

void registerGuiTemplates(engine::World& world) {
    // This object only supplies the names and never joins a scene. The PopupGUI in the popup layer
    // starts with the same defaults, so the names registered here are the ones it looks for.
    const PopupGUI names; // the default template names
    registerConstructionWindowTemplate(world, names.constructionPrefab.name);
    registerSettingsTemplate(world, names.settingsPrefab.name);
    registerRateTemplates(world, names.rateGamePrefab.name, names.ratePrefab.name);
    registerTutorialTemplate(world, names.tutorialPrefab.name);
    registerEncyclopediaTemplate(world);
    registerNewCompanyTemplates(world, names.newCompanyPrefab.name);
    // The names are told apart by position alone, here and in the calls below, so a swapped pair
    // would still compile and attach the wrong window to a name.
    registerNewspaperTemplates(world, names.newspaperPrefab.name, names.newspaperPrefabChallengeFail.name,
                               names.newspaperPrefabChallengeWin.name);
    registerStatsWindowTemplate(world, names.statsPrefab.name);
    registerWorkshopWindowTemplates(world, names.workshopPrefab.name, names.gatesPrefab.name);
    // gatesOpenPrefab is the popup that opens a closed entrance gate; gatesPrefab, in the call
    // above, goes to the workshop windows instead.
    registerGatePopupTemplates(world, names.gatesOpenPrefab.name, names.zoneExpandPrefab.name);
    registerWorkshopDamagedTemplates(world, names.workshopDamagedPrefab.name,
                                     names.workshopOverloadedPrefab.name, names.workshopWrongPartPrefab.name);
    registerBonusWindowTemplates(world, {names.storePrefab.name, names.storePrefabIpad.name,
                                         names.noMoneyPrefab.name, names.noKeysPrefab.name,
                                         kWelcomeBackTemplate, names.managerPrefab.name});
    registerChallengeWindowTemplates(world, names.challengesPrefab.name,
                                     names.showChallengeInfoPopupPrefab.name);
    registerQuestWindowTemplates(world, names.questsPrefab.name, names.newQuestsPrefab.name);
    for (const std::string& n : names.templateNames())
        if (!world.hasTemplate(n)) {
            // Keeps the part after the first slash: "Popups/ZoneExpand" becomes "ZoneExpand".
            // Without a slash, find returns npos, adding 1 wraps to 0, and the whole name is kept.
            std::string shown = n.substr(n.find('/') + 1);
            // The text is captured by value, because the world keeps this builder after the loop's
            // string is gone.
            world.registerTemplate(n, [shown](GameObject& root) { buildPlaceholderWindow(root, shown); });
        }
    if (!world.hasTemplate(kFactoryUiTemplate))
        world.registerTemplate(kFactoryUiTemplate, [](GameObject& root) {
            root.addComponent<engine::Canvas>();
            engine::ensureRect(root);
            // The HUD comes before the popup layer so that the popups lie over it.
            buildHud(ui::panel(root, "HUD"));
            buildPopupLayer(ui::panel(root, "Popups"));
        });
}

// The template has to be registered before instantiate can find it by name. Calling this again
// repeats no registration of the interface template, but it does create a second interface.
GameObject& addFactoryUi(engine::World& world) {
    installGuiHooks();
    registerGuiTemplates(world);
    return world.instantiate(kFactoryUiTemplate);
}

void installGuiHooks() {
    // The game passes four insets and this side applies them. ensureRect comes first, so an object
    // without a rectangle gets one before setRect is called.
    PlayerData::setRectSetter(
        [](GameObject& o, float l, float t, float r, float b) { engine::ensureRect(o).setRect(l, t, r, b); });
    // The event system is fetched at each call, so the hook can be installed before one exists.
    // Until then the pointer counts as not over the UI.
    FactoryManager::isPointerOverUi = [] {
        engine::UiEventSystem* es = engine::UiEventSystem::current();
        return es && es->isPointerOverUi();
    };
}
