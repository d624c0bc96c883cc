#pragma once

#include "engine/core/object.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <limits>
#include <vector>

namespace engine {

class Input;

// The top-down camera's pan, zoom and follow. It owns the view: the world point (x, z) at the middle
// of the screen and the view height in world units (smaller is closer). Screen X runs along world X,
// screen up along world Z. Gestures are read at the input stage (before any update hook), so every
// component sees the same isDragging() within a tick; the wheel zoom and following run in the late
// hook, the wheel after the UI had the chance to take it (Input::takeWheel) and following after
// targets have moved.
class TouchCameraController : public Component {
public:
    TouchCameraController() = default;
    ~TouchCameraController() override;

    // Tunables, set by the game.
    Ref<GameObject> followTarget;
    // Each tick the centre moves toward the target by followFactor * deltaTime of the way (at most all of
    // it); 0 stops it. Following waits while the player drags or pinches.
    float followFactor = 0.0f;
    // Travel in pixels from the press point beyond which a press becomes a drag instead of a tap.
    float dragThreshold = 10.0f;
    // Each wheel step away from the user divides the view height by this (zooms in); toward multiplies.
    float wheelZoomStep = 1.1f;

    // Gestures neither pan nor zoom while any owner holds a block: the UI while it is pressed, a
    // window while it is open. Each owner blocks at most once; its block ends when it releases it
    // or is destroyed, so several windows may block at once and none unblocks for another.
    void blockInput(const Object& owner);
    void releaseInput(const Object& owner);
    bool isInputBlocked() const;
    bool isInputBlockedBy(const Object& owner) const;

    glm::vec2 centre() const { return centre_; }
    float viewHeight() const { return viewHeight_; }
    // Both clamp to the limits.
    void setCentre(glm::vec2 worldXZ);
    void setViewHeight(float height);
    // Limits of the centre (x, z) and of the view height; swapped ends are put in order, a view height
    // limit below a tiny positive value is raised to it.
    void setLimits(glm::vec2 centreMin, glm::vec2 centreMax, float minViewHeight, float maxViewHeight);
    // Keeps the view on a world area (x, z), in place of setLimits: along each axis the view stays
    // inside the area where it is smaller and keeps all of the area in sight where it is larger, and
    // the zoom-out limit is the view height that shows the whole area on the current screen, whatever
    // the screen's shape (both follow a resize). A later setLimits ends it.
    void setViewArea(glm::vec2 areaMin, glm::vec2 areaMax, float minViewHeight);
    // The centre limits of setLimits, or the view area.
    glm::vec2 centreMin() const { return centreMin_; }
    glm::vec2 centreMax() const { return centreMax_; }
    float minViewHeight() const { return minViewHeight_; }
    float maxViewHeight() const;

    // True from the tick the press travels past dragThreshold (or a two-finger pinch begins) up to and
    // including the tick it is released. A press released before that is a tap.
    bool isDragging() const { return dragging_; }

    // The view mapping, with the screen size known to Input.
    glm::vec2 screenSize() const;
    float pixelsPerUnit() const;
    // World (x, z) under a screen point.
    glm::vec2 screenToWorld(glm::vec2 screen) const;
    glm::vec2 worldToScreen(glm::vec2 worldXZ) const;
    glm::vec2 worldToScreen(const glm::vec3& world) const {
        return worldToScreen(glm::vec2(world.x, world.z));
    }

    // The input stage of a world: steps its enabled controllers. Called by Input::install's system.
    static void stepAll(World& world);

protected:
    void onCreated() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    void step(const Input& input);
    void stepPinch(const Input& input);
    void zoomAbout(glm::vec2 screenPoint, float newHeight);
    // Moves the centre so that the world point lies under the screen point.
    void placeUnder(glm::vec2 worldXZ, glm::vec2 screen);
    void clampCentre();
    float clampedHeight(float height) const;
    void endGesture();

    static constexpr float kBig = std::numeric_limits<float>::max();

    glm::vec2 centre_{0.0f};
    float viewHeight_ = 100.0f;
    glm::vec2 centreMin_{-kBig, -kBig};
    glm::vec2 centreMax_{kBig, kBig};
    float minViewHeight_ = 1.0f;
    float maxViewHeight_ = 1.0e6f;
    bool fitArea_ = false; // centreMin_ and centreMax_ bound a view area

    std::vector<Ref<const Object>> inputBlocks_;
    bool dragging_ = false;
    bool endDragNextStep_ = false;
    bool pressTracked_ = false; // the current press began unblocked and has not met a block since
    glm::vec2 lastPointer_{0.0f};
    bool pinching_ = false;
    int pinchIds_[2] = {0, 0};
    glm::vec2 pinchMid_{0.0f};
    float pinchDistance_ = 0.0f;
};

} // namespace engine
