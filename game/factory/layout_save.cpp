// The floor's layout in "factory_save_data": the record and its JSON, the writer, the loader, the
// numbering of buildings and the upgrade levels of placed stations.
#include "game/factory/layout_save.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/station_ids.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/lenient_json.hpp"
#include "game/factory/station_levels.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/player_data.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using BT = BeltHandler;
// A point belongs to a tile when it lies less than this far from the tile's position.
constexpr float kTileReach = 2.0f;
// Saved ids above this are taken for damage, so the id counter can never run over.
constexpr int kMaxSavedUID = 1'000'000'000;
// No floor reaches this far from the origin (world units).
constexpr double kMaxCoordinate = 1.0e6;

DataManager* metrics() {
    return G::O ? G::O->Metrics.get() : nullptr;
}

// ---------------------------------------------------------------- reading the record

int readInt(const nlohmann::json& v) {
    // Whatever cannot be held in an int comes back as kUnreadable, so the caller can keep the
    // entry's place in its array.
    if (v.is_number_integer()) {
        // Asked before the signed read, since a value above the signed 64-bit range would
        // otherwise turn negative. 3000000000 fits the unsigned type but exceeds INT_MAX, so it is
        // unreadable.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            return u <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(u)
                                                            : SaveGameStruct::kUnreadable;
        }
        auto i = v.get<std::int64_t>();
        // INT_MIN is refused although an int could hold it; the test for floating values does the
        // same.
        return i > INT_MIN && i <= INT_MAX ? static_cast<int>(i) : SaveGameStruct::kUnreadable;
    }
    if (v.is_number_float()) {
        // 7.0 gives 7, while 7.5 falls through to kUnreadable.
        double d = v.get<double>();
        // A whole number written with a point still reads.
        if (std::isfinite(d) && d == std::trunc(d) && d > INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    return SaveGameStruct::kUnreadable;
}

// NaN marks a coordinate that is missing, not a number or not finite. It is carried into the
// position record, where the loader's range test fails for it and the building is dropped.
double readDouble(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nan("");
    double d = it->get<double>();
    return std::isfinite(d) ? d : std::nan("");
}

// The array under key; a missing key or another kind of value reads as empty.
const nlohmann::json* arrayAt(const nlohmann::json& j, const char* key, SaveGameStruct::ReadResult& r) {
    auto it = j.find(key);
    if (it == j.end()) {
        // A note in problems does more than feed the log: LoadLayout keeps the stored text aside
        // whenever there is one.
        r.problems.push_back(fmt::format("no \"{}\"", key));
        return nullptr;
    }
    if (!it->is_array()) {
        r.problems.push_back(fmt::format("\"{}\" is not an array", key));
        return nullptr;
    }
    return &*it;
}

void readInts(const nlohmann::json& j, const char* key, std::vector<int>& out,
              SaveGameStruct::ReadResult& r) {
    out.clear();
    const nlohmann::json* a = arrayAt(j, key, r);
    if (!a) return;
    out.reserve(a->size());
    int bad = 0;
    for (const auto& v : *a) {
        // An unreadable entry keeps its place, because the arrays are matched by index: leaving it
        // out would shift each later building onto its neighbour's data.
        out.push_back(readInt(v));
        bad += out.back() == SaveGameStruct::kUnreadable ? 1 : 0;
    }
    if (bad) r.problems.push_back(fmt::format("\"{}\" has {} unreadable entries", key, bad));
}

// ---------------------------------------------------------------- kinds

// The template of a saved building kind; empty for a kind that is never saved on its own.
std::string templateOf(int kind, const FactoryManager& fm) {
    // A kind without a case here yields an empty name, and LoadLayout then puts a turn platform in
    // its place. A new kind needs an entry here and, if it has to be activated after loading, in
    // the loader's switch too.
    switch (kind) {
    case BT::Simple:
        return fm.beltPrefab.name;
    case BT::Rotator:
        return fm.rotatingPlatform.name;
    case BT::TCross:
        return "T-Cross";
    case BT::Cross:
        return "Cross";
    case BT::WorkshopBodyPress:
        return fm.wBodyPress.name;
    case BT::WorkshopWelding:
        return fm.wWelding.name;
    case BT::WorkshopAssembly:
        return "WorkShops/Workshop_assembly";
    case BT::WorkshopPainting:
        return "WorkShops/Workshop_painting";
    case BT::WorkshopSuspensionPress:
        return "WorkShops/Workshop_suspension_press";
    case BT::WorkshopWheels:
        return "WorkShops/Workshop_wheels";
    case BT::WorkshopMotorPress:
        return "WorkShops/Workshop_motor_press";
    case BT::WorkshopMotorAndSuspension:
        return "WorkShops/Workshop_suspensionandmotor";
    case BT::WorkshopBodyAndMotor:
        return "WorkShops/Workshop_bodyandmotor";
    case BT::WorkshopFinalAssembly:
        return "WorkShops/Workshop_final_assembly";
    case BT::Elevator:
        return "Elevator";
    case BT::CrossX3:
        return "CrossX3";
    case BT::ElevatorX2:
        return "ElevatorX2";
    case BT::WorkshopSeatManufacturing:
        return "WorkShops/Workshop_SeatManufacturing";
    case BT::WorkshopScanner:
        return "WorkShops/Workshop_Scanner";
    case BT::WorkshopSeatInstallation:
        return "WorkShops/Workshop_seatInstalling";
    case BT::WorkshopDashboard:
        return "WorkShops/Workshop_dashboard";
    case BT::WorkshopDashboardInstalling:
        return "WorkShops/Workshop_dashboardinstalling";
    default:
        return {};
    }
}

// Left out are buildings not yet placed, entrances and exits, sub-modules, which come with their
// station, and buildings already waiting to be destroyed.
bool isSaved(const BeltHandler& b) {
    return b.isPlaced && !b.isExit && !b.isEntrance && b.entranceID == -1 && !BT::IsSubmodule(b.beltType) &&
           !b.gameObject().pendingDestroy();
}

BeltHandler* belt(const engine::Ref<WorkshopHandler>& w) {
    return BT::AsBelt(w);
}

void activate(const engine::Ref<WorkshopHandler>& w) {
    // A station without this sub-module is passed over.
    if (BeltHandler* b = belt(w)) b->CheckPositionAndActivateBeltPublic();
}

// RotatorTypePoints[i] when i names one of them, else null.
engine::GameObject* sidePoint(const BeltHandler& b, int i) {
    // Saved indices may not fit the template: -1 and anything past the end give null.
    if (i < 0 || static_cast<std::size_t>(i) >= b.RotatorTypePoints.size()) return nullptr;
    return b.RotatorTypePoints[static_cast<std::size_t>(i)].get();
}

// Takes the first tile in list order within reach, which need not be the nearest.
CellSnapper* tileNear(const std::vector<engine::Ref<CellSnapper>>& tiles, glm::vec3 p) {
    for (const auto& t : tiles)
        if (CellSnapper* c = t.get(); c && glm::distance(c->transform().position(), p) < kTileReach) return c;
    return nullptr;
}

// ---------------------------------------------------------------- level tables

void setIfNonZero(int& field, int value) {
    // A zero from a level table means no change: the station keeps the value it has.
    if (value != 0) field = value;
}

// dictID 0 asks for the stations of all kinds. Buildings that carry 0 themselves, the conveyor
// pieces, are never listed, and neither are those waiting to be destroyed.
std::vector<BeltHandler*> placedStations(int dictID) {
    std::vector<BeltHandler*> out;
    if (!engine::World::hasCurrent()) return out;
    for (BeltHandler* b : engine::World::current().findObjectsOfType<BeltHandler>())
        if (b->isPlaced && b->dictID != 0 && (dictID == 0 || b->dictID == dictID) &&
            !b->gameObject().pendingDestroy())
            out.push_back(b);
    return out;
}

// A new station's rows: its kind's levels and its own buildings row.
void giveStationRows(BeltHandler& b) {
    // Rows are added just where they are missing, so loading a floor again keeps the levels and
    // products the player has. The building row is filed under b.UID, which must be final before
    // the call.
    PlayerData* p = G::playerData();
    if (!p || b.dictID == 0) return;
    if (!p->CheckWorkshop(b.dictID)) {
        auto w = std::make_shared<MetricsTypes::workshops>();
        w->workshop_dict_id = b.dictID;
        w->slot1_level = w->slot2_level = w->slot3_level = 1;
        p->AddWorkshop(w);
    }
    bool has = p->CheckBuilding(b.UID);
    engine::logInfo("checkForDouble {}", has ? "True" : "False");
    if (has) return;
    auto row = std::make_shared<MetricsTypes::buildings>();
    row->UID = b.UID;
    row->workshop_dict_id = b.dictID;
    // A new station starts on product 1; UpdateWorkshopLevel, when called with its UID, turns the
    // number into a name.
    row->product_dict_id = 1;
    p->AddBuilding(row);
    p->refreshQuestEvents();
}

// A local time stamp for the name of a kept copy.
std::string stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &tm);
    return buf;
}

// Keeps a stored layout the floor could not take whole, before the next save overwrites it: a file
// in the player's data folder named for the factory and the time. The variables store is no place
// for it, since the names it does not declare are removed when it opens.
void keepAside(const std::string& text) {
    const int factory = G::O ? G::O->getFactoryNumber() : 0;
    try {
        const fs::path dir = engine::Paths::persistentDataPath();
        const std::string base = fmt::format("damaged-layout-factory{}-{}", factory, stamp());
        fs::path file = dir / (base + ".txt");
        // A second copy within the same second gets a number: with the plain name taken, the one
        // ending in -2 is tried, then -3.
        for (int n = 2; fs::exists(file); ++n)
            file = dir / fmt::format("{}-{}.txt", base, n);
        std::ofstream out(file, std::ios::binary);
        out << text;
        // Closed before the check, because buffered text is written out at that point and a full
        // disk may show up only then.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file.string());
        engine::logWarning("LoadGame: the saved layout is kept as it was in {}", file.string());
    } catch (const std::exception& e) {
        // The last resort is the log: it gets the whole text, and the load goes on.
        engine::logError("LoadGame: the saved layout could not be kept aside ({}); its text: {}", e.what(),
                         text);
    }
}

// The tiles a building standing on `tile` claims: that one and those under its anchors.
std::vector<CellSnapper*> claimedTiles(const BeltHandler& b, CellSnapper& tile,
                                       const std::vector<engine::Ref<CellSnapper>>& tiles) {
    // Anchors are looked up at their present place in the world, so the building has to be moved
    // and turned first. An anchor over no tile is ignored, and a tile under two anchors is listed
    // once.
    std::vector<CellSnapper*> out{&tile};
    for (const auto& a : b.anchorsForAdditionalCellSnappers) {
        if (!a) continue;
        CellSnapper* c = tileNear(tiles, a->transform().position());
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

// Takes a building that this load has put on the floor off it again.
void takeOff(BeltHandler& b) {
    // Not placed: nothing loaded after it links to it before it is gone at the end of the frame.
    b.isPlaced = false;
    b.UnlinkFromNeighbours();
    // Turning the markers back on frees the tiles. The loader's claims map is not touched here, so
    // the caller has to release the claims itself.
    if (CellSnapper* c = b.cellSnapper.get()) c->RenderOnOff(true);
    for (auto& r : b.additionalCellSnappers)
        if (CellSnapper* c = r.get()) c->RenderOnOff(true);
    b.world().destroy(b.gameObject());
}

// A failure while loading one building, with the step it reached.
struct StepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// ---------------------------------------------------------------- the record

long long ScaleForSave(double value, int scale) {
    // Rounds to the nearest whole step rather than cutting off: 12.34567 at scale 10000 becomes
    // 123457.
    double scaled = std::nearbyint(value * static_cast<double>(scale));
    // NaN and infinity are stored as 0. The clamp keeps huge values inside the range of long long,
    // beyond which the cast would be undefined.
    if (!std::isfinite(scaled)) return 0;
    return static_cast<long long>(std::clamp(scaled, -9.0e18, 9.0e18));
}

std::string SaveGameStruct::ToJson() const {
    nlohmann::ordered_json j;
    j["buildingID"] = buildingID;
    j["UID"] = UID;
    auto& pos = j["position"] = nlohmann::ordered_json::array();
    for (const Vector& p : position)
        pos.push_back(nlohmann::ordered_json{{"x", p.x}, {"y", p.y}, {"z", p.z}});
    j["rotation"] = rotation;
    j["inputRotationPlatform"] = inputRotationPlatform;
    j["outputRotationPlatform"] = outputRotationPlatform;
    j["input1TCross"] = input1TCross;
    j["input2TCross"] = input2TCross;
    j["outputTCross"] = outputTCross;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Salvages what it can. A text that is no JSON object counts as unreadable; other damage is noted
// in problems while the rest is kept. The arrays are read first, then cut to a common length, and
// then the side indices are counted against the buildings that remain.
SaveGameStruct::ReadResult SaveGameStruct::FromJson(const std::string& text, SaveGameStruct& out) {
    ReadResult r;
    // Reset first, so a failed read leaves an empty layout and not the caller's old one.
    out = SaveGameStruct{};
    JsonDamage damage;
    nlohmann::json j = ReadLenientJson(text, damage);
    if (!j.is_object()) {
        r.readable = false;
        r.problems.push_back(j.is_discarded() ? "not JSON" : "not a JSON object");
        return r;
    }
    if (damage.cutOff) r.problems.push_back("the text is cut off");
    if (damage.unreadable)
        r.problems.push_back(fmt::format("{} unreadable places, the first \"{}\" at offset {}",
                                         damage.unreadable, damage.first, damage.firstAt));
    readInts(j, "buildingID", out.buildingID, r);
    readInts(j, "UID", out.UID, r);
    if (const nlohmann::json* a = arrayAt(j, "position", r)) {
        int bad = 0;
        for (const auto& v : *a) {
            // An entry that is no object stays as three NaNs, holding its place for the match by
            // index.
            Vector p{std::nan(""), std::nan(""), std::nan("")};
            if (v.is_object()) p = {readDouble(v, "x"), readDouble(v, "y"), readDouble(v, "z")};
            // Counts an entry once, however many of its coordinates are bad.
            bad += std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) ? 1 : 0;
            out.position.push_back(p);
        }
        if (bad) r.problems.push_back(fmt::format("\"position\" has {} unreadable entries", bad));
    }
    readInts(j, "rotation", out.rotation, r);
    readInts(j, "inputRotationPlatform", out.inputRotationPlatform, r);
    readInts(j, "outputRotationPlatform", out.outputRotationPlatform, r);
    readInts(j, "input1TCross", out.input1TCross, r);
    readInts(j, "input2TCross", out.input2TCross, r);
    readInts(j, "outputTCross", out.outputTCross, r);

    std::size_t n = out.buildingID.size();
    // A building needs its kind, position and yaw, so the shortest array sets the number kept: 5
    // kinds, 4 positions and 5 yaws leave 4 buildings. An empty UID array does not count as short;
    // the loader then numbers the buildings itself.
    std::size_t keep = std::min({n, out.position.size(), out.rotation.size()});
    if (!out.UID.empty()) keep = std::min(keep, out.UID.size());
    if (out.position.size() != n || out.rotation.size() != n || (!out.UID.empty() && out.UID.size() != n))
        r.problems.push_back(
            fmt::format("building arrays of unequal length (buildingID {}, UID {}, position {}, "
                        "rotation {}): {} buildings kept",
                        n, out.UID.size(), out.position.size(), out.rotation.size(), keep));
    out.buildingID.resize(keep);
    out.position.resize(keep);
    out.rotation.resize(keep);
    if (!out.UID.empty()) out.UID.resize(keep);

    auto count = [&](int kind) {
        return static_cast<std::size_t>(std::count(out.buildingID.begin(), out.buildingID.end(), kind));
    };
    // Counted after the cut, so platforms that were cut off are not expected. A mismatch is just
    // noted, and the loader reads a missing index as -1.
    std::size_t platforms = count(BT::Rotator), crosses = count(BT::TCross);
    if (out.inputRotationPlatform.size() != platforms || out.outputRotationPlatform.size() != platforms)
        r.problems.push_back(fmt::format("{} turn platforms but {} and {} platform indices", platforms,
                                         out.inputRotationPlatform.size(),
                                         out.outputRotationPlatform.size()));
    if (out.input1TCross.size() != crosses || out.input2TCross.size() != crosses ||
        out.outputTCross.size() != crosses)
        r.problems.push_back(fmt::format("{} T-crosses but {}, {} and {} T-cross indices", crosses,
                                         out.input1TCross.size(), out.input2TCross.size(),
                                         out.outputTCross.size()));
    return r;
}

// A start floor at x -35: a straight belt at z 35, a turn platform at z 25 and ten belts from z 55
// to 145 with ids 7 to 16. The figures are scaled by 10000, the starting value of
// factorySaveGameFloatPointAccuracy, by which the loader divides; the two have to match. The
// single pair of side indices belongs to the one turn platform.
SaveGameStruct SaveGameStruct::DefaultLayout() {
    SaveGameStruct s;
    auto add = [&](int kind, int uid, double z, int yaw) {
        s.buildingID.push_back(kind);
        s.UID.push_back(uid);
        s.position.push_back({-35.0 * 10000, 0.0, z * 10000});
        s.rotation.push_back(yaw * 10000);
    };
    add(BT::Simple, 4, 35, 180);
    add(BT::Rotator, 5, 25, 0);
    int uid = 7;
    for (int z = 55; z <= 145; z += 10)
        add(BT::Simple, uid++, z, 180);
    s.inputRotationPlatform = {1};
    s.outputRotationPlatform = {0};
    return s;
}

std::string BuildLayoutText(engine::World& world) {
    const int scale = FactoryManager::factorySaveGameFloatPointAccuracy;
    SaveGameStruct s;
    for (engine::GameObject* o : world.findObjectsWithTag("Building")) {
        BeltHandler* b = o->getComponent<BeltHandler>();
        if (!b || !isSaved(*b)) continue;
        glm::vec3 p = b->transform().position();
        s.buildingID.push_back(b->beltType);
        s.UID.push_back(b->UID);
        s.position.push_back({static_cast<double>(ScaleForSave(p.x, scale)),
                              static_cast<double>(ScaleForSave(p.y, scale)),
                              static_cast<double>(ScaleForSave(p.z, scale))});
        // Yaws come back from the rotation with float noise: a turn less a hair is no turn.
        const long long turn = 360LL * scale;
        // 359.99999 degrees at scale 10000 rounds to 3600000, and the remainder makes that 0. The
        // remainder keeps the sign, so -90 gives -900000, and the added turn makes it 2700000, the
        // same heading as 270.
        long long yaw = ScaleForSave(b->transform().eulerAngles().y, scale) % turn;
        if (yaw < 0) yaw += turn;
        s.rotation.push_back(static_cast<int>(yaw));
        // Side indices go into arrays of their own, in the order in which turn platforms and
        // T-crosses come up among the buildings; the loader counts through them in the same order.
        if (b->beltType == BT::Rotator) {
            s.inputRotationPlatform.push_back(b->inputIndex);
            s.outputRotationPlatform.push_back(b->outputIndex);
        } else if (b->beltType == BT::TCross) {
            s.input1TCross.push_back(b->inputIndex);
            s.input2TCross.push_back(b->inputIndex2);
            s.outputTCross.push_back(b->outputIndex);
        }
    }
    return s.ToJson();
}

// ---------------------------------------------------------------- FactoryManager

void FactoryManager::SaveGame() {
    // Linking a turn platform or T-cross ends in a save, and this test stops one made before a
    // load has ended from replacing the stored layout with part of a floor.
    if (!isGameStarted || !engine::World::hasCurrent()) return;
    engine::logInfo("SaveGame");
    std::string text = BuildLayoutText(engine::World::current());
    if (DataManager* m = metrics()) {
        try {
            m->SetVariable("factory_save_data", text);
        } catch (const std::exception& e) {
            engine::logError("SaveGame: the layout could not be stored: {}", e.what());
            return;
        }
    }
    engine::logInfo("savedInfo: {}", text);
}

void FactoryManager::LoadGame() {
    // Stays empty when there is no data manager, no stored text or a failed read; LoadLayout then
    // starts an empty floor.
    std::string text;
    if (DataManager* m = metrics()) {
        try {
            auto var = m->GetVariable("factory_save_data");
            if (var.text) text = *var.text;
        } catch (const std::exception& e) {
            engine::logError("LoadGame: the saved layout is unreadable: {}", e.what());
        }
    }
    LoadLayout(text);
}

void FactoryManager::LoadLayout(const std::string& text) {
    // Raises the id counter, then takes the buildings in saved order: find the tile, create the
    // building from its template, settle overlaps, number it, claim its tiles, activate it,
    // restore junction sides. Each one runs in its own try, so a bad one is dropped and the rest
    // still load. Upgrade levels are applied once the buildings are on the floor.
    engine::logInfo("LOAD GAME");
    SaveGameStruct s;
    // Set when the floor cannot show the text whole: it is then kept aside before the next save.
    bool keepText = false;
    if (!text.empty()) {
        auto read = SaveGameStruct::FromJson(text, s);
        if (!read.problems.empty()) {
            std::string why;
            for (const auto& p : read.problems)
                why += (why.empty() ? "" : "; ") + p;
            engine::logError("LoadGame: the saved layout is damaged ({}); loading what can be read", why);
            keepText = true;
        }
    }

    // No fresh id may collide with a saved one or with a station row of this factory.
    int before = maxID;
    // Done before the loop, which hands out fresh ids from the same counter: with saved ids 4 and
    // 9, a station row 12 and nothing higher in use, the first new id is 13. Ids above the limit
    // are ignored, or one damaged number could push the counter to its end.
    for (int uid : s.UID)
        if (uid <= kMaxSavedUID) maxID = std::max(maxID, uid);
    if (PlayerData* p = G::playerData())
        for (const auto& row : p->buildingsData)
            if (row && row->UID <= kMaxSavedUID) maxID = std::max(maxID, row->UID);
    if (maxID != before) engine::logInfo("LoadGame: ids continue after {}", maxID);

    // Who of this load stands on each tile it has claimed: the building and its saved index.
    std::map<const CellSnapper*, std::pair<BeltHandler*, std::size_t>> claims;
    auto release = [&claims](const BeltHandler* b) {
        // A building may hold several tiles, so its claims are found by owner, not by tile.
        std::erase_if(claims, [b](const auto& c) { return c.second.first == b; });
    };

    std::set<int> taken;
    std::size_t platform = 0, tcross = 0;
    const int scale = factorySaveGameFloatPointAccuracy;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int kind = s.buildingID[i];
        // The index arrays pair with the buildings in saved order, whether or not each one loads.
        std::optional<std::size_t> platformSlot, tcrossSlot;
        // A first platform that is dropped still uses up slot 0, and the second one reads slot 1.
        if (kind == BT::Rotator) platformSlot = platform++;
        if (kind == BT::TCross) tcrossSlot = tcross++;

        // Names the step reached, for the error line in the catch below; nothing else depends on
        // its value.
        int marker = 1;
        engine::GameObject* obj = nullptr;
        BeltHandler* b = nullptr;
        try {
            const SaveGameStruct::Vector& sp = s.position[i];
            // Undoes the scaling of the save: -350000 at scale 10000 is -35.
            const double x = sp.x / scale, y = sp.y / scale, z = sp.z / scale;
            const bool onFloor = std::abs(x) < kMaxCoordinate && std::abs(y) < kMaxCoordinate &&
                                 std::abs(z) < kMaxCoordinate; // also false for NaN
            CellSnapper* tile = onFloor ? tileNear(cellSnappers, glm::vec3(x, y, z)) : nullptr;
            if (!tile) {
                engine::logWarning("LoadGame: building {} (kind {}) stands on no tile: dropped", i, kind);
                keepText = true;
                continue;
            }

            marker = 2;
            if (kind == SaveGameStruct::kUnreadable) {
                engine::logWarning("LoadGame: building {} has no readable kind: dropped", i);
                keepText = true;
                continue;
            }
            // A sub-module comes with its station and is never saved on its own.
            if (BT::IsSubmodule(kind)) {
                // The text is not kept aside for this, as the station brings its own sub-module.
                engine::logWarning("LoadGame: building {} is a lone sub-module of kind {}: skipped", i, kind);
                continue;
            }
            std::string templ = templateOf(kind, *this);
            if (templ.empty()) {
                // Such a building got no platformSlot above, so it stands without saved sides.
                engine::logWarning("LoadGame: building {} has unknown kind {}: loaded as a turn platform", i,
                                   kind);
                templ = rotatingPlatform.name;
                keepText = true;
            }
            if (s.rotation[i] == SaveGameStruct::kUnreadable) {
                engine::logWarning("LoadGame: building {} (kind {}) has no readable yaw: dropped", i, kind);
                keepText = true;
                continue;
            }
            if (!world().hasTemplate(templ)) {
                engine::logWarning("LoadGame: no template '{}' for building {}: dropped", templ, i);
                keepText = true;
                continue;
            }
            // obj is set before the component is looked up, so the catch can still destroy an
            // object that turns out to have no BeltHandler.
            obj = &world().instantiate(templ);
            b = obj->getComponent<BeltHandler>();
            if (!b) throw StepError(fmt::format("template '{}' is no building", templ));

            marker = 3;
            // Takes the tile's position, not the saved one, so a building saved 0.4 units off is
            // back in line with its tile. It has to stand and face its way before claimedTiles
            // reads the anchors.
            obj->transform().setPosition(tile->transform().position());
            obj->transform().setEulerAngles({0.0f, static_cast<float>(s.rotation[i] / scale), 0.0f});
            // Where buildings overlap a station keeps its tiles: the conveyor pieces (and buildings of
            // an unknown kind) of this load under it give way; otherwise the later building does.
            const std::vector<CellSnapper*> wanted = claimedTiles(*b, *tile, cellSnappers);
            // Filled first and acted on later: a station that meets a blocker on one tile must not
            // have removed the belts on the others. The key is the saved index, so a building
            // under several of the tiles appears once.
            std::map<std::size_t, BeltHandler*> under;
            std::optional<std::string> blocker;
            for (const CellSnapper* c : wanted) {
                // A rendered marker means a free tile. One that is switched off but has no claim
                // was taken by something this load did not place, and that is not removed, even
                // for a station.
                if (c->isRendered) continue;
                auto owner = claims.find(c);
                if (owner == claims.end()) {
                    blocker = "a building of the scene";
                    break;
                }
                // A station over belts 3 and 5 collects both; if it also touches station 6, that
                // one blocks it and all three stay. A conveyor piece gives way to whatever owns
                // the tile.
                if (b->dictID == 0 || owner->second.first->dictID != 0) {
                    blocker = fmt::format("building {}", owner->second.second);
                    break;
                }
                under.emplace(owner->second.second, owner->second.first);
            }
            if (blocker) {
                engine::logWarning("LoadGame: building {} (kind {}) on a tile already taken by {}: dropped",
                                   i, kind, *blocker);
                // No tile has been claimed yet, so destroying the object is enough.
                world().destroy(*obj);
                keepText = true;
                continue;
            }
            for (auto [index, gone] : under) {
                engine::logWarning("LoadGame: building {} (kind {}) lies under the station of building {}: "
                                   "dropped",
                                   index, s.buildingID[index], i);
                // The claims go here and takeOff shows the tiles as free again, ready for the
                // station to claim below.
                release(gone);
                takeOff(*gone);
                keepText = true;
            }

            marker = 4;
            int uid = s.UID.empty() ? 0 : s.UID[i];
            // The first building with an id keeps it: for ids 4 and 4 with the counter at 9, the
            // second gets 10. An id of 0, also used when the save has none, is replaced without a
            // warning.
            if (uid <= 0 || uid > kMaxSavedUID || taken.count(uid)) {
                int fresh = ++maxID;
                if (uid != 0)
                    engine::logWarning("LoadGame: building {} had {} id {}: given {}", i,
                                       taken.count(uid) ? "the repeated" : "the invalid", uid, fresh);
                uid = fresh;
            }
            b->UID = uid;
            taken.insert(uid);

            marker = 5;
            if (b->dictID != 0) giveStationRows(*b);

            marker = 10;
            // Noted on the building and in claims alike: the building's fields let takeOff free
            // the tiles, and claims lets a later building find out who stands there.
            b->cellSnapper = tile;
            for (CellSnapper* c : wanted) {
                if (c != tile) b->additionalCellSnappers.emplace_back(c);
                c->RenderOnOff(false);
                claims[c] = {b, i};
            }

            marker = 11;
            // The first group activates the building itself, and WorkshopMotorAndSuspension its
            // sub-module as well. The stations after it are marked placed by hand and activate
            // their sub-modules instead. Turn platforms, T-crosses and splitters end in default,
            // as their sides or links are set below.
            switch (kind) {
            case BT::Simple:
            case BT::WorkshopBodyPress:
            case BT::WorkshopWelding:
            case BT::WorkshopAssembly:
            case BT::WorkshopPainting:
            case BT::WorkshopSuspensionPress:
            case BT::WorkshopWheels:
            case BT::WorkshopMotorPress:
            case BT::WorkshopMotorAndSuspension:
            case BT::WorkshopFinalAssembly:
            case BT::Elevator:
            case BT::ElevatorX2:
            case BT::WorkshopSeatManufacturing:
            case BT::WorkshopScanner:
                b->CheckPositionAndActivateBeltPublic();
                if (kind == BT::WorkshopMotorAndSuspension) activate(b->submodule1);
                break;
            case BT::WorkshopBodyAndMotor:
            case BT::WorkshopSeatInstallation:
            case BT::WorkshopDashboardInstalling:
                marker = 12;
                b->isPlaced = true;
                activate(b->submodule1);
                activate(b->submodule2);
                break;
            case BT::WorkshopDashboard:
                marker = 121;
                b->isPlaced = true;
                activate(b->submodule1);
                activate(b->submodule2);
                activate(b->submodule3);
                break;
            default:
                break;
            }

            marker = 13;
            if (platformSlot) {
                // A slot past the end of a short array reads as -1, and a pair of -1 passes
                // without a warning.
                std::size_t k = *platformSlot;
                int in = k < s.inputRotationPlatform.size() ? s.inputRotationPlatform[k] : -1;
                int out = k < s.outputRotationPlatform.size() ? s.outputRotationPlatform[k] : -1;
                engine::GameObject* inPoint = sidePoint(*b, in);
                engine::GameObject* outPoint = sidePoint(*b, out);
                // Both sides must exist and differ. With them set, RotatorPointsNew keeps this
                // pair and goes straight to linking the neighbours; otherwise it looks for the
                // sides itself.
                if (inPoint && outPoint && in != out) {
                    b->input.emplace_back(inPoint);
                    b->output.emplace_back(outPoint);
                    b->inputIndex = in;
                    b->outputIndex = out;
                } else if (in != -1 || out != -1) {
                    engine::logWarning("LoadGame: turn platform {} has side indices {}, {}: it finds its own",
                                       i, in, out);
                }
            }

            marker = 14;
            if (tcrossSlot) {
                std::size_t k = *tcrossSlot;
                engine::logInfo("tCrossIndex: {}", k);
                int in1 = k < s.input1TCross.size() ? s.input1TCross[k] : -1;
                int in2 = k < s.input2TCross.size() ? s.input2TCross[k] : -1;
                int out = k < s.outputTCross.size() ? s.outputTCross[k] : -1;
                engine::GameObject* p1 = sidePoint(*b, in1);
                engine::GameObject* p2 = sidePoint(*b, in2);
                engine::GameObject* po = sidePoint(*b, out);
                // The three sides must be different points: 0, 1, 2 pass, while 0, 0, 2 do not.
                // TCrossPointsNew makes no links without two inputs and an output.
                if (p1 && p2 && po && in1 != in2 && in1 != out && in2 != out) {
                    b->input.emplace_back(p1);
                    b->input.emplace_back(p2);
                    b->output.emplace_back(po);
                    b->inputIndex = in1;
                    b->inputIndex2 = in2;
                    b->outputIndex = out;
                } else if (in1 != -1) {
                    engine::logWarning("LoadGame: T-cross {} has side indices {}, {}, {}: it finds its own",
                                       i, in1, in2, out);
                }
            }

            marker = 15;
            // Splitters are linked right away, but just to buildings already marked placed; those
            // loaded later are not found by this call.
            if (kind == BT::Cross || kind == BT::CrossX3) b->CrossPoints();
        } catch (const std::exception& e) {
            engine::logError("LoadGame: building {} skipped: {} | Marker is: {}", i, e.what(), marker);
            keepText = true;
            // What is undone depends on how far the building got. Once its BeltHandler is known,
            // links, tiles and claims are given back, which also works if no tile was claimed yet;
            // a bare object is simply destroyed.
            if (b) {
                release(b);
                takeOff(*b);
            } else if (obj) {
                world().destroy(*obj);
            }
        }
    }

    // Comes ahead of the started flag, since from then on a save may overwrite the stored text.
    if (keepText) keepAside(text);
    UpdateWorkshopLevel(0, 0);
    // Set last: from here on SaveGame stores the floor and SetMaxItemID hands out ids.
    isGameStarted = true;
}

void FactoryManager::SetMaxItemID(BeltHandler& b) {
    // During a load LoadLayout gives the ids itself, and a saved one must not be replaced.
    if (!isGameStarted) return;
    PlayerData* p = G::playerData();
    // A stale row of an id handed out before never becomes the new building's.
    do
        ++maxID;
    while (p && p->CheckBuilding(maxID));
    // With the counter at 12 and an old row for 13, the building gets 14.
    b.UID = maxID;
    if (b.dictID == 0) return;
    giveStationRows(b);
    // UID 0 applies the levels to the stations of this kind without reloading a product.
    UpdateWorkshopLevel(b.dictID, 0);
}

void FactoryManager::UpdateWorkshopLevel(int dictID, int UID) {
    // With dictID 0 the UID is ignored: each station refreshes itself, and a failure in one does
    // not keep the others from their levels.
    if (dictID == 0) {
        for (BeltHandler* s : placedStations(0)) {
            try {
                if (WorkshopHandler* w = s->AsWorkshop()) w->UpdateLevelData();
            } catch (const std::exception& e) {
                engine::logError("UpdateWorkshopLevel: station {} keeps its levels: {}", s->UID, e.what());
            }
        }
        return;
    }
    if (dictID < 1 || dictID > 15) return;

    // No row, or a stored level below 1, counts as level 1.
    int l1 = 1, l2 = 1, l3 = 1;
    if (PlayerData* p = G::playerData())
        if (auto w = p->GetWorkshop(dictID)) {
            l1 = std::max(1, w->slot1_level);
            l2 = std::max(1, w->slot2_level);
            l3 = std::max(1, w->slot3_level);
        }
    // Each slot has a level of its own, so up to three rows are needed: with levels 3, 1 and 2,
    // the first value comes from row 3, the second from row 1 and the third from row 2. A level
    // without a row leaves its value on the station unchanged.
    const std::optional<StationLevel> r1 = StationLevelRow(dictID, l1), r2 = StationLevelRow(dictID, l2),
                                      r3 = StationLevelRow(dictID, l3);
    // Reports a level once even if several slots share it: 9, 9 and 2 with no row 9 give one
    // warning.
    std::set<int> missing;
    for (auto [row, level] : {std::pair{&r1, l1}, std::pair{&r2, l2}, std::pair{&r3, l3}})
        if (!*row && missing.insert(level).second)
            engine::logWarning("UpdateWorkshopLevel: station {} has no level row {}", dictID, level);

    // On these four kinds the second slot sets the durability and the third is not applied;
    // elsewhere the second sets productionDelay2 and the third the durability.
    const bool productStation = dictID == StationID::BodyPress || dictID == StationID::Painting ||
                                dictID == StationID::MotorPress || dictID == StationID::SuspensionPress;
    for (BeltHandler* s : placedStations(dictID)) {
        if (r1) setIfNonZero(s->productionDelay, r1->slot1);
        if (productStation) {
            if (r2) setIfNonZero(s->durability, r2->slot2);
        } else {
            if (r2) setIfNonZero(s->productionDelay2, r2->slot2);
            if (r3) setIfNonZero(s->durability, r3->slot3);
        }
    }
    // Levels go to all placed stations of the kind, while the product below belongs to the one
    // building named by UID; 0 names none.
    if (UID == 0) return;
    PlayerData* p = G::playerData();
    auto row = p ? p->GetBuilding(UID) : nullptr;
    if (!row) return;
    for (BeltHandler* s : placedStations(dictID)) {
        if (s->UID != UID) continue;
        // Set even when the product has no name, in which case productPrefab keeps its previous
        // value.
        s->productID = row->product_dict_id;
        const std::optional<std::string> name = StationProductName(dictID, s->productID);
        if (!name) continue;
        s->productPrefab = *name;
        // For the painting station the product name is also applied to its paint child, when the
        // hook is set and the child exists.
        if (dictID == StationID::Painting && BeltItem::applyTexture)
            if (engine::GameObject* paint = s->gameObject().findChild("Workshop/paint"))
                BeltItem::applyTexture(*paint, *name);
    }
}
