/*
 * Animates one value of an object per routine. Most operations wrap the value in a Property and
 * hand it to a shared loop, runLinear, runBlink or runSwing, while Any and Bounce have loops of
 * their own. A pass over an object checks that its owner still exists, writes the interpolated
 * value, moves the clock and waits timeStep. Timed tweens report through the static events, and
 * the overloads that take Properties filter completions by name and object to reach their own
 * listener.
 */
#include "game/core/transition.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_utils.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using engine::GameObject;
using engine::Ref;

// A leg of the swinging tweens ends this close to its target (squared distance).
constexpr float kLegEnd = 1e-10f;
// Bounce ends once its rise is this small.
constexpr float kBounceEnd = 0.005f;

// Readings stay double so that small differences survive late in a long session; only the
// difference of two readings is narrowed to float.
double gameClock() {
    return engine::World::current().time().time;
}

// The time a tween has run, advanced after each step by the game time since the step before, so a
// step applies the value of the time elapsed before it.
class Elapsed {
public:
    float seconds = 0.0f;
    // Call it after the step has written its value. With steps at 0, 0.25 and 0.5 s the values
    // written are those of elapsed 0, 0 and 0.25, so the start value shows for two steps.
    void advance() {
        const double now = gameClock();
        seconds += static_cast<float>(now - mark_);
        mark_ = now;
    }
    // The next leg counts from now, so time by which the last leg overran is dropped and not
    // carried over.
    void restart() {
        seconds = 0.0f;
        mark_ = gameClock();
    }

private:
    double mark_ = gameClock();
};

// Callers rule out a time of 0 or less before they divide here. A late step is clamped: 0.75 s of
// 0.5 gives 1, never an overshoot.
float fraction(float elapsed, float time) {
    return std::clamp(elapsed / time, 0.0f, 1.0f);
}

// Exactly `to` at the end, so that a leg that ends on an exact comparison always ends.
template <class V> V lerp(const V& from, const V& to, float t) {
    return t >= 1.0f ? to : from + (to - from) * t;
}

float distance2(float a, float b) {
    return (b - a) * (b - a);
}
float distance2(const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 d = b - a;
    return glm::dot(d, d);
}

// Spreads each number over three equal components so that the tolerance of the vector comparison
// applies to plain numbers too.
bool approximately(float a, float b) {
    return Vorn::Utils::CompareVectors(glm::vec3(a), glm::vec3(b));
}

// One animated property: the object it belongs to (null once it is gone) and its value.
template <class V> struct Property {
    // Ask this before get or set, and again after every wait: those two dereference the reference
    // directly, and the object can be destroyed while the routine sleeps.
    std::function<GameObject*()> owner;
    std::function<V()> get;
    std::function<void(const V&)> set;
};

// Tied to the component and not just to its object, so a tween also ends when the component is
// removed from an object that lives on.
template <class C> std::function<GameObject*()> ownerOf(Ref<C> thing) {
    return [thing]() -> GameObject* {
        C* c = thing.get();
        return c ? &c->gameObject() : nullptr;
    };
}
std::function<GameObject*()> ownerOf(Ref<GameObject> node) {
    return [node] { return node.get(); };
}

Property<glm::vec3> worldPosition(Ref<GameObject> node) {
    return {ownerOf(node), [node] { return node->transform().position(); },
            [node](const glm::vec3& v) { node->transform().setPosition(v); }};
}
Property<glm::vec3> localPosition(Ref<GameObject> node) {
    return {ownerOf(node), [node] { return node->transform().localPosition; },
            [node](const glm::vec3& v) { node->transform().localPosition = v; }};
}
Property<glm::vec3> worldEuler(Ref<GameObject> node) {
    return {ownerOf(node), [node] { return node->transform().eulerAngles(); },
            [node](const glm::vec3& v) { node->transform().setEulerAngles(v); }};
}
Property<glm::vec3> localEuler(Ref<GameObject> node) {
    return {ownerOf(node), [node] { return node->transform().localEulerAngles(); },
            [node](const glm::vec3& v) { node->transform().setLocalEulerAngles(v); }};
}
// Reads x alone but writes all three axes, so a scale of (1, 2, 3) becomes (1, 1, 1) on the first
// step.
Property<float> uniformScale(Ref<GameObject> node) {
    return {ownerOf(node), [node] { return node->transform().localScale.x; },
            [node](const float& s) { node->transform().localScale = glm::vec3(s); }};
}
Property<glm::vec2> worldXY(Ref<GameObject> node) {
    return {ownerOf(node),
            [node] {
                const glm::vec3 p = node->transform().position();
                return glm::vec2(p.x, p.y);
            },
            [node](const glm::vec2& v) {
                // Read afresh at each write, so a change that other code makes to z during the
                // tween is kept.
                const glm::vec3 p = node->transform().position();
                node->transform().setPosition({v.x, v.y, p.z});
            }};
}
Property<glm::vec2> scaleXY(Ref<GameObject> node) {
    return {ownerOf(node),
            [node] {
                const glm::vec3 s = node->transform().localScale;
                return glm::vec2(s.x, s.y);
            },
            [node](const glm::vec2& v) {
                glm::vec3& s = node->transform().localScale;
                s.x = v.x;
                s.y = v.y;
            }};
}
Property<glm::vec2> anchoredPosition(Ref<engine::RectTransform> rect) {
    return {ownerOf(rect), [rect] { return rect->anchoredPosition(); },
            [rect](const glm::vec2& v) { rect->setAnchoredPosition(v); }};
}
Property<float> imageAlpha(Ref<engine::UiImage> image) {
    return {ownerOf(image), [image] { return static_cast<float>(image->color.a) / 255.0f; },
            [image](const float& a) {
                // Rounded to the nearest of the 256 levels: 0.5 is stored as 128 and reads back as
                // about 0.502. The loops therefore compare the value they computed, not the stored
                // one.
                image->color.a = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
            }};
}
Property<float> groupAlpha(Ref<engine::CanvasGroup> group) {
    return {ownerOf(group), [group] { return group->alpha; }, [group](const float& a) { group->alpha = a; }};
}

enum class End { AtTime, BeforeTime }; // runs while elapsed <= time, or while elapsed < time

// The linear tween: from the value on its first step to `target` over `time`, then exactly the
// target and the completion under `name`. A time of 0 or less goes to the target at once.
template <class V>
engine::Routine runLinear(std::string name, Property<V> p, V target, float time, End end,
                          bool announceStart = false) {
    // Without an owner the routine ends before any event, so a listener hears nothing of it.
    GameObject* object = p.owner();
    if (!object) co_return;
    if (announceStart) Transition::startEvent.invoke(object, name, object);
    if (time > 0.0f) {
        // Read after the start event, so a position that a start listener sets is where the tween
        // begins.
        const V from = p.get();
        Elapsed elapsed;
        // With ticks 0.25 s apart and a time of 0.5, both modes write the start at 0 and 0.25 s
        // and the midpoint at 0.5 s. BeforeTime then completes at 0.75 s, while AtTime writes the
        // target there and completes at 1 s.
        while (p.owner() && (end == End::AtTime ? elapsed.seconds <= time : elapsed.seconds < time)) {
            p.set(lerp(from, target, fraction(elapsed.seconds, time)));
            elapsed.advance();
            co_await engine::wait(Transition::timeStep);
        }
    }
    // Fetched again because the loop also ends when the object is gone, and the pointer from
    // before the waits may no longer be valid.
    object = p.owner();
    if (!object) co_return;
    // The last pass may have written the value of an earlier moment, so the exact target is set
    // before listeners are told.
    p.set(target);
    Transition::completedEvent.invoke(object, name, object);
}

// Euler angles as the node writes them: set once, read back, the start restored.
glm::vec3 normalisedEuler(GameObject& node, const glm::vec3& angles, bool local) {
    engine::Transform& t = node.transform();
    if (local) {
        // Keeping the quaternion, not the angles, puts the rotation back without a trip through
        // Euler form.
        const glm::quat before = t.localRotation;
        t.setLocalEulerAngles(angles);
        const glm::vec3 written = t.localEulerAngles();
        t.localRotation = before;
        return written;
    }
    const glm::quat before = t.rotation();
    t.setEulerAngles(angles);
    const glm::vec3 written = t.eulerAngles();
    t.setRotation(before);
    return written;
}

// Alpha between 0 and 1 for ever: the first leg goes to 0 when the alpha starts at exactly 1, else
// to 1; a leg ends on its target (exactly, or within kLegEnd).
engine::Routine runBlink(Property<float> p, float time, bool exactEnd) {
    if (time <= 0.0f || !p.owner()) co_return;
    float from = p.get();
    // An alpha of 0.4 first rises to 1, then swings between 0 and 1. That shorter first leg still
    // takes the whole time.
    float to = from == 1.0f ? 0.0f : 1.0f;
    Elapsed elapsed;
    while (p.owner()) {
        const float value = lerp(from, to, fraction(elapsed.seconds, time));
        p.set(value);
        // The exact test can succeed because lerp returns the target itself once the fraction
        // reaches 1.
        if (exactEnd ? value == to : distance2(value, to) < kLegEnd) {
            from = value;
            to = approximately(value, 1.0f) ? 0.0f : 1.0f;
            elapsed.restart();
        } else {
            elapsed.advance();
        }
        co_await engine::wait(Transition::timeStep);
    }
}

// x and y for ever between start - range / 2 and start + range / 2: the first leg goes up by half
// the range, each later one a whole range the other way.
engine::Routine runSwing(Property<glm::vec2> p, float time, glm::vec2 range) {
    if (time <= 0.0f || !p.owner()) co_return;
    glm::vec2 from = p.get();
    // With a start of 10 and a range of 4 the targets run 12, 8, 12, 8. The first leg covers half
    // the distance in the same time, so it moves at half the speed.
    glm::vec2 to = from + range * 0.5f;
    float direction = -1.0f;
    Elapsed elapsed;
    while (p.owner()) {
        const glm::vec2 value = lerp(from, to, fraction(elapsed.seconds, time));
        p.set(value);
        // One distance covers both axes, which share the clock and so turn round on the same step.
        if (distance2(value, to) < kLegEnd) {
            from = value;
            to = value + range * direction;
            direction = -direction;
            elapsed.restart();
        } else {
            elapsed.advance();
        }
        co_await engine::wait(Transition::timeStep);
    }
}

} // namespace

engine::Routine Transition::Any(float startValue, float finishValue, float time,
                                std::function<void(float value, float elapsed)> listener) {
    if (time <= 0.0f) {
        if (listener) listener(finishValue, 0.0f);
        co_return;
    }
    float current = startValue;
    Elapsed elapsed;
    while (true) {
        // Called before the end test so that the final value is delivered too; when start and
        // finish already match, this is the only call.
        if (listener) listener(current, elapsed.seconds);
        if (approximately(current, finishValue)) co_return;
        // Computed before the clock advances and delivered after the wait, so the value trails the
        // elapsed time passed beside it by one step.
        current = lerp(startValue, finishValue, fraction(elapsed.seconds, time));
        elapsed.advance();
        co_await engine::wait(timeStep);
    }
}

// Fades begin at the current alpha, so a half-faded image spends the whole time on the half that
// is left.
engine::Routine Transition::FadeIn(Ref<engine::UiImage> image, float time) {
    return runLinear("FadeIn", imageAlpha(image), 1.0f, time, End::BeforeTime);
}
engine::Routine Transition::FadeIn(Ref<engine::CanvasGroup> group, float time) {
    return runLinear("FadeIn", groupAlpha(group), 1.0f, time, End::BeforeTime);
}
engine::Routine Transition::FadeOut(Ref<engine::UiImage> image, float time) {
    return runLinear("FadeOut", imageAlpha(image), 0.0f, time, End::BeforeTime);
}
engine::Routine Transition::FadeOut(Ref<engine::CanvasGroup> group, float time) {
    return runLinear("FadeOut", groupAlpha(group), 0.0f, time, End::BeforeTime);
}

engine::Routine Transition::Scale(Ref<GameObject> node, float scaleFactor, float time) {
    return runLinear("Scale", uniformScale(node), scaleFactor, time, End::AtTime);
}
engine::Routine Transition::Move(Ref<GameObject> node, glm::vec3 newPos, float time) {
    return runLinear("Move", worldPosition(node), newPos, time, End::AtTime);
}
engine::Routine Transition::MoveLocal(Ref<GameObject> node, glm::vec3 newPos, float time) {
    return runLinear("MoveLocal", localPosition(node), newPos, time, End::AtTime, true);
}
engine::Routine Transition::MoveLocal(Ref<GameObject> node, glm::vec3 newPos, float time, float delay) {
    co_await engine::wait(delay);
    // The start event comes after the delay, and the completion event comes a tick before this
    // outer routine ends.
    co_await MoveLocal(node, newPos, time);
    co_await engine::nextFrame();
}
engine::Routine Transition::MoveRect(Ref<engine::RectTransform> rect, glm::vec2 newPos, float time) {
    return runLinear("MoveRect", anchoredPosition(rect), newPos, time, End::AtTime);
}

engine::Routine Transition::Rotate(Ref<GameObject> node, glm::vec3 newRotation, float time) {
    if (!node) co_return;
    // The target is brought into the form that the getter returns, since each axis is interpolated
    // as a plain number: a y of 350 going to 10 passes through 180, not 0.
    co_await runLinear("Rotate", worldEuler(node), normalisedEuler(*node, newRotation, false), time,
                       End::AtTime);
}
engine::Routine Transition::RotateLocal(Ref<GameObject> node, glm::vec3 newRotation, float time) {
    if (!node) co_return;
    co_await runLinear("RotateLocal", localEuler(node), normalisedEuler(*node, newRotation, true), time,
                       End::AtTime);
}

engine::Routine Transition::Blink(Ref<engine::UiImage> image, float time) {
    return runBlink(imageAlpha(image), time, false);
}
engine::Routine Transition::Blink(Ref<engine::CanvasGroup> group, float time) {
    return runBlink(groupAlpha(group), time, true);
}
engine::Routine Transition::Shake(Ref<GameObject> node, float time, float xRange, float yRange) {
    return runSwing(worldXY(node), time, {xRange, yRange});
}
// The ranges are amounts of scale, not factors: 0.2 on a scale of 1 swings between 0.9 and 1.1.
engine::Routine Transition::Pulse(Ref<GameObject> node, float time, float xRange, float yRange) {
    return runSwing(scaleXY(node), time, {xRange, yRange});
}

engine::Routine Transition::Bounce(Ref<GameObject> node, float deltaScale, float time, float damping) {
    Property<glm::vec2> p = scaleXY(node);
    if (time <= 0.0f || !p.owner()) co_return;
    const glm::vec2 start = p.get();
    bool up = true;
    glm::vec2 from = start;
    glm::vec2 to = start + glm::vec2(deltaScale);
    Elapsed elapsed;
    // A rise of 0.2 with a damping of 0.5 gives rises of 0.2, 0.1, 0.05, 0.025, 0.0125 and
    // 0.00625, then stops at 0.003125. A damping of 0 never shrinks the rise, so the loop runs
    // until the object is gone.
    while (p.owner() && deltaScale > kBounceEnd) {
        const glm::vec2 value = lerp(from, to, fraction(elapsed.seconds, time));
        p.set(value);
        if (distance2(value, to) < kLegEnd) {
            // Done on the way down only, before the flag flips, so that the next upward target
            // below already uses the smaller rise.
            if (!up) deltaScale *= 1.0f - damping;
            up = !up;
            from = value;
            to = up ? start + glm::vec2(deltaScale) : start;
            elapsed.restart();
        } else {
            elapsed.advance();
        }
        co_await engine::wait(timeStep);
    }
    // A leg may end a hair off its target, so the original scale is written once more.
    if (p.owner()) p.set(start);
}

engine::Routine Transition::Alpha(Ref<engine::UiImage>, float /*alphaTo*/, float /*time*/) {
    co_await engine::nextFrame();
}
engine::Routine Transition::Alpha(Ref<engine::CanvasGroup>, float /*alphaTo*/, float time) {
    const double started = gameClock();
    co_await engine::wait(time);
    co_await engine::nextFrame();
    engine::logInfo("{}    {}  {}", time, static_cast<float>(gameClock() - started),
                    engine::World::current().time().deltaTime);
}

// Needs _obj and _transName filled first, because the completion filter copies both.
void Transition::prepareListeners(Properties& props) {
    int startId = 0;
    // Added without a filter, so it hears every start raised while it is registered; an id of 0
    // means there is none.
    if (props.startListener) startId = startEvent.add(props.startListener);
    if (props.completeListener) {
        // The listener needs its own id to remove itself, but add returns that id only after the
        // listener exists, so both share it on the heap.
        auto ownId = std::make_shared<int>(0);
        props._finalListener = [name = props._transName, obj = props._obj, complete = props.completeListener,
                                startId, ownId](const std::string& transName, GameObject* object) {
            // The null test matters: once the object is gone obj.get() is null as well, and two
            // nulls would count as a match.
            if (transName != name || !object || object != obj.get()) return;
            complete(transName, object);
            if (startId) startEvent.remove(startId);
            // This runs while completedEvent is calling the listener, so the event has to allow
            // removal during a raise.
            completedEvent.remove(*ownId);
        };
        *ownId = completedEvent.add(props._finalListener);
    }
}

// Not a coroutine itself: the listeners are registered by the call, before the tween's routine is
// made, so even a tween that completes at once finds them in place.
engine::Routine Transition::Scale(Properties props) {
    props._obj = props.transform;
    props._transName = "Scale";
    prepareListeners(props);
    return Scale(props.transform, props.scaleFactor, props.time);
}
engine::Routine Transition::Move(Properties props) {
    props._obj = props.transform;
    props._transName = "Move";
    prepareListeners(props);
    return Move(props.transform, props.newPosition, props.time);
}
engine::Routine Transition::MoveLocal(Properties props) {
    props._obj = props.transform;
    props._transName = "MoveLocal";
    prepareListeners(props);
    return MoveLocal(props.transform, props.newPosition, props.time, props.delay);
}
engine::Routine Transition::MoveRect(Properties props) {
    engine::RectTransform* rect = props.rectTransform.get();
    // Completion passes the rectangle's own object, so the filter is built from that and the
    // transform field is not used. Only x and y of newPosition count.
    props._obj = rect ? &rect->gameObject() : nullptr;
    props._transName = "MoveRect";
    prepareListeners(props);
    return MoveRect(props.rectTransform, {props.newPosition.x, props.newPosition.y}, props.time);
}

bool Transition::CompareVectors(const glm::vec3& v1, const glm::vec3& v2) {
    return Vorn::Utils::CompareVectors(v1, v2);
}
