#pragma once

#include "engine/core/ref.hpp"
#include "game/gui/popup_controller.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DictTypes {
struct Car_Parts;
struct Workshops;
} // namespace DictTypes
namespace MetricsTypes {
struct buildings;
}
namespace engine {
class World;
}

// The popups of a station in trouble, each from its own template: the repair popup of a worn-out
// station, the overloaded-station popup and the wrong-part popup.
class WorkshopDamaged : public PopupController {
public:
    engine::Ref<engine::GameObject> GatePrice;
    engine::Ref<engine::GameObject> subtitleText;
    engine::Ref<engine::GameObject> workshopImage;
    int repairPrice = 0;
    engine::Ref<engine::GameObject> wrongPart;
    engine::Ref<engine::GameObject> correctPart;
    engine::Ref<engine::GameObject> correctPart1;
    engine::Ref<engine::GameObject> correctPart2;
    engine::Ref<engine::GameObject> correctPart3;
    engine::Ref<engine::GameObject> correctPart3a;
    engine::Ref<engine::GameObject> correctPart3b;
    int buildingID = 0;
    std::string wrongPartName;

    // Set-ups before Show; false (logged) when the station has no buildings or Workshops row, and
    // the popup is not shown.
    bool Init();
    bool InitOverloaded();
    bool InitWrongPart();

    // Buttons.
    void RepairWorkshop();
    void onRemovePartsButton();
    void onRemoveWrongPartsButton();

    // The picture (under "WorkShops/Upgrade/") of an item that reached a station of the wrong kind,
    // and whether a rule of the station overrode it (which changes the subtitle).
    struct ArrivedPicture {
        std::string picture;
        bool overridden = false;
    };
    static ArrivedPicture ArrivedPartPicture(const std::vector<std::shared_ptr<DictTypes::Car_Parts>>& parts,
                                             int stage, int bodyType, int engineType, int suspensionType,
                                             int stationKind);
    // An incoming part column names no part when it is empty, blank or "0".
    static bool NamesNoPart(const std::optional<std::string>& incoming);

private:
    // The station's buildings row and its kind's Workshops row, and its picture.
    bool readRows();
    std::shared_ptr<MetricsTypes::buildings> building_;
    std::shared_ptr<DictTypes::Workshops> workshop_;
};

// Registers the three templates ("Popups/WorkshopDamaged", "Popups/WorkshopOverloaded",
// "Popups/WorkshopWrongPart") unless the world has them.
void registerWorkshopDamagedTemplates(engine::World& world, const std::string& repairName,
                                      const std::string& overloadedName, const std::string& wrongPartName);
