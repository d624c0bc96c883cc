// Automatic junctions and suggested conveyors: the floor makes and unmakes turn platforms and
// T-crosses as straight belts are laid, and offers ghost belts around a selected building.
#include "engine/core/log.hpp"
#include "engine/math/angles.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/core/station_ids.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

#include <array>
#include <optional>

namespace {

using BT = BeltHandler::BeltType;

// The T-cross kind's template.
constexpr const char* kTCrossTemplate = "T-Cross";
// Two connection points match below this distance.
constexpr float kTouch = 1.0f;
// A candidate tile lies this close to its candidate point.
constexpr float kTileReach = 2.0f;
// Half a tile: from a connection point on a tile edge to the tile's centre.
constexpr float kHalfTile = 5.0f;
constexpr float kButtonGuard = 0.2f;
// The successive turns that try every yaw of a replacement piece.
constexpr std::array<float, 4> kYawSteps{0.0f, 90.0f, 180.0f, 270.0f};

bool inRange(float v, float lo, float hi) {
    return v >= lo && v <= hi;
}

glm::vec3 flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

glm::vec3 pointAt(const BeltHandler::Points& points, std::size_t i) {
    return BeltHandler::PointPosition(i < points.size() ? points[i] : engine::Ref<engine::GameObject>());
}

bool hasPoint(const BeltHandler::Points& points, std::size_t i) {
    return i < points.size() && points[i];
}

bool live(const BeltHandler* b) {
    return b && !b->gameObject().pendingDestroy();
}

// The entrance and exit stand where the scene put them; no rule replaces them.
bool isFixed(const BeltHandler& b) {
    return b.isEntrance || b.isExit || b.entranceID != -1;
}

// The axis the side rules measure from, in the building's own frame. Every template carries its
// items towards local +Z; the axis is chosen per kind so that the sides the rules name are the
// edges a belt may leave from: against the flow for belts and most stations (suggestions behind
// them), along it for the stations whose output is "in front", across it for those that send out
// to one side.
glm::vec3 localForwardAxis(const BeltHandler& b) {
    const glm::vec3 alongFlow{0.0f, 0.0f, 1.0f};
    if (BeltHandler::IsSubmodule(b.beltType))
        return b.beltType == BT::WorkshopBodyAndMotorPillar ? alongFlow : -alongFlow;
    switch (b.beltType) {
    case BT::TCross:
    case BT::Cross:
    case BT::WorkshopBodyAndMotor:
        return alongFlow;
    default:
        break;
    }
    switch (b.dictID) {
    case 2:
    case 4:
    case 13:
        return alongFlow;
    case 7:
    case 10:
        return {-1.0f, 0.0f, 0.0f};
    case 11:
        return {1.0f, 0.0f, 0.0f};
    default:
        return -alongFlow;
    }
}

glm::vec3 forwardAxis(const BeltHandler& b) {
    return flat(b.transform().transformDirection(localForwardAxis(b)));
}

// t: unsigned angle from the forward axis to the candidate; s: the same, signed about the vertical.
float unsignedAngle(const glm::vec3& forward, const glm::vec3& toCandidate) {
    if (glm::length(forward) < 1e-6f || glm::length(toCandidate) < 1e-6f) return 0.0f;
    return engine::angle(forward, toCandidate);
}

// Whether the station rows of the side table let a suggestion at n.
bool stationRowAllows(const BeltHandler& selected, const BeltHandler& b, glm::vec3 c, glm::vec3 n) {
    const glm::vec3 f = forwardAxis(selected);
    const glm::vec3 toN = flat(n - selected.transform().position());
    const float t = unsignedAngle(f, toN);
    const float s = BeltHandler::SignedAngle(f, toN);
    const int d = selected.dictID;
    if (d == 2 || d == 4 || d == 13 || b.beltType == BT::WorkshopBodyAndMotor)
        return !inRange(t, 70, 110) && !inRange(t, 170, 190);
    if (b.beltType == BT::WorkshopBodyAndMotorPillar) {
        float fAngle = unsignedAngle(forwardAxis(b), flat(n - c));
        return !inRange(fAngle, 70, 110) && fAngle < 170.0f;
    }
    if (b.beltType == BT::WorkshopSeatInstallationPillar ||
        b.beltType == BT::WorkshopDashboardInstallingPillar) {
        float fAngle = unsignedAngle(forwardAxis(b), flat(n - b.transform().position()));
        return fAngle > 10.0f && !inRange(fAngle, 70, 110);
    }
    if (b.beltType == BT::WorkshopDashboard) return t > 10.0f && !inRange(s, 80, 100);
    if (b.beltType == BT::WorkshopSeatInstallation) return t > 10.0f && !inRange(t, 70, 110);
    if (d == 7 || d == 10) return !inRange(s, 110, 210) && !inRange(s, -20, 20) && !inRange(s, -190, -70);
    if (d == 8) return !inRange(t, 70, 110);
    if (d == 11) return !inRange(s, -190, -110) && !inRange(s, -20, 210);
    return t > 10.0f && !inRange(t, 70, 110);
}

// Whether the kind of the selected building lets a suggestion at angle t.
bool kindAllows(const BeltHandler& selected, float t) {
    switch (selected.beltType) {
    case BT::Elevator:
    case BT::ElevatorX2:
        return !inRange(t, 70, 110) && !inRange(t, 0, 10);
    case BT::Simple:
        return t > 10.0f;
    case BT::TCross:
    case BT::Cross:
        return t < 170.0f;
    case BT::CrossX3:
        return t > 170.0f;
    default:
        return true;
    }
}

float stepFor(const BeltHandler& selected) {
    if (selected.beltType == BT::Elevator) return 30.0f;
    if (selected.beltType == BT::ElevatorX2) return 40.0f;
    if (selected.dictID == StationID::Painting || selected.dictID == StationID::MotorPress ||
        selected.dictID == StationID::FinalAssembly)
        return 20.0f;
    return 10.0f;
}

// Puts a freshly made piece on the tile and claims it.
void claimTile(BeltHandler& b, CellSnapper* tile) {
    b.cellSnapper = tile;
    if (tile) tile->RenderOnOff(false);
}

// Takes a building off the floor at once for the searches that follow in this frame; the object
// itself goes at the end of the frame.
void demolish(BeltHandler& b, bool fromRotation) {
    b.RemoveBuildingPublic(fromRotation);
    b.isPlaced = false;
}

void setYaw(engine::GameObject& o, float yaw) {
    o.transform().setEulerAngles({0.0f, engine::normalizeDegrees(yaw), 0.0f});
}

// A new piece from `templ` at `at` facing `yaw`, holding `tile`; null when the template makes no building.
template <class Template>
BeltHandler* placePiece(engine::World& world, const Template& templ, CellSnapper* tile, glm::vec3 at,
                        float yaw) {
    engine::GameObject& o = world.instantiate(templ);
    o.transform().setPosition(at);
    setYaw(o, yaw);
    auto* piece = o.getComponent<BeltHandler>();
    if (piece) claimTile(*piece, tile);
    return piece;
}

// Turns o by 0, 90, 180 and 270 degrees in succession and stops at the first yaw where fits() holds.
template <class Fits> bool turnUntil(engine::GameObject& o, Fits&& fits) {
    float yaw = o.transform().eulerAngles().y;
    for (float step : kYawSteps) {
        yaw += step;
        setYaw(o, yaw);
        if (fits()) return true;
    }
    return false;
}

// Every building other than self still on the floor.
std::vector<BeltHandler*> neighbours(engine::World& world, const BeltHandler* self) {
    std::vector<BeltHandler*> out;
    for (BeltHandler* b : world.findObjectsOfType<BeltHandler>())
        if (b != self && live(b) && b->isPlaced && b->enabled()) out.push_back(b);
    return out;
}

bool anyPointNear(const BeltHandler::Points& points, glm::vec3 p) {
    for (const auto& q : points)
        if (q && glm::distance(q->transform().position(), p) < kTouch) return true;
    return false;
}

// The flow direction of a building and the position of its output, when it has both points.
bool flowOf(const BeltHandler& b, glm::vec3& direction, glm::vec3& out) {
    if (!hasPoint(b.output, 0)) return false;
    out = pointAt(b.output, 0);
    glm::vec3 from;
    if (b.beltType == BT::Rotator) {
        if (!b.centerPoint) return false;
        from = b.centerPoint->transform().position();
    } else {
        if (!hasPoint(b.input, 0)) return false;
        from = pointAt(b.input, 0);
    }
    glm::vec3 d = out - from;
    if (glm::length(d) < 1e-6f) return false;
    direction = glm::normalize(d);
    return true;
}

// Of side points 0 and 1, the one nearer to a lies within a touch of a and the one nearer to b of b.
bool sidesFit(const BeltHandler& platform, glm::vec3 a, glm::vec3 b) {
    if (!hasPoint(platform.RotatorTypePoints, 0) || !hasPoint(platform.RotatorTypePoints, 1)) return false;
    glm::vec3 p0 = pointAt(platform.RotatorTypePoints, 0);
    glm::vec3 p1 = pointAt(platform.RotatorTypePoints, 1);
    glm::vec3 nearA = glm::distance(p0, a) <= glm::distance(p1, a) ? p0 : p1;
    glm::vec3 nearB = glm::distance(p0, b) <= glm::distance(p1, b) ? p0 : p1;
    return glm::distance(nearA, a) < kTouch && glm::distance(nearB, b) < kTouch;
}

} // namespace

// ---------------------------------------------------------------- suggested conveyors

void FactoryManager::DrawBeltsToBuild(BeltHandler& b, bool doNotRemoveBelts) {
    if (b.isExit) return;
    if (!doNotRemoveBelts) RemoveBeltsToBuild();
    const BeltHandler* sel = selectedObject.get();
    const BeltHandler& selected = sel ? *sel : b;

    glm::vec3 c = b.transform().position();
    if ((b.beltType == BT::WorkshopBodyAndMotorPillar || b.beltType == BT::WorkshopSeatInstallationPillar ||
         b.beltType == BT::WorkshopDashboardPillar) &&
        b.centerPoint)
        c = b.centerPoint->transform().position();

    const float d = stepFor(selected);
    // Each candidate with the yaw that points a belt's forward axis back at b.
    const std::array<std::pair<glm::vec3, float>, 4> candidates{{
        {c + glm::vec3(-d, 0, 0), 270.0f},
        {c + glm::vec3(0, 0, -d), 180.0f},
        {c + glm::vec3(0, 0, d), 0.0f},
        {c + glm::vec3(d, 0, 0), 90.0f},
    }};
    for (const auto& [n, yaw] : candidates) {
        CellSnapper* tile = TileAt(n);
        if (!tile || !IsTileFree(*tile)) continue;
        if (selected.dictID != 0 && !stationRowAllows(selected, b, c, n)) continue;
        const float t = unsignedAngle(forwardAxis(selected), flat(n - selected.transform().position()));
        if (!kindAllows(selected, t)) continue;
        if (!world().hasTemplate(beltPrefab.name)) {
            engine::logError("DrawBeltsToBuild: no template '{}'", beltPrefab.name);
            return;
        }

        engine::GameObject& ghost = world().instantiate(beltPrefab);
        beltsToBuild.emplace_back(&ghost);
        ghost.transform().setPosition(tile->transform().position());
        setYaw(ghost, yaw);
        if (auto* belt = ghost.getComponent<BeltHandler>()) {
            belt->SetSelectedOnOffPublic(true);
            claimTile(*belt, tile);
        }
        if (G::O && G::O->Metrics) {
            try {
                DataManager& m = *G::O->Metrics;
                if (m.GetVariable("first_conveyor").number == 0) {
                    m.SetVariable("first_conveyor", 1);
                    if (PlayerData* p = G::playerData()) p->UpdateServerData();
                }
            } catch (const std::exception& e) {
                engine::logWarning("DrawBeltsToBuild: first_conveyor unreadable: {}", e.what());
            }
        }
    }
}

void FactoryManager::RemoveBeltsToBuild() {
    for (std::size_t i = beltsToBuild.size(); i-- > 0;) {
        engine::GameObject* o = beltsToBuild[i].get();
        if (!o) continue;
        if (auto* belt = o->getComponent<BeltHandler>())
            if (CellSnapper* tile = belt->cellSnapper.get()) tile->RenderOnOff(true);
        world().destroy(*o);
    }
    beltsToBuild.clear();
}

// ---------------------------------------------------------------- corner rule

void FactoryManager::CheckForBasicTurnPlatform(BeltHandler& clicked) {
    BeltHandler* s = selectedObject.get();
    if (!live(s) || !s->isPlaced) return;
    // Only plain belts and turn platforms turn: a station, merger or elevator keeps its place.
    if ((s->beltType != BT::Simple && s->beltType != BT::Rotator) || isFixed(*s)) return;
    if (glm::length(s->beltDirection) < 1e-6f || glm::length(clicked.beltDirection) < 1e-6f) return;
    const float a = engine::angle(s->beltDirection, clicked.beltDirection);
    CellSnapper* tile = s->cellSnapper.get();
    const glm::vec3 at = s->transform().position();

    if (inRange(a, 80, 100)) {
        if (!hasPoint(s->input, 0) || !hasPoint(clicked.input, 0)) return;
        const glm::vec3 p = pointAt(s->input, 0);
        const glm::vec3 q = pointAt(clicked.input, 0);
        const float yaw = s->transform().eulerAngles().y;
        demolish(*s, false);
        BeltHandler* platform = placePiece(world(), rotatingPlatform, tile, at, yaw);
        if (!platform) return;
        SetMaxItemID(*platform);
        // Its first frame picks input and output from the neighbours.
        turnUntil(platform->gameObject(), [&] { return sidesFit(*platform, p, q); });
        return;
    }
    if (s->beltType != BT::Rotator) return;
    demolish(*s, false);
    BeltHandler* belt = placePiece(world(), beltPrefab, tile, at, clicked.transform().eulerAngles().y);
    if (!belt) return;
    SetMaxItemID(*belt);
    belt->CheckPositionAndActivateBeltPublic();
}

// ---------------------------------------------------------------- T-cross rule

void FactoryManager::CheckForTCrossSection(BeltHandler& b) {
    engine::logInfo("CheckForTCrossSection: {}", b.gameObject().name());
    glm::vec3 dir, out;
    if (!flowOf(b, dir, out)) return;
    const glm::vec3 ahead = out + kHalfTile * dir;

    BeltHandler* x = nullptr;
    for (BeltHandler* cand : world().findObjectsOfType<BeltHandler>()) {
        if (cand == &b || !live(cand) || !cand->isPlaced || !cand->enabled() || cand->beltType != BT::Simple)
            continue;
        if (glm::distance(cand->transform().position(), ahead) >= kTouch) continue;
        x = cand;
        break;
    }
    if (!x || isFixed(*x)) return;
    if (glm::length(x->beltDirection) < 1e-6f || !inRange(engine::angle(dir, x->beltDirection), 80, 100))
        return;
    if (!world().hasTemplate(kTCrossTemplate)) {
        engine::logError("CheckForTCrossSection: no template '{}'", kTCrossTemplate);
        return;
    }

    const std::optional<glm::vec3> r =
        hasPoint(x->output, 0) ? std::optional<glm::vec3>(pointAt(x->output, 0)) : std::nullopt;
    const glm::vec3 at = x->transform().position();
    const float yaw = x->transform().eulerAngles().y;
    CellSnapper* tile = x->cellSnapper.get();
    demolish(*x, false);
    BeltHandler* t = placePiece(world(), kTCrossTemplate, tile, at, yaw);
    if (!t) return;
    SetMaxItemID(*t);
    engine::GameObject& o = t->gameObject();

    const auto others = neighbours(world(), t);
    const std::size_t sides = t->RotatorTypePoints.size();
    // roles[k]: 1 input, 2 output. The second pass also takes the old belt's output end as the
    // output when nothing touches it yet.
    auto fits = [&](bool secondPass, std::vector<int>& roles) {
        roles.assign(sides, 0);
        int outputs = 0;
        for (std::size_t k = 0; k < sides; ++k) {
            if (!t->RotatorTypePoints[k]) return false;
            const glm::vec3 p = pointAt(t->RotatorTypePoints, k);
            for (BeltHandler* n : others)
                if (anyPointNear(n->output, p)) {
                    roles[k] = 1;
                    if (secondPass) engine::logInfo("!1: {}", n->gameObject().name());
                    break;
                }
            if (roles[k] == 0)
                for (BeltHandler* n : others)
                    if (anyPointNear(n->input, p)) {
                        roles[k] = 2;
                        break;
                    }
            if (roles[k] == 0 && secondPass && r && glm::distance(p, *r) < kTouch) roles[k] = 2;
            if (roles[k] == 0) return false;
            if (roles[k] == 2) ++outputs;
        }
        // Two lanes in, one out: a piece without an output would hold its items for ever.
        return outputs == 1;
    };
    std::vector<int> roles;
    bool found = false;
    for (bool secondPass : {false, true}) {
        if (turnUntil(o, [&] { return fits(secondPass, roles); })) {
            found = true;
            break;
        }
    }
    if (!found) return;
    for (std::size_t k = 0; k < sides; ++k) {
        const int index = static_cast<int>(k);
        if (roles[k] == 1) {
            t->input.push_back(t->RotatorTypePoints[k]);
            (t->inputIndex == -1 ? t->inputIndex : t->inputIndex2) = index;
        } else {
            t->output.push_back(t->RotatorTypePoints[k]);
            t->outputIndex = index;
        }
    }
}

void FactoryManager::CheckForRemovingTCrossSection(BeltHandler& b) {
    engine::logInfo("CheckForRemovingTCrossSection");
    glm::vec3 dir, out;
    if (!flowOf(b, dir, out)) return;
    const glm::vec3 ahead = out + kHalfTile * dir;
    BeltHandler* t = nullptr;
    for (BeltHandler* cand : world().findObjectsOfType<BeltHandler>())
        if (cand != &b && live(cand) && cand->isPlaced && cand->enabled() && cand->beltType == BT::TCross &&
            glm::distance(cand->transform().position(), ahead) < kTouch) {
            t = cand;
            break;
        }
    if (!t || !hasPoint(b.input, 0)) return;

    const glm::vec3 q = pointAt(b.input, 0);
    CellSnapper* tile = t->cellSnapper.get();
    const glm::vec3 at = t->transform().position();
    const float yaw = t->transform().eulerAngles().y;
    demolish(*t, false);
    BeltHandler* belt = placePiece(world(), beltPrefab, tile, at, yaw);
    if (!belt) return;
    engine::GameObject& o = belt->gameObject();

    const auto others = neighbours(world(), belt);
    auto joinsLine = [&] {
        if (!hasPoint(belt->input, 0) || !hasPoint(belt->output, 0)) return false;
        const glm::vec3 in = pointAt(belt->input, 0), outP = pointAt(belt->output, 0);
        bool feeds = false, fed = false;
        for (BeltHandler* n : others) {
            feeds = feeds || anyPointNear(n->input, outP);
            fed = fed || anyPointNear(n->output, in);
        }
        return feeds && fed;
    };
    if (!turnUntil(o, joinsLine))
        turnUntil(o, [&] {
            return hasPoint(belt->input, 0) && glm::distance(pointAt(belt->input, 0), q) < kTouch;
        });
    SetMaxItemID(*belt);
    belt->CheckPositionAndActivateBeltPublic();
}

// ---------------------------------------------------------------- rotate buttons

void FactoryManager::Rotate(bool left) {
    externalButtonWasPressed = true;
    delay = kButtonGuard;
    if (engine::GameObject* ghost = currentBelt.get()) {
        setYaw(*ghost, ghost->transform().eulerAngles().y + (left ? -90.0f : 90.0f));
        UpdateCurrentBeltPlacementHighlight();
        return;
    }
    BeltHandler* s = selectedObject.get();
    if (!live(s) || !s->isPlaced || isFixed(*s) || !hasPoint(s->input, 0)) return;
    const glm::vec3 i = pointAt(s->input, 0);
    CellSnapper* tile = s->cellSnapper.get();
    const glm::vec3 at = s->transform().position();
    const float yaw = s->transform().eulerAngles().y;

    if (s->beltType == BT::Simple) {
        if (glm::length(s->beltDirection) < 1e-6f) return;
        const glm::vec3 dir = glm::normalize(flat(s->beltDirection));
        // A positive yaw turns to the right.
        const glm::vec3 side = engine::yawRotation(left ? -90.0f : 90.0f) * dir;
        const glm::vec3 g = i + kHalfTile * dir + kHalfTile * side;
        CheckForRemovingTCrossSection(*s);
        demolish(*s, true);
        BeltHandler* platform = placePiece(world(), rotatingPlatform, tile, at, yaw);
        if (!platform) return;
        selectedObject = platform;
        SetMaxItemID(*platform);
        platform->SetSelectedOnOffPublic(true);
        platform->isPlaced = true;
        if (turnUntil(platform->gameObject(), [&] { return sidesFit(*platform, i, g); })) {
            const glm::vec3 p0 = pointAt(platform->RotatorTypePoints, 0);
            const int in = glm::distance(p0, i) < kTouch ? 0 : 1;
            platform->input.push_back(platform->RotatorTypePoints[static_cast<std::size_t>(in)]);
            platform->output.push_back(platform->RotatorTypePoints[static_cast<std::size_t>(1 - in)]);
            platform->inputIndex = in;
            platform->outputIndex = 1 - in;
        }
        CheckForTCrossSection(*platform);
        return;
    }
    const bool opposite = (s->rotatorPosition == BeltHandler::Left && !left) ||
                          (s->rotatorPosition == BeltHandler::Right && left);
    if (s->beltType != BT::Rotator || !opposite) return;
    demolish(*s, true);
    BeltHandler* belt = placePiece(world(), beltPrefab, tile, at, yaw);
    if (!belt) return;
    turnUntil(belt->gameObject(),
              [&] { return hasPoint(belt->input, 0) && glm::distance(pointAt(belt->input, 0), i) < kTouch; });
    SetMaxItemID(*belt);
    belt->CheckPositionAndActivateBeltPublic();
    selectedObject = belt;
    belt->SetSelectedOnOffPublic(true);
    CheckForTCrossSection(*belt);
    SaveGame();
}

void FactoryManager::OnRoateLeft() {
    Rotate(true);
}

void FactoryManager::OnRoateRight() {
    Rotate(false);
}
