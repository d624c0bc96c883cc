/*
 * Links turn platforms, T-crosses and splitters to the buildings around them and carries items
 * across them frame by frame. The neighbour lists are named from the neighbour's side:
 * adjacentInput holds the buildings this one feeds, whose input meets our output, and
 * adjacentOutput those that feed it; a link is written at both ends. Linking comes first, since
 * the movers use the points and directions it settles. An item's currentWaypoint tells its leg: 0
 * towards the centre, 1 towards an exit and, on a splitter, 2 back to the centre.
 */
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/factory_manager.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Gives a zero vector for a length under 0.00001 instead of dividing by it, so an item with no
// direction stands still rather than getting a NaN position.
glm::vec3 safeNormalize(const glm::vec3& v) {
    float len = glm::length(v);
    return len < 0.00001f ? glm::vec3(0.0f) : v / len;
}

glm::vec3 flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

// Length of the stretch before the centre over which an item turns; 0.5 while there are no
// settings.
float rotateDistance() {
    Settings* s = G::O ? G::O->Settings.get() : nullptr;
    return s ? s->rotateDistance : 0.5f;
}

// Compares the live pointers, so linking the same pair again adds no second entry.
template <class T> void appendOnce(std::vector<engine::Ref<T>>& list, T* what) {
    if (std::none_of(list.begin(), list.end(), [what](const engine::Ref<T>& r) { return r.get() == what; }))
        list.emplace_back(what);
}

// Pitch kept, roll 0.
void setYaw(BeltItem& item, float yaw) {
    glm::vec3 e = item.transform().eulerAngles();
    item.transform().setEulerAngles(glm::vec3(e.x, yaw, 0.0f));
}

// Grows from 0 at distance rd to 1 at the centre: with rd 0.5, a distance of 0.25 gives 0.5, and
// an overshoot to -0.1 gives 1.2, clamped to 1. Callers ask once distance is at most rd; further
// out fabs would make the fraction rise again. A zero rd counts as fully turned.
float turnFraction(float distance, float rd) {
    if (rd <= 0.0f) return 1.0f;
    return std::clamp(std::fabs(distance - rd) / rd, 0.0f, 1.0f);
}

// Connection points of a building lie within this distance of its position.
constexpr float kMaxPointReach = 100.0f;

// A coarse test ahead of the point-by-point ones: buildings further apart than twice the reach of
// their points are not compared in detail.
bool near(const BeltHandler* b, const BeltHandler* self) {
    return glm::distance(b->transform().position(), self->transform().position()) <= 2.0f * kMaxPointReach;
}

// Both lists must have entries, which leaves out a turn platform whose sides are not settled yet.
// CrossPoints does not use this test: there a building with points on one side alone can be linked
// too.
bool linkable(const BeltHandler* b, const BeltHandler* self) {
    return b && b != self && b->isPlaced && b->enabled() && !b->input.empty() && !b->output.empty() &&
           near(b, self);
}

// The two modes differ just at a distance of exactly 1, which inclusive accepts. Empty point slots
// are passed over.
bool touches(const BeltHandler::Points& points, const glm::vec3& p, bool inclusive) {
    for (const auto& q : points) {
        if (!q) continue;
        float d = glm::distance(q->transform().position(), p);
        if (inclusive ? d <= 1.0f : d < 1.0f) return true;
    }
    return false;
}

} // namespace

// ---- neighbour searches ----

void BeltHandler::CrossPoints() {
    // The lists are added to, not cleared as in the turn platform and T-cross searches; appendOnce
    // keeps a repeated run from doubling links.
    isPlaced = true;
    TakeSnapshot();
    for (auto& r : beltHandlers) {
        BeltHandler* b = r.get();
        if (!b || b == this || !b->enabled() || !b->isPlaced || !near(b, this)) continue;
        if (!b->input.empty())
            for (auto& o : output)
                if (o && touches(b->input, o->transform().position(), false)) {
                    appendOnce(adjacentInput, b);
                    appendOnce(b->adjacentOutput, this);
                }
        if (!b->output.empty())
            for (auto& in : input)
                if (in && touches(b->output, in->transform().position(), false)) {
                    appendOnce(adjacentOutput, b);
                    appendOnce(b->adjacentInput, this);
                }
    }
    ReleaseSnapshot();
    // Without a centre the links stand, but the directions keep their old values.
    if (!centerPoint) return;
    const glm::vec3 c = centerPoint->transform().position();
    auto at = [](const Points& p, std::size_t i, glm::vec3& out) {
        if (i >= p.size() || !p[i]) return false;
        out = p[i]->transform().position();
        return true;
    };
    glm::vec3 p;
    // Directions follow the way items travel: a CrossX3 has three arms running to the centre and
    // one away, the other kinds one to the centre and up to three away. A missing point leaves its
    // direction as it was.
    if (beltType == CrossX3) {
        if (at(input, 0, p)) beltDirection = c - p;
        if (at(input, 1, p)) beltDirection2 = c - p;
        if (at(input, 2, p)) beltDirection3 = c - p;
        if (at(output, 0, p)) beltDirection4 = p - c;
    } else {
        if (at(input, 0, p)) beltDirection = c - p;
        if (at(output, 0, p)) beltDirection2 = p - c;
        if (at(output, 1, p)) beltDirection3 = p - c;
        if (at(output, 2, p)) beltDirection4 = p - c;
    }
}

void BeltHandler::RotatorPointsNew() {
    isPlaced = true;
    adjacentInput.clear();
    adjacentOutput.clear();
    TakeSnapshot();

    // Sides are looked for only when none is set, so a pair restored by LoadLayout or found
    // earlier is kept. The side that meets a neighbour's first input becomes the output and the
    // opposite one the input; a neighbour that merely feeds the platform settles nothing.
    if (input.empty() && output.empty() && RotatorTypePoints.size() >= 2 && RotatorTypePoints[0] &&
        RotatorTypePoints[1]) {
        const glm::vec3 side0 = RotatorTypePoints[0]->transform().position();
        const glm::vec3 side1 = RotatorTypePoints[1]->transform().position();
        for (auto& r : beltHandlers) {
            BeltHandler* b = r.get();
            if (!linkable(b, this) || !b->input[0]) continue;
            const glm::vec3 in0 = b->input[0]->transform().position();
            if (glm::distance(in0, side0) <= 1.0f) {
                output.push_back(RotatorTypePoints[0]);
                input.push_back(RotatorTypePoints[1]);
                inputIndex = 1;
                outputIndex = 0;
            } else if (glm::distance(in0, side1) <= 1.0f) {
                output.push_back(RotatorTypePoints[1]);
                input.push_back(RotatorTypePoints[0]);
                inputIndex = 0;
                outputIndex = 1;
            }
        }
    }
    // When several buildings matched, the last pair appended is the one used.
    engine::GameObject* inPoint = input.empty() ? nullptr : input.back().get();
    engine::GameObject* outPoint = output.empty() ? nullptr : output.back().get();
    // Collapses several pairs to the last, the one inputIndex and outputIndex describe. Otherwise
    // the first entry of each list counts.
    if (!input.empty() && !output.empty() && input.size() == output.size() && input.size() > 1) {
        input = {input.back()};
        output = {output.back()};
    } else {
        inPoint = input.empty() ? nullptr : input[0].get();
        outPoint = output.empty() ? nullptr : output[0].get();
    }
    // With a side still unknown the platform stays placed but unlinked, and nothing is saved.
    if (!inPoint || !outPoint) {
        ReleaseSnapshot();
        return;
    }

    const glm::vec3 inPos = inPoint->transform().position();
    const glm::vec3 outPos = outPoint->transform().position();
    // One feeder at most: the first match in list order ends the search, and likewise for the
    // receiver below.
    for (auto& r : beltHandlers) {
        BeltHandler* b = r.get();
        if (!linkable(b, this) || !touches(b->output, inPos, true)) continue;
        adjacentOutput.emplace_back(b);
        appendOnce(b->adjacentInput, this);
        break;
    }
    for (auto& r : beltHandlers) {
        BeltHandler* b = r.get();
        if (!linkable(b, this) || !touches(b->input, outPos, true)) continue;
        adjacentInput.emplace_back(b);
        appendOnce(b->adjacentOutput, this);
        break;
    }
    ReleaseSnapshot();
    if (centerPoint) {
        const glm::vec3 c = centerPoint->transform().position();
        beltDirection = c - inPos;
        beltDirection2 = outPos - c;
    }
    // A positive angle makes it a right turn, zero or a negative one a left turn. The save that
    // follows records the side indices settled above.
    rotatorAngle = SignedAngle(beltDirection, beltDirection2);
    rotatorPosition = rotatorAngle > 0.0f ? Right : Left;
    ::FactoryManager::SaveGame();
}

void BeltHandler::TCrossPointsNew() {
    isPlaced = true;
    adjacentInput.clear();
    adjacentOutput.clear();
    // Unlike a turn platform, a T-cross finds no sides of its own here: without two inputs and an
    // output it is just marked placed, with its links cleared.
    if (input.size() < 2 || output.empty()) return;
    try {
        TakeSnapshot();
        for (std::size_t i = 0; i < 2; ++i) {
            if (!input[i]) continue;
            const glm::vec3 p = input[i]->transform().position();
            for (auto& r : beltHandlers) {
                BeltHandler* b = r.get();
                // The cap of two feeders is shared by both inputs.
                if (!linkable(b, this) || !touches(b->output, p, true) || adjacentOutput.size() >= 2)
                    continue;
                appendOnce(adjacentOutput, b);
                appendOnce(b->adjacentInput, this);
            }
        }
        if (output[0]) {
            const glm::vec3 p = output[0]->transform().position();
            for (auto& r : beltHandlers) {
                BeltHandler* b = r.get();
                if (!linkable(b, this) || !touches(b->input, p, true)) continue;
                if (adjacentInput.empty()) adjacentInput.emplace_back(b);
                appendOnce(b->adjacentOutput, this);
                break;
            }
        }
    } catch (const std::exception&) {
        engine::logError("TCrossPointsNew Exception");
    }
    // Reached after a caught failure too, so the snapshot is given back either way.
    ReleaseSnapshot();
    ::FactoryManager::SaveGame();
}

// ---- turn platform ----

void BeltHandler::MoveItemsOnTheRotator() {
    if (objectsOnBelt.empty() || !centerPoint) return;
    const float step = world().time().deltaTime * beltSpeed;
    const float rd = rotateDistance();
    const glm::vec3 c = centerPoint->transform().position();
    // Runs from the back, so an item leaving the list at i does not shift those still to be
    // visited.
    for (std::size_t i = objectsOnBelt.size(); i-- > 0;) {
        BeltItem* item = liveItemAt(i);
        if (!item) continue;
        aimIfUnaimed(*item, c);
        if (item->distanceToNextSection >= 0.0f && CanObjectMoveOnBelt(item)) {
            const glm::vec3 dir = safeNormalize(item->currentWaypoint == 0 ? beltDirection : beltDirection2);
            MoveItem(*item, dir * step);
            item->distanceToNextSection -= step;
            // The yaw goes from startAngle to endAngle within the last rd units before the centre:
            // from 0 to 90 with rd 0.5, an item 0.25 away stands at 45.
            if (item->currentWaypoint == 0 && item->distanceToNextSection <= rd) {
                float t = turnFraction(item->distanceToNextSection, rd);
                item->transform().setEulerAngles(
                    glm::vec3(0.0f, item->startAngle + (item->endAngle - item->startAngle) * t, 0.0f));
            }
        }
        if (item->distanceToNextSection <= 0.0f) {
            item->SetItemPositionToDestination();
            if (item->currentWaypoint == 0) {
                // Without an exit the item waits at the centre and is tried again next frame.
                if (output.empty() || !output[0]) continue;
                const glm::vec3 out0 = output[0]->transform().position();
                item->currentWaypoint = 1;
                AimItem(*item, out0);
                setYaw(*item, item->endAngle);
                item->currentDirecton = flat(out0 - c);
            } else if (item->currentWaypoint == 1) {
                TryHandOver(*item, true, true);
            }
        }
    }
}

// ---- T-cross and three-input merger ----

void BeltHandler::MoveItemsOnTheTCross() {
    if (objectsOnBelt.empty() || !centerPoint || output.empty() || !output[0]) return;
    const float step = world().time().deltaTime * beltSpeed;
    const float rd = rotateDistance();
    const glm::vec3 c = centerPoint->transform().position();
    const glm::vec3 out0 = output[0]->transform().position();
    for (std::size_t i = objectsOnBelt.size(); i-- > 0;) {
        BeltItem* item = liveItemAt(i);
        if (!item) continue;
        aimIfUnaimed(*item, c);
        if (item->distanceToNextSection >= 0.0f && CanObjectMoveOnBelt(item)) {
            // The direction comes from the item, not from the building as on a turn platform,
            // since items arrive from different sides.
            MoveItem(*item, safeNormalize(item->currentDirecton) * step);
            item->distanceToNextSection -= step;
            if (item->currentWaypoint == 0 && item->distanceToNextSection <= rd) {
                // Zero stands for an end angle not worked out yet; a turn that really ends at 0 is
                // simply worked out again.
                if (item->endAngle == 0.0f)
                    item->endAngle = item->startAngle + SignedAngle(item->currentDirecton, flat(out0 - c));
                float t = turnFraction(item->distanceToNextSection, rd);
                setYaw(*item, item->startAngle + (item->endAngle - item->startAngle) * t);
            }
        }
        if (item->distanceToNextSection <= 0.0f) {
            item->SetItemPositionToDestination();
            if (item->currentWaypoint == 0) {
                const glm::vec3 old = item->currentDirecton;
                item->currentWaypoint = 1;
                AimItem(*item, out0);
                item->currentDirecton = flat(out0 - item->transform().position());
                rotatorAngle = SignedAngle(old, item->currentDirecton);
                setYaw(*item, item->endAngle);
            } else if (item->currentWaypoint == 1) {
                TryHandOver(*item, true, true);
            }
        }
    }
}

// ---- splitter ----

BeltHandler* BeltHandler::GetCrossDestination(const glm::vec3& exit) {
    // A destroyed neighbour triggers a prune before the search. The receiver is then found by
    // place, as the one with an input less than 1 unit from the exit; null means there is none to
    // use.
    if (std::any_of(adjacentInput.begin(), adjacentInput.end(),
                    [](const engine::Ref<BeltHandler>& r) { return !r; }))
        PruneDeadNeighbours();
    for (auto& r : adjacentInput) {
        BeltHandler* b = r.get();
        if (b && b->enabled() && touches(b->input, exit, false)) return b;
    }
    return nullptr;
}

// Conveyors take anything. A station compares the item's stage with its three accepted stages,
// where -1 in the second lets any stage pass; one with 91 in the first also takes stage 9 with
// bodyType 1 and stage 90 with bodyType 1 or 2. A match is not enough: the multi-entrance check
// must agree as well.
bool BeltHandler::AcceptsCrossItem(BeltHandler* next, BeltItem* item) {
    if (!next || !item) return false;
    if (IsConveyor(next->beltType)) return true;
    bool ok = item->stage == next->stagesToAccept || item->stage == next->stagesToAccept2 ||
              next->stagesToAccept2 == -1 || item->stage == next->stagesToAccept3;
    if (next->stagesToAccept == 91) {
        if (item->stage == 9 && item->bodyType == 1) ok = true;
        if (item->stage == 90 && (item->bodyType == 1 || item->bodyType == 2)) ok = true;
    }
    return ok && CheckEntranceItemForMultiEntranceWorkshop(item, next);
}

bool BeltHandler::CrossOutputHasSpace(BeltHandler* next, BeltItem* item, const glm::vec3& exit) {
    if (!next || !item || next->isProcessingItem || next->isBroken) return false;
    // Takes the exit at the item's own height, so a difference in height between the two adds
    // nothing to the gap.
    const glm::vec3 p(exit.x, item->transform().position().y, exit.z);
    for (auto& r : next->objectsOnBelt) {
        BeltItem* other = r.get();
        if (!other || other == item) continue;
        if (glm::distance(other->transform().position(), p) < MinimumItemSpacing(*item, *other)) return false;
    }
    return true;
}

// Tries the exits in turn from currentOutputIndex, so items spread over them: with three exits and
// index 2 the order is 2, 0, 1. The first station that accepts the item and has room wins at once;
// among conveyors an empty one beats one that merely has room. If 2 is a part-filled belt and 0 an
// empty one, the answer is 0, unless 1 is a ready station. wrongPartDestination gets the first
// neighbour met that refuses the item's kind; -1 means no exit is ready.
int BeltHandler::FindReadyCrossOutput(BeltItem* item, BeltHandler*& wrongPartDestination) {
    wrongPartDestination = nullptr;
    int empty = -1, ready = -1;
    const int n = static_cast<int>(output.size());
    if (n == 0) return -1;
    for (int i = 0; i < n; ++i) {
        const int k = (i + currentOutputIndex) % n;
        if (k < 0 || !output[static_cast<std::size_t>(k)]) continue;
        const glm::vec3 exit = output[static_cast<std::size_t>(k)]->transform().position();
        BeltHandler* dest = GetCrossDestination(exit);
        if (!dest) continue;
        if (AcceptsCrossItem(dest, item)) {
            if (!CrossOutputHasSpace(dest, item, exit)) continue;
            if (!IsConveyor(dest->beltType)) return k;
            if (empty == -1 && dest->objectsOnBelt.empty()) empty = k;
            if (ready == -1) ready = k;
        } else if (!wrongPartDestination) {
            wrongPartDestination = dest;
        }
    }
    return empty != -1 ? empty : ready;
}

// Distance and direction are horizontal, whatever the height of the destination. The direction
// keeps its full length, and the mover normalises it.
void BeltHandler::SetCrossDestination(BeltItem& item, const glm::vec3& destination, int waypoint) {
    const glm::vec3 pos = item.transform().position();
    item.destination = destination;
    item.currentDirecton = glm::vec3(destination.x - pos.x, 0.0f, destination.z - pos.z);
    item.currentWaypoint = waypoint;
    item.distanceToNextSection = glm::length(item.currentDirecton);
}

void BeltHandler::MoveItemsOnTheCross() {
    if (objectsOnBelt.empty() || !centerPoint) return;
    const float step = world().time().deltaTime * beltSpeed;
    const float rd = rotateDistance();
    const glm::vec3 c = centerPoint->transform().position();
    for (std::size_t i = objectsOnBelt.size(); i-- > 0;) {
        BeltItem* item = liveItemAt(i);
        if (!item) continue;
        aimIfUnaimed(*item, c);

        BeltHandler* dest = nullptr;
        if (item->currentWaypoint == 1) {
            // The receiver is checked anew each frame, because it may fill up, break or go while
            // the item is on its way. If it no longer takes the item and another exit is ready,
            // the item goes back to the centre to choose again; with none ready it waits where it
            // is.
            dest = GetCrossDestination(item->destination);
            if (!dest || !AcceptsCrossItem(dest, item) ||
                !CrossOutputHasSpace(dest, item, item->destination)) {
                BeltHandler* refusing = nullptr;
                if (FindReadyCrossOutput(item, refusing) == -1) continue;
                // The item backs up without turning round, so its travel heading is its yaw plus
                // 180: facing 90, it travels at 270, and the turn at the centre is added to that.
                item->startAngle = item->transform().eulerAngles().y + 180.0f;
                SetCrossDestination(*item, c, 2);
                item->nextBeltHandler.reset();
                continue;
            }
        }

        if (item->distanceToNextSection > 0.0f && (item->currentWaypoint == 2 || CanObjectMoveOnBelt(item))) {
            // Capping the step at the remaining distance ends the leg at exactly 0, with no
            // overshoot.
            const float move = std::min(step, item->distanceToNextSection);
            MoveItem(*item, safeNormalize(item->currentDirecton) * move);
            item->distanceToNextSection -= move;
        }

        if (item->distanceToNextSection > 0.0f) {
            if (item->currentWaypoint == 0 && item->distanceToNextSection <= rd) {
                // A preview of the turn towards the exit that is ready right now; the choice
                // itself falls at the centre and may differ. With rd 0.5, 0.2 units to go and a 90
                // degree turn, the item has done 0.6 of it, 54 degrees.
                BeltHandler* refusing = nullptr;
                int k = FindReadyCrossOutput(item, refusing);
                if (k != -1) {
                    const glm::vec3 target =
                        flat(output[static_cast<std::size_t>(k)]->transform().position() - c);
                    float a = SignedAngle(item->currentDirecton, target);
                    float t =
                        rd > 0.0f ? std::clamp(1.0f - item->distanceToNextSection / rd, 0.0f, 1.0f) : 1.0f;
                    setYaw(*item, item->startAngle + a * t);
                }
            }
            continue;
        }

        item->SetItemPositionToDestination();
        if (item->currentWaypoint == 1) {
            if (!dest) continue;
            // dest has passed the checks at the top of this same pass. The item leaves this list
            // before it is given to the receiver.
            objectsOnBelt.erase(objectsOnBelt.begin() + static_cast<long>(i));
            dest->AddItemToBelt(item);
            continue;
        }
        BeltHandler* refusing = nullptr;
        const int k = FindReadyCrossOutput(item, refusing);
        if (k == -1) {
            // Flags the neighbour that refuses the part, under the item's name; the item stays at
            // the centre and tries again next frame.
            if (refusing) refusing->SetIsWrongPart(true, item->gameObject().name(), false);
            continue;
        }
        // The item has a way out after all, so flags raised in its name on the receivers are
        // lifted.
        for (auto& r : adjacentInput)
            if (BeltHandler* b = r.get())
                if (b->isWrongPart && b->wrongPartName == item->gameObject().name())
                    b->SetIsWrongPart(false, "", false);
        const glm::vec3 previous = item->currentDirecton;
        const glm::vec3 exit = output[static_cast<std::size_t>(k)]->transform().position();
        SetCrossDestination(*item, exit, 1);
        item->nextBeltHandler = GetCrossDestination(exit);
        setYaw(*item, item->startAngle + SignedAngle(previous, item->currentDirecton));
        // The next search starts one exit further on: after exit 2 of three, at 0.
        currentOutputIndex = (k + 1) % static_cast<int>(output.size());
    }
}
