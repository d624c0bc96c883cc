#pragma once

// The notices a lower layer of the game raises for the layers above it. The libraries depend one
// way (core, services, player, factory, parking, gui, templates and scenes): the player state, the
// calendar and the floor never call the HUD, a window or the car park; they raise one of these and
// whoever is up there (the HUD and the popup manager from their scene's start, a window while it is
// open, the floor controller while its scene runs) has subscribed. Handlers run in the order they
// subscribed, which is the order the scene starts its parts in.
//
// Not to be confused with the framework's event bus (EventsServer in events_server.hpp), whose hosts
// scene data sets up on the global object; the game raises nothing on it.

#include "engine/core/event.hpp"

#include <string>
#include <variant>

namespace engine {
class GameObject;
}

// The HUD's button sets: the main bar, the build bar, the bar of a selected building, mass delete.
enum class HudMode { Main = 0, Construction = 1, Modification = 2, MassDelete = 3 };

// The HUD's marks beside its buttons.
enum class HudMark { FreeCoins, Manager, Prize };

struct NewspaperRequest {
    int type = 0;
    int id = 0;
    std::string companyName;
    std::string value;
    int companyDictID = 0;
};

// The popups a lower layer asks for, each with what its opener needs.
namespace popup_request {
struct NoMoney {};
struct NewCompany {};
struct Tutorial {
    int step = 0;
};
struct GateUpgrade {
    int gateID = 0;
    int gateType = 0;
};
struct ZoneUnlock {
    int zoneID = 0;
};
struct Workshop {
    int buildingID = 0;
};
struct WorkshopOverloaded {
    int buildingID = 0;
};
struct WorkshopWrongPart {
    int buildingID = 0;
    std::string wrongPartName;
};
struct DefectiveNotification {};
// The car park had no room for a finished car: the HUD's parking-full alert.
struct ParkingFull {};
// The welcome-back offer after that many minutes away.
struct IdleBonus {
    int minutesAway = 0;
};
// The detail popup of a completed quest of the legacy chain.
struct LegacyQuestCompleted {
    int questID = 0;
    int sortID = 0;
    int place = 0;
};
} // namespace popup_request

using PopupRequest =
    std::variant<popup_request::NoMoney, popup_request::NewCompany, popup_request::Tutorial,
                 popup_request::GateUpgrade, popup_request::ZoneUnlock, popup_request::Workshop,
                 popup_request::WorkshopOverloaded, popup_request::WorkshopWrongPart,
                 popup_request::DefectiveNotification, popup_request::ParkingFull, popup_request::IdleBonus,
                 popup_request::LegacyQuestCompleted>;

// The kinds of window whose being open changes what a lower layer does.
enum class WindowRole { NewQuests, QuestDetail };

struct WindowQuery {
    WindowRole role;
    bool open = false;
};

// A finished car at the exit: a car park that takes it sets `taken`; with none the exit sells it.
struct CarHandover {
    engine::GameObject* car = nullptr;
    bool taken = false;
};

struct GameEvents {
    // The registry switched to another factory: the player state reloads, then the calendar.
    static inline engine::Event<> factoryChanged;
    // What the account sync sends has changed (ad revenue, the install source): the player state
    // answers with a sync.
    static inline engine::Event<> accountSyncRequested;

    // Money changed: the HUD, then an open workshop or gate window.
    static inline engine::Event<> moneyChanged;
    static inline engine::Event<> keysChanged;
    // The calendar's date to show: month 1 to 12, year.
    static inline engine::Event<int, int> dateChanged;
    static inline engine::Event<HudMark, bool> hudMarkChanged;
    // The quest bar and its collectable mark.
    static inline engine::Event<> questStatusChanged;
    // A quest of the new line moved on: open quest windows render their cards again.
    static inline engine::Event<> newQuestsChanged;
    // The active quest of the legacy chain moved on: its windows render again.
    static inline engine::Event<> legacyQuestsChanged;
    // The year's statistics rows changed: an open statistics window reads them again.
    static inline engine::Event<> statisticsChanged;

    // The month end drops the floor's scrap; the year end its rewarded coin pile.
    static inline engine::Event<> scrapDropRequested;
    static inline engine::Event<> coinPileRequested;

    static inline engine::Event<const NewspaperRequest&> newspaperRequested;
    static inline engine::Event<const PopupRequest&> popupRequested;
    // Whether a factory scene's popup manager (or a stand-in) takes requests now.
    static bool popupManagerRuns() { return !popupRequested.empty(); }

    static inline engine::Event<HudMode> hudModeRequested;
    // The name of a selected or placed station (its design row id) over the floor, and its end.
    static inline engine::Event<int> workshopNameShown;
    static inline engine::Event<> workshopNameHidden;
    // How many buildings mass delete has picked.
    static inline engine::Event<int> selectionCountChanged;
    // The build menu's button on the HUD was pressed from the floor's side.
    static inline engine::Event<> constructionRequested;

    // A station wore out (its design row id) / the damaged alert can go.
    static inline engine::Event<int> stationDamaged;
    static inline engine::Event<> stationRepaired;

    // A finished car the exit does not sell at once: an active car park takes it.
    static inline engine::Event<CarHandover&> finishedCarAtExit;

    // Every window answers for itself from its creation to its destruction.
    static inline engine::Event<WindowQuery&> windowQuery;
    static bool isWindowOpen(WindowRole role) {
        WindowQuery query{role};
        windowQuery.invoke(query);
        return query.open;
    }
};
