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
        if (nearest && t < best) {
            best = t;
            *nearest = hit;
        }
    }
}

struct Entry {
    BoxCollider* collider;
    Ref<BoxCollider> ref;
    Ref<GameObject> object;
    OrientedBox box;
    glm::vec3 motion;
    glm::vec3 lo, hi; // bounds of the whole move
};

void deliver(GameObject& target, const Ref<GameObject>& other) {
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
    std::vector<PairKey> touching; // sorted; pairs that touched at the last step
};

void Physics::stepTriggers(World& world, TriggerState& state) {
    std::vector<Entry> entries;
    entries.reserve(BoxCollider::registered(world).size());
    for (BoxCollider* c : BoxCollider::registered(world)) {
        if (!c->queryable()) continue;
        Entry e{c, Ref<BoxCollider>(c), c->gameObject().ref(), c->worldBox(), glm::vec3(0.0f), {}, {}};
        if (c->hasPrevious_) e.motion = e.box.centre - c->previousCentre_;
        glm::vec3 ext = e.box.aabbHalf();
        glm::vec3 start = e.box.centre - e.motion;
        e.lo = glm::min(start, e.box.centre) - ext;
        e.hi = glm::max(start, e.box.centre) + ext;
        entries.push_back(std::move(e));
    }

    // Sort and sweep along X; solid boxes are only ever tested against triggers.
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return entries[a].lo.x < entries[b].lo.x; });

    // A pair met during the step when their paths cross; it touches at the end when their boxes
    // overlap where they now are. An enter is a meeting of a pair that did not touch at the last step,
    // so a pair that stays together fires once and a fast mover that passes through still fires.
    std::vector<std::pair<int, int>> met; // entry indices, smaller first
    std::vector<bool> touchesNow;
    std::vector<int> activeTriggers, activeSolids;
    auto prune = [&](std::vector<int>& active, float x) {
        active.erase(std::remove_if(active.begin(), active.end(), [&](int j) { return entries[j].hi.x < x; }),
                     active.end());
    };
    auto test = [&](int i, const std::vector<int>& against) {
        const Entry& a = entries[i];
        for (int j : against) {
            const Entry& b = entries[j];
            if (a.object.get() == b.object.get()) continue;
            if (a.hi.y < b.lo.y || b.hi.y < a.lo.y || a.hi.z < b.lo.z || b.hi.z < a.lo.z) continue;
            glm::vec3 relative = a.motion - b.motion;
            if (!sweptOverlap(a.box, relative, b.box)) continue;
            met.emplace_back(std::min(i, j), std::max(i, j));
            touchesNow.push_back(relative == glm::vec3(0.0f) || sweptOverlap(a.box, glm::vec3(0.0f), b.box));
        }
    };
    for (int i : order) {
        prune(activeTriggers, entries[i].lo.x);
        prune(activeSolids, entries[i].lo.x);
        test(i, activeTriggers);
        if (entries[i].collider->isTrigger) {
            test(i, activeSolids);
            activeTriggers.push_back(i);
        } else {
            activeSolids.push_back(i);
        }
    }

    for (Entry& e : entries) {
        e.collider->previousCentre_ = e.box.centre;
        e.collider->hasPrevious_ = true;
    }

    auto keyOf = [&](const std::pair<int, int>& p) {
        std::uint64_t a = entries[p.first].collider->serial_, b = entries[p.second].collider->serial_;
        return PairKey{std::min(a, b), std::max(a, b)};
    };
    std::vector<size_t> byPair(met.size());
    for (size_t i = 0; i < byPair.size(); ++i)
        byPair[i] = i;
    std::sort(byPair.begin(), byPair.end(), [&](size_t a, size_t b) { return met[a] < met[b]; });
    std::vector<PairKey> now;
    std::vector<std::pair<int, int>> entered;
    for (size_t k : byPair) {
        PairKey key = keyOf(met[k]);
        if (touchesNow[k]) now.push_back(key);
        if (!std::binary_search(state.touching.begin(), state.touching.end(), key)) entered.push_back(met[k]);
    }
    std::sort(now.begin(), now.end());
    state.touching = std::move(now);

    // Handlers may disable, move or destroy anything; each event checks both sides again.
    for (auto& [i, j] : entered) {
        Entry& a = entries[i];
        Entry& b = entries[j];
        if (!a.ref || !b.ref || !a.ref->queryable() || !b.ref->queryable()) continue;
        deliver(*a.object, b.object);
        if (!a.ref || !b.ref || !a.ref->queryable() || !b.ref->queryable()) continue;
        deliver(*b.object, a.object);
    }
}

void Physics::install(World& world) {
    auto& map = installed();
    for (auto it = map.begin(); it != map.end();)
        it = it->second.expired() ? map.erase(it) : std::next(it);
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

bool Physics::sweptOverlap(const OrientedBox& a, const glm::vec3& motion, const OrientedBox& b) {
    const glm::vec3 start = a.centre - motion;
    auto separates = [&](glm::vec3 axis) {
        float len2 = glm::dot(axis, axis);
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
