/*
 * Answers ray, point and box queries against a world's registered colliders and raises trigger
 * enter events from a system in the trigger stage. Queries filter each collider, then test its
 * world box. The trigger step splits the boxes into movers and statics, finds the pairs that met,
 * records which touch now, and only then calls handlers. Its memory between steps lies partly in
 * TriggerState and partly in fields of each collider, so the two must stay in step.
 */
#include "engine/physics/physics.hpp"

#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

// Holds weak references only: the system given to the world captures the strong one, so an entry
// expires when that system is dropped.
std::unordered_map<const World*, std::weak_ptr<void>>& installed() {
    static std::unordered_map<const World*, std::weak_ptr<void>> m;
    return m;
}

bool passesFilter(const BoxCollider& c, LayerMask mask, QueryTriggers triggers) {
    if (!c.queryable()) return false;
    if (c.isTrigger && triggers == QueryTriggers::Ignore) return false;
    return (layerBit(c.gameObject().layer()) & mask) != 0;
}

// Distance along a unit ray to where it enters the box; false when it misses or starts inside.
bool rayEntersBox(const OrientedBox& box, const glm::vec3& origin, const glm::vec3& dir, float& tEnter,
                  glm::vec3& normal) {
    if (box.contains(origin)) return false;
    glm::vec3 p = box.centre - origin;
    float tNear = -Physics::kInfinity;
    float tFar = Physics::kInfinity;
    for (int i = 0; i < 3; ++i) {
        // e is the distance to the box's middle along this axis and f how fast the ray covers it.
        // With e = 5, f = 1 and h = 1 the ray is in this slab from 4 to 6. It is in the box while
        // it is in all three slabs, so the latest entry and the earliest exit are kept.
        float e = glm::dot(box.axis[i], p);
        float f = glm::dot(box.axis[i], dir);
        float h = box.half[i];
        if (std::abs(f) > 1e-9f) {
            float t1 = (e - h) / f;
            float t2 = (e + h) / f;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tNear) {
                tNear = t1;
                normal = f > 0.0f ? -box.axis[i] : box.axis[i];
            }
            tFar = std::min(tFar, t2);
            if (tNear > tFar || tFar < 0.0f) return false;
        } else if (std::abs(e) >= h) {
            return false; // parallel to this slab and outside it
        }
    }
    // Not inside, yet the last entry lies behind: the origin is on the surface and the ray leaves
    // the box.
    if (tNear < 0.0f) return false;
    tEnter = tNear;
    return true;
}

bool validRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, glm::vec3& unit) {
    if (!(maxDistance >= 0.0f)) return false; // negative or NaN
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(origin[i]) || !std::isfinite(direction[i])) return false;
    float len = glm::length(direction);
    if (!(len > 1e-12f)) return false;
    unit = direction / len;
    return true;
}

void collectHits(World& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 LayerMask mask, QueryTriggers triggers, std::vector<RaycastHit>* all, RaycastHit* nearest) {
    glm::vec3 dir;
    if (!validRay(origin, direction, maxDistance, dir)) return;
    float best = Physics::kInfinity;
    for (BoxCollider* c : BoxCollider::registered(world)) {
        if (!passesFilter(*c, mask, triggers)) continue;
        float t = 0.0f;
        glm::vec3 n(0.0f);
        if (!rayEntersBox(c->worldBox(), origin, dir, t, n) || t > maxDistance) continue;
        RaycastHit hit{c, &c->gameObject(), origin + dir * t, n, t};
        if (all) all->push_back(hit);
        // The strict comparison leaves the earlier registered collider as the hit when two are
        // equally near.
        if (nearest && t < best) {
            best = t;
            *nearest = hit;
        }
    }
}

struct Mover {
    BoxCollider* collider;
    OrientedBox box;
    glm::vec3 motion;
    glm::vec3 lo, hi; // bounds of the whole move
};

void deliver(GameObject& target, const Ref<GameObject>& other) {
    // Handlers may add or remove components, so the list is copied as references first and each is
    // checked again before its call.
    std::vector<Ref<Component>> components;
    for (auto& c : target.components())
        components.emplace_back(c.get());
    for (auto& c : components) {
        if (!other) return;
        if (c && c->isActiveAndEnabled()) c->sendTriggerEnter(*other);
    }
}

} // namespace

struct Physics::TriggerState {
    struct Touch {
        PairKey key;
        Ref<BoxCollider> a, b;
        friend bool operator<(const Touch& x, const Touch& y) { return x.key < y.key; }
    };
    std::vector<Touch> touching; // sorted by key; pairs that touched at the last step
    // The colliders that kept their box since the last step, in registration order and by the
    // lower x of their bounds, and the widest of them. They are sorted again only when the set changes.
    std::vector<BoxCollider*> statics;
    // These plain pointers may outlive their colliders between steps; stepTriggers compares them
    // with the new list before it follows any.
    std::vector<BoxCollider*> staticsByX;
    float widestStatic = 0.0f;
};

void Physics::stepTriggers(World& world, TriggerState& state) {
    // A box that stayed where it was at the last step is static: a pair of two static boxes cannot
    // meet now, and it keeps whether it touched, so only pairs with a moving box are tested.
    std::vector<Mover> movers;
    std::vector<BoxCollider*> statics;
    statics.reserve(state.statics.size());
    int index = 0;
    for (BoxCollider* c : BoxCollider::registered(world)) {
        if (!c->queryable()) continue;
        c->stepIndex_ = index++;
        // Must come before the version comparison: this call refreshes the bounds and raises
        // boxVersion_ if the pose changed.
        const OrientedBox box = c->worldBox();
        // A collider just enabled or after resetSweep() has no previous place, and one whose
        // trigger flag flipped may gain pairs that were ignored before, so each goes through as a
        // mover for this step.
        c->static_ =
            c->hasPrevious_ && c->boxVersion_ == c->stepBoxVersion_ && c->isTrigger == c->stepTrigger_;
        c->stepBoxVersion_ = c->boxVersion_;
        c->stepTrigger_ = c->isTrigger;
        if (c->static_) {
            statics.push_back(c);
            continue;
        }
        Mover m{c, box, glm::vec3(0.0f), {}, {}};
        if (c->hasPrevious_) m.motion = box.centre - c->previousCentre_;
        const glm::vec3 ext = box.aabbHalf();
        const glm::vec3 start = box.centre - m.motion;
        m.lo = glm::min(start, box.centre) - ext;
        m.hi = glm::max(start, box.centre) + ext;
        movers.push_back(m);
    }
    // Equal pointers are enough to keep the sorted copy, since a static box that moves is a mover
    // for at least one step and so leaves the list.
    if (statics != state.statics) {
        state.statics = std::move(statics);
        state.staticsByX = state.statics;
        std::stable_sort(state.staticsByX.begin(), state.staticsByX.end(),
                         [](BoxCollider* a, BoxCollider* b) { return a->boxLo_.x < b->boxLo_.x; });
        state.widestStatic = 0.0f;
        for (BoxCollider* c : state.staticsByX)
            state.widestStatic = std::max(state.widestStatic, c->boxHi_.x - c->boxLo_.x);
    }

    // A pair met during the step when their paths cross; it touches at the end when their boxes
    // overlap where they now are. An enter is a meeting of a pair that did not touch at the last step,
    // so a pair that stays together fires once and a fast mover that passes through still fires.
    // Solid boxes are only ever tested against triggers.
    struct Met {
        BoxCollider* first; // the earlier registered
        BoxCollider* second;
        bool touchesNow;
    };
    std::vector<Met> met;
    auto test = [&](BoxCollider* ca, const OrientedBox& boxA, const glm::vec3& motionA, const glm::vec3& loA,
                    const glm::vec3& hiA, BoxCollider* cb, const OrientedBox& boxB, const glm::vec3& motionB,
                    const glm::vec3& loB, const glm::vec3& hiB) {
        if (!ca->isTrigger && !cb->isTrigger) return;
        if (&ca->gameObject() == &cb->gameObject()) return;
        if (hiA.y < loB.y || hiB.y < loA.y || hiA.z < loB.z || hiB.z < loA.z) return;
        // The box further along x moves against the other, as the sweep meets them.
        const bool aLater = loA.x != loB.x ? loA.x > loB.x : ca->stepIndex_ > cb->stepIndex_;
        const OrientedBox& later = aLater ? boxA : boxB;
        const OrientedBox& earlier = aLater ? boxB : boxA;
        // Only relative motion matters: if one box moves 5 and the other 3 the same way, the first
        // is swept by 2 against the second standing at its end position.
        const glm::vec3 relative = aLater ? motionA - motionB : motionB - motionA;
        if (!sweptOverlap(later, relative, earlier)) return;
        const bool touches = relative == glm::vec3(0.0f) || sweptOverlap(later, glm::vec3(0.0f), earlier);
        if (ca->stepIndex_ < cb->stepIndex_)
            met.push_back({ca, cb, touches});
        else
            met.push_back({cb, ca, touches});
    };

    // Movers with movers, by a sweep along x.
    std::vector<int> order(movers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return movers[a].lo.x != movers[b].lo.x ? movers[a].lo.x < movers[b].lo.x : a < b;
    });
    std::vector<int> active;
    for (int i : order) {
        const Mover& a = movers[i];
        // Movers come by rising lower x, so one that ends before this one starts can't reach any
        // later one and is dropped for good.
        active.erase(
            std::remove_if(active.begin(), active.end(), [&](int j) { return movers[j].hi.x < a.lo.x; }),
            active.end());
        for (int j : active) {
            const Mover& b = movers[j];
            test(a.collider, a.box, a.motion, a.lo, a.hi, b.collider, b.box, b.motion, b.lo, b.hi);
        }
        active.push_back(i);
    }
    // Movers with the static boxes whose bounds overlap theirs along x.
    const auto& byX = state.staticsByX;
    for (const Mover& m : movers) {
        // A static box that reaches the mover can't start further left of it than the widest one's
        // width: with m.lo.x 10 and a widest of 4 the search starts at 6, as a box starting at 5
        // ends by 9.
        auto it = std::lower_bound(byX.begin(), byX.end(), m.lo.x - state.widestStatic,
                                   [](BoxCollider* c, float x) { return c->boxLo_.x < x; });
        for (; it != byX.end() && (*it)->boxLo_.x <= m.hi.x; ++it) {
            BoxCollider* s = *it;
            if (s->boxHi_.x < m.lo.x) continue;
            test(m.collider, m.box, m.motion, m.lo, m.hi, s, s->box_, glm::vec3(0.0f), s->boxLo_, s->boxHi_);
        }
    }

    // Done before handlers run, while the pointers are still valid and so that a resetSweep() made
    // by a handler isn't overwritten. Statics need no update, as their centre hasn't changed.
    for (Mover& m : movers) {
        m.collider->previousCentre_ = m.box.centre;
        m.collider->hasPrevious_ = true;
    }

    auto keyOf = [](const BoxCollider* a, const BoxCollider* b) {
        return PairKey{std::min(a->serial_, b->serial_), std::max(a->serial_, b->serial_)};
    };
    // The sweep finds pairs by position; sorting by step index makes the event order follow
    // registration instead.
    std::sort(met.begin(), met.end(), [](const Met& x, const Met& y) {
        return x.first->stepIndex_ != y.first->stepIndex_ ? x.first->stepIndex_ < y.first->stepIndex_
                                                          : x.second->stepIndex_ < y.second->stepIndex_;
    });
    std::vector<TriggerState::Touch> now;
    // Static pairs that touched keep touching.
    for (const auto& t : state.touching) {
        BoxCollider* a = t.a.get();
        BoxCollider* b = t.b.get();
        // Pairs with a mover are left out, as the tests above decide them anew. queryable() is
        // checked before static_, which is stale for a collider the gathering loop skipped.
        if (a && b && a->queryable() && b->queryable() && a->static_ && b->static_) now.push_back(t);
    }
    struct Entered {
        Ref<BoxCollider> a, b;
        Ref<GameObject> objectA, objectB;
    };
    std::vector<Entered> entered;
    // Compares keys alone and relies on the sort by key; it must run before state.touching is
    // replaced below.
    auto touchedBefore = [&](const PairKey& key) {
        return std::binary_search(state.touching.begin(), state.touching.end(),
                                  TriggerState::Touch{key, {}, {}});
    };
    for (const Met& m : met) {
        const PairKey key = keyOf(m.first, m.second);
        // A mover that passes right through enters without being recorded as touching, so crossing
        // back on the next step fires again.
        if (m.touchesNow) now.push_back({key, m.first, m.second});
        if (!touchedBefore(key))
            entered.push_back({m.first, m.second, m.first->gameObject().ref(), m.second->gameObject().ref()});
    }
    std::sort(now.begin(), now.end());
    state.touching = std::move(now);

    // Handlers may disable, move or destroy anything; each event checks both sides again.
    for (Entered& e : entered) {
        if (!e.a || !e.b || !e.a->queryable() || !e.b->queryable()) continue;
        deliver(*e.objectA, e.objectB);
        if (!e.a || !e.b || !e.a->queryable() || !e.b->queryable()) continue;
        deliver(*e.objectB, e.objectA);
    }
}

void Physics::install(World& world) {
    auto& map = installed();
    for (auto it = map.begin(); it != map.end();)
        it = it->second.expired() ? map.erase(it) : std::next(it);
    // Expired entries are removed first, or a new world at a dead one's address would pass for
    // installed. A second install on a live world does nothing.
    if (map.count(&world)) return;
    auto state = std::make_shared<TriggerState>();
    map[&world] = state;
    World* w = &world;
    world.addSystem(TickStage::Triggers, [w, state] { stepTriggers(*w, *state); });
}

bool Physics::raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      LayerMask layerMask, RaycastHit& out, QueryTriggers triggers) {
    RaycastHit hit;
    collectHits(world, origin, direction, maxDistance, layerMask, triggers, nullptr, &hit);
    if (!hit.collider) return false;
    out = hit;
    return true;
}

std::vector<RaycastHit> Physics::raycastAll(World& world, const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    collectHits(world, origin, direction, maxDistance, layerMask, triggers, &hits, nullptr);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<BoxCollider*> Physics::overlapPoint(World& world, const glm::vec3& point, LayerMask layerMask,
                                                QueryTriggers triggers) {
    std::vector<BoxCollider*> out;
    for (BoxCollider* c : BoxCollider::registered(world))
        if (passesFilter(*c, layerMask, triggers) && c->worldBox().contains(point)) out.push_back(c);
    return out;
}

std::vector<BoxCollider*> Physics::overlapBox(World& world, const glm::vec3& centre,
                                              const glm::vec3& halfExtents, const glm::quat& rotation,
                                              LayerMask layerMask, QueryTriggers triggers) {
    OrientedBox query;
    query.centre = centre;
    glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
    for (int i = 0; i < 3; ++i)
        query.axis[i] = r[i];
    query.half = glm::abs(halfExtents);
    std::vector<BoxCollider*> out;
    for (BoxCollider* c : BoxCollider::registered(world))
        if (passesFilter(*c, layerMask, triggers) && sweptOverlap(query, glm::vec3(0.0f), c->worldBox()))
            out.push_back(c);
    return out;
}

// Separating axis test for a swept along motion, where a.centre is the end of the path, not its
// start. The boxes overlap unless some axis shows a gap between their projections; touching faces
// count as a gap. On x with both halves 1, b at 0 and a ending at 5 after moving 10, a covers -6
// to 6 and meets b; with no motion it covers 4 to 6 and misses.
bool Physics::sweptOverlap(const OrientedBox& a, const glm::vec3& motion, const OrientedBox& b) {
    const glm::vec3 start = a.centre - motion;
    auto separates = [&](glm::vec3 axis) {
        float len2 = glm::dot(axis, axis);
        // Parallel edges or zero motion give a cross product of no length; such an axis proves
        // nothing and is skipped.
        if (!(len2 > 1e-24f)) return false;
        axis /= std::sqrt(len2);
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::abs(glm::dot(a.axis[i], axis));
            rb += b.half[i] * std::abs(glm::dot(b.axis[i], axis));
        }
        float c0 = glm::dot(start - b.centre, axis);
        float c1 = c0 + glm::dot(motion, axis);
        return std::min(c0, c1) - ra >= rb || std::max(c0, c1) + ra <= -rb;
    };
    // The sweep adds edges along motion, so axes across it and each box axis are needed too;
    // without them a diagonal move past a corner could count as a meeting.
    for (int i = 0; i < 3; ++i)
        if (separates(a.axis[i]) || separates(b.axis[i]) || separates(glm::cross(motion, a.axis[i])) ||
            separates(glm::cross(motion, b.axis[i])))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(glm::cross(a.axis[i], b.axis[j]))) return false;
    return true;
}

} // namespace engine
