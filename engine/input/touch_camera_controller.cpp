/*
 * Keeps the centre and height of a view over the XZ plane and moves it by drag, pinch, wheel and a
 * followed target. stepAll runs at the input stage and handles drag and pinch through step;
 * lateUpdate adds wheel zoom and following, which waits while dragging_ is set. Gestures read the
 * world point under a screen point, then shift the centre to put it under the new one. Height is
 * clamped before the centre, whose room in view area mode depends on it.
 */
#include "engine/input/touch_camera_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace engine {

namespace {

// Controllers that have run their created hook; the input stage of each world steps its own.
std::vector<TouchCameraController*>& registry() {
    static std::vector<TouchCameraController*> controllers;
    return controllers;
}

constexpr float kMinViewHeightLimit = 1e-3f;
// Below this finger spacing (pixels) a pinch ratio is noise.
constexpr float kMinPinchDistance = 1.0f;

// Infinity passes, so a limit can be left open; a NaN would slip through the later clamps, since
// it compares as neither less nor greater.
bool allNumbers(std::initializer_list<float> values) {
    return std::none_of(values.begin(), values.end(), [](float v) { return std::isnan(v); });
}

} // namespace

TouchCameraController::~TouchCameraController() {
    std::erase(registry(), this);
}

void TouchCameraController::onCreated() {
    registry().push_back(this);
}

// A disabled controller is not stepped and would miss the release, so the drag must not survive
// until it is enabled again.
void TouchCameraController::onDisable() {
    endGesture();
}

void TouchCameraController::stepAll(World& world) {
    // Walks a copy, so controllers may come or go during the loop; one that has left the registry
    // is skipped before its pointer is used.
    const std::vector<TouchCameraController*> controllers = registry();
    for (TouchCameraController* c : controllers) {
        if (std::find(registry().begin(), registry().end(), c) == registry().end()) continue;
        if (&c->world() != &world || !c->isActiveAndEnabled() || c->gameObject().pendingDestroy()) continue;
        c->step(Input::instance());
    }
}

void TouchCameraController::setCentre(glm::vec2 worldXZ) {
    if (!std::isfinite(worldXZ.x) || !std::isfinite(worldXZ.y)) {
        logWarning("TouchCameraController: ignored a non-finite centre");
        return;
    }
    centre_ = worldXZ;
    clampCentre();
}

void TouchCameraController::setViewHeight(float height) {
    if (std::isnan(height)) {
        logWarning("TouchCameraController: ignored a view height that is not a number");
        return;
    }
    viewHeight_ = clampedHeight(height);
    clampCentre();
}

void TouchCameraController::setLimits(glm::vec2 centreMin, glm::vec2 centreMax, float minViewHeight,
                                      float maxViewHeight) {
    if (!allNumbers({centreMin.x, centreMin.y, centreMax.x, centreMax.y, minViewHeight, maxViewHeight})) {
        logWarning("TouchCameraController: ignored camera limits holding a value that is not a number");
        return;
    }
    centreMin_ = glm::min(centreMin, centreMax);
    centreMax_ = glm::max(centreMin, centreMax);
    minViewHeight_ = std::max(std::min(minViewHeight, maxViewHeight), kMinViewHeightLimit);
    maxViewHeight_ = std::max(std::max(minViewHeight, maxViewHeight), kMinViewHeightLimit);
    fitArea_ = false;
    viewHeight_ = clampedHeight(viewHeight_);
    clampCentre();
}

void TouchCameraController::setViewArea(glm::vec2 areaMin, glm::vec2 areaMax, float minViewHeight) {
    if (!allNumbers({areaMin.x, areaMin.y, areaMax.x, areaMax.y, minViewHeight})) {
        logWarning("TouchCameraController: ignored a view area holding a value that is not a number");
        return;
    }
    // In this mode the two fields hold the edges of the area, not limits for the centre, and
    // maxViewHeight_ goes unread.
    centreMin_ = glm::min(areaMin, areaMax);
    centreMax_ = glm::max(areaMin, areaMax);
    minViewHeight_ = std::max(minViewHeight, kMinViewHeightLimit);
    fitArea_ = true;
    viewHeight_ = clampedHeight(viewHeight_);
    clampCentre();
}

void TouchCameraController::blockInput(const Object& owner) {
    std::erase_if(inputBlocks_, [](const Ref<const Object>& r) { return !r; });
    // One entry per owner, so a single releaseInput undoes repeated blocks, while other owners'
    // blocks stay in force.
    if (!isInputBlockedBy(owner)) inputBlocks_.emplace_back(&owner);
}

void TouchCameraController::releaseInput(const Object& owner) {
    std::erase_if(inputBlocks_, [&](const Ref<const Object>& r) { return !r || r.get() == &owner; });
}

bool TouchCameraController::isInputBlocked() const {
    return std::any_of(inputBlocks_.begin(), inputBlocks_.end(),
                       [](const Ref<const Object>& r) { return bool(r); });
}

bool TouchCameraController::isInputBlockedBy(const Object& owner) const {
    return std::any_of(inputBlocks_.begin(), inputBlocks_.end(),
                       [&](const Ref<const Object>& r) { return r.get() == &owner; });
}

float TouchCameraController::maxViewHeight() const {
    if (!fitArea_) return maxViewHeight_;
    const glm::vec2 area = centreMax_ - centreMin_;
    // The view is viewHeight tall and viewHeight x width / height wide (Input keeps both positive).
    const glm::vec2 screen = screenSize();
    // The largest height shows the whole area: 20 x 30 on a 1080 x 1920 screen gives max(30, 35.6)
    // = 35.6. The minimum wins over a small area, which keeps the bounds of std::clamp in order.
    return std::max(std::max(area.y, area.x * screen.y / screen.x), minViewHeight_);
}

float TouchCameraController::clampedHeight(float height) const {
    return std::clamp(height, minViewHeight_, maxViewHeight());
}

glm::vec2 TouchCameraController::screenSize() const {
    return Input::instance().screenSize();
}

float TouchCameraController::pixelsPerUnit() const {
    return screenSize().y / viewHeight_;
}

glm::vec2 TouchCameraController::screenToWorld(glm::vec2 screen) const {
    const glm::vec2 half = screenSize() * 0.5f;
    const float ppu = pixelsPerUnit();
    // Screen y grows downwards and world z upwards, hence the minus. With centre (0, 0) and 100
    // pixels per unit on 1080 x 1920, pixel (640, 860) is world (1, 1).
    return {centre_.x + (screen.x - half.x) / ppu, centre_.y - (screen.y - half.y) / ppu};
}

glm::vec2 TouchCameraController::worldToScreen(glm::vec2 worldXZ) const {
    const glm::vec2 half = screenSize() * 0.5f;
    const float ppu = pixelsPerUnit();
    return {half.x + (worldXZ.x - centre_.x) * ppu, half.y - (worldXZ.y - centre_.y) * ppu};
}

// Solves screenToWorld for the centre. At a limit the clamp wins and the world point slips away
// from the screen point.
void TouchCameraController::placeUnder(glm::vec2 worldXZ, glm::vec2 screen) {
    const glm::vec2 half = screenSize() * 0.5f;
    const float ppu = pixelsPerUnit();
    centre_ = {worldXZ.x - (screen.x - half.x) / ppu, worldXZ.y + (screen.y - half.y) / ppu};
    clampCentre();
}

void TouchCameraController::clampCentre() {
    if (!fitArea_) {
        centre_ = glm::clamp(centre_, centreMin_, centreMax_);
        return;
    }
    const glm::vec2 screen = screenSize();
    const glm::vec2 half = glm::vec2(viewHeight_ * screen.x / screen.y, viewHeight_) * 0.5f;
    // The view's edges inside the area's, or the area's inside the view's, whichever is larger.
    const glm::vec2 a = centreMin_ + half;
    const glm::vec2 b = centreMax_ - half;
    // Area x from 0 to 20: a view 10 wide keeps the centre in 5 to 15; one 30 wide gives 15 and 5,
    // swapped into the same range.
    centre_ = glm::clamp(centre_, glm::min(a, b), glm::max(a, b));
}

void TouchCameraController::zoomAbout(glm::vec2 screenPoint, float newHeight) {
    // Must be read before the height changes, or the point under the cursor would move.
    const glm::vec2 anchor = screenToWorld(screenPoint);
    viewHeight_ = clampedHeight(newHeight);
    placeUnder(anchor, screenPoint);
}

void TouchCameraController::endGesture() {
    dragging_ = false;
    endDragNextStep_ = false;
    pressTracked_ = false;
    pinching_ = false;
}

void TouchCameraController::step(const Input& input) {
    // The release tick still reports the drag, so a tap check in that tick sees it.
    if (endDragNextStep_) {
        dragging_ = false;
        endDragNextStep_ = false;
    }
    // A screen of another shape moves the limits of a view area.
    if (fitArea_) {
        viewHeight_ = clampedHeight(viewHeight_);
        clampCentre();
    }
    const Pointer& p = input.pointer();
    if (p.pressedThisTick()) {
        pressTracked_ = !isInputBlocked();
        lastPointer_ = p.pressPosition();
    }
    // A press that meets a block is left alone for the rest of its life.
    if (isInputBlocked()) pressTracked_ = false;

    stepPinch(input);

    if (pressTracked_ && (p.held() || p.releasedThisTick())) {
        // With a threshold of 10 and a press at (100, 100), (106, 108) is exactly 10 away and no
        // drag; (109, 112) is 15 away, starts one and pans all 15 pixels.
        if (!dragging_ && glm::length(p.position() - p.pressPosition()) > dragThreshold) dragging_ = true;
        // From the last point, or from the press point on the tick the threshold is passed.
        if (dragging_) {
            // The anchor is read anew each tick, so after pushing against a limit the view follows
            // at once when the pointer turns back.
            if (!pinching_) placeUnder(screenToWorld(lastPointer_), p.position());
            lastPointer_ = p.position();
        }
    }
    if (p.releasedThisTick()) pressTracked_ = false;

    if (dragging_ && !p.held() && input.touchCount() == 0) endDragNextStep_ = true;
}

void TouchCameraController::stepPinch(const Input& input) {
    const Touch* fingers[2] = {nullptr, nullptr};
    int n = 0;
    for (const Touch& t : input.touches()) {
        if (t.ended) continue;
        fingers[n++] = &t;
        if (n == 2) break;
    }
    if (isInputBlocked() || n < 2) {
        if (pinching_) {
            pinching_ = false;
            // The pointer carries on from where it is now, not from where the pinch found it.
            lastPointer_ = input.pointer().position();
        }
        return;
    }
    const glm::vec2 mid = (fingers[0]->position + fingers[1]->position) * 0.5f;
    const float distance = glm::length(fingers[0]->position - fingers[1]->position);
    // A new pair only records its start; using the old pair's midpoint and distance would make the
    // view jump.
    if (pinching_ && pinchIds_[0] == fingers[0]->id && pinchIds_[1] == fingers[1]->id) {
        const glm::vec2 anchor = screenToWorld(pinchMid_);
        // Fingers spreading from 200 to 400 pixels halve the height, so 10 becomes 5. When they
        // are too close, the pinch still pans.
        if (pinchDistance_ >= kMinPinchDistance && distance >= kMinPinchDistance)
            viewHeight_ = clampedHeight(viewHeight_ * pinchDistance_ / distance);
        // The world point under the fingers' old midpoint follows the midpoint.
        placeUnder(anchor, mid);
    }
    pinching_ = true;
    dragging_ = true;
    endDragNextStep_ = false;
    pinchIds_[0] = fingers[0]->id;
    pinchIds_[1] = fingers[1]->id;
    pinchMid_ = mid;
    pinchDistance_ = distance;
}

// Runs after the update hooks, so it sees a target's move of this tick and a wheel already taken
// with takeWheel.
void TouchCameraController::lateUpdate() {
    const Input& input = Input::instance();
    const float wheel = input.wheelDelta();
    // With a step of 1.1, a wheel of 1 at height 11 gives 10.
    if (!isInputBlocked() && wheel != 0.0f && wheelZoomStep > 0.0f)
        zoomAbout(input.pointer().position(), viewHeight_ * std::pow(wheelZoomStep, -wheel));

    if (!followTarget || dragging_) return;
    // A factor of 6 closes 6 / 60 = 0.1 of the gap per tick at normal time scale; the cap stops an
    // overshoot.
    const float t = std::min(followFactor * world().time().deltaTime, 1.0f);
    if (!(t > 0.0f)) return;
    const glm::vec3 target = followTarget->transform().position();
    centre_ += (glm::vec2(target.x, target.z) - centre_) * t;
    clampCentre();
}

} // namespace engine
