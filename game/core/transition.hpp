#pragma once

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>

// Timed tweens. Each operation returns a routine that changes one property of an object step by
// step; start it on one of your components (component.startRoutine(Transition::Move(...))). A step
// applies the value for the time elapsed before it, then waits timeStep seconds of game time (at
// least to the next tick). Stopping the routine, or losing its component or its object, stops the
// tween where it is, without an event.
//
// The timed tweens end exactly on their target and raise completedEvent(name, object) once; a time
// of 0 or less jumps to the target and completes at once. Blink, Shake and Pulse swing until their
// object is gone, and Bounce until it has died down; with a time of 0 or less they do nothing.
class Transition {
public:
    Transition() = delete;

    // (transition name, the animated object)
    using TransitionEvent = std::function<void(const std::string&, engine::GameObject*)>;
    using Events = engine::Event<const std::string&, engine::GameObject*>;

    // Raised by MoveLocal when it starts, the only tween that announces its start.
    static inline Events startEvent;
    static inline Events completedEvent;
    static inline float timeStep = 0.01f;

    // For the overloads that take listeners. The overload fills the fields that start with "_".
    struct Properties {
        engine::Ref<engine::GameObject> transform;
        engine::Ref<engine::RectTransform> rectTransform;
        float time = 0.0f;
        float delay = 0.0f;
        float scaleFactor = 1.0f;
        glm::vec3 newPosition{0.0f};
        TransitionEvent startListener;
        TransitionEvent completeListener;
        engine::Ref<engine::GameObject> _obj;
        std::string _transName;
        TransitionEvent _finalListener;
    };

    // Calls listener(value, elapsed) each step, the first two times with startValue and the last
    // time with finishValue. Raises no event.
    static engine::Routine Any(float startValue, float finishValue, float time,
                               std::function<void(float value, float elapsed)> listener);

    static engine::Routine FadeIn(engine::Ref<engine::UiImage> image, float time);
    static engine::Routine FadeIn(engine::Ref<engine::CanvasGroup> group, float time);
    static engine::Routine FadeOut(engine::Ref<engine::UiImage> image, float time);
    static engine::Routine FadeOut(engine::Ref<engine::CanvasGroup> group, float time);

    // Uniform local scale, every axis from the start x scale to scaleFactor.
    static engine::Routine Scale(engine::Ref<engine::GameObject> node, float scaleFactor, float time);
    static engine::Routine Move(engine::Ref<engine::GameObject> node, glm::vec3 newPos, float time);
    static engine::Routine MoveLocal(engine::Ref<engine::GameObject> node, glm::vec3 newPos, float time);
    // Waits delay seconds, runs MoveLocal to its end, then ends a tick later.
    static engine::Routine MoveLocal(engine::Ref<engine::GameObject> node, glm::vec3 newPos, float time,
                                     float delay);
    // The anchored position.
    static engine::Routine MoveRect(engine::Ref<engine::RectTransform> rect, glm::vec2 newPos, float time);
    // Euler angles, each axis on its own (no shortest way round), to newRotation as the node itself
    // writes it (-90 becomes 270).
    static engine::Routine Rotate(engine::Ref<engine::GameObject> node, glm::vec3 newRotation, float time);
    static engine::Routine RotateLocal(engine::Ref<engine::GameObject> node, glm::vec3 newRotation,
                                       float time);

    // Alpha between 1 and 0 and back, each way over time.
    static engine::Routine Blink(engine::Ref<engine::UiImage> image, float time);
    static engine::Routine Blink(engine::Ref<engine::CanvasGroup> group, float time);
    // World x and y between start - range / 2 and start + range / 2, each way over time.
    static engine::Routine Shake(engine::Ref<engine::GameObject> node, float time, float xRange,
                                 float yRange);
    // Local scale x and y, the same way.
    static engine::Routine Pulse(engine::Ref<engine::GameObject> node, float time, float xRange,
                                 float yRange);
    // Local scale x and y up by deltaScale and back, each way over time; the rise shrinks by
    // damping after each return. Ends with the start scale once the rise is 0.005 or less.
    static engine::Routine Bounce(engine::Ref<engine::GameObject> node, float deltaScale, float time,
                                  float damping);

    // These change nothing: the image form ends after a tick, the group form after time seconds
    // and a tick, logging "<time>    <measured time>  <last tick's length>".
    static engine::Routine Alpha(engine::Ref<engine::UiImage> image, float alphaTo, float time);
    static engine::Routine Alpha(engine::Ref<engine::CanvasGroup> group, float alphaTo, float time);

    // The plain tweens, with startListener added to startEvent and completeListener called once on
    // this tween's own completion (same name, same object), after which both listeners are removed.
    static engine::Routine Scale(Properties props);
    static engine::Routine Move(Properties props);
    // The delayed MoveLocal.
    static engine::Routine MoveLocal(Properties props);
    static engine::Routine MoveRect(Properties props);

    static bool CompareVectors(const glm::vec3& v1, const glm::vec3& v2);

private:
    // Adds the listeners to the events and fills _finalListener.
    static void prepareListeners(Properties& props);
};
