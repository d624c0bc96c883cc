/*
 * Implements the interactive UI controls: buttons, grouped toggles, sliders, text fields and
 * scrolling views. Pointer, key and submit handlers change a control's own state and fire its
 * event, while lateUpdate copies that state onto the linked graphics, texts and rects, so visuals
 * also catch up with fields set directly. Derived controls call the Selectable version first in
 * lateUpdate, because it applies the tint for the disabled, pressed or normal state. Setters come
 * in notifying and silent forms that share one path. Text is stored as UTF-8 but edited as code
 * points, and scrolling is worked out from canvas-space bounds and converted back to the content's
 * anchored position.
 */
#include "engine/ui/controls.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Turns UTF-8 into code points so that one index means one code point. Malformed input never
// fails: a bad byte becomes U+FFFD and decoding resumes at the next byte, so the result can be
// longer than expected but holds no surrogates.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte promises, and cp starts with the
        // lead byte's payload bits. For E2 82 AC, n is 2 and cp goes 0x2, 0x82, 0x20AC.
        int n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            // The length test comes first, so a sequence cut off at the end of the string is
            // rejected without reading past it.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only one byte is skipped here, not the whole sequence, so a valid character right after
        // a broken lead byte is still decoded. The encoded surrogate ED A0 80 therefore gives
        // three U+FFFD.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

// Writes the shortest form for each code point. U+00E9 is below 0x800 and becomes C3 A9. It does
// no range checks and relies on getting values that decodeUtf8 let through.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace

// ---- Selectable

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupInteractable(gameObject());
}

// Only a press that starts while the control is interactable counts, but onPointerUp clears the
// flag regardless, so a control disabled in mid-press does not stay pressed.
void Selectable::onPointerDown(PointerEventData& e) {
    if (e.button == PointerButton::Left && isInteractable()) pressed_ = true;
}

void Selectable::onPointerUp(PointerEventData& e) {
    if (e.button == PointerButton::Left) pressed_ = false;
}

// Clears the press here because a control hidden while held might otherwise come back looking
// pressed.
void Selectable::onDisable() {
    pressed_ = false;
}

// The state is worked out afresh on each call rather than on change, so a change to interactable
// or to an enclosing group shows without a notification. Disabled wins over pressed.
void Selectable::lateUpdate() {
    doStateTransition(!isInteractable() ? SelectionState::Disabled
                      : pressed_        ? SelectionState::Pressed
                                        : SelectionState::Normal);
}

// With ColorTint the target's colour is overwritten on each update, so a colour written straight
// to that graphic does not last; change the state colours instead.
void Selectable::doStateTransition(SelectionState state) {
    if (transition != Transition::ColorTint) return;
    if (Graphic* g = targetGraphic.get())
        g->color = state == SelectionState::Disabled  ? disabledColor
                   : state == SelectionState::Pressed ? pressedColor
                                                      : normalColor;
}

// ---- Button

void Button::onPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    press();
}

void Button::onSubmit() {
    press();
}

// Clicks and submits both end here, so this one check keeps a non-interactable button from firing.
void Button::press() {
    if (!isInteractable()) return;
    onClick.invoke(&gameObject());
}

// ---- Toggle

void ToggleGroup::notifyToggleOn(Toggle& toggle) {
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && t != &toggle && t->isOn()) t->setIsOn(false);
}

bool ToggleGroup::anyTogglesOn() const {
    return !activeToggles().empty();
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
    return out;
}

// Switching off is allowed for the duration of the loop, since otherwise the last toggle still on
// would refuse. The group's own setting is put back afterwards.
void ToggleGroup::setAllTogglesOff() {
    const bool old = allowSwitchOff;
    allowSwitchOff = true;
    for (auto& r : toggles_)
        if (Toggle* t = r.get()) t->setIsOn(false);
    allowSwitchOff = old;
}

// Leaves the old group before joining the new one, so setting the same group twice does not list
// the toggle twice. A null group just detaches it. A toggle that is on when it joins switches the
// other members off.
void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) {
        auto& v = old->toggles_;
        // Entries whose toggle no longer exists are dropped in the same pass.
        v.erase(
            std::remove_if(v.begin(), v.end(), [&](const Ref<Toggle>& r) { return !r || r.get() == this; }),
            v.end());
    }
    group_ = group;
    if (group) {
        group->toggles_.emplace_back(this);
        if (isOn_) group->notifyToggleOn(*this);
    }
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.get();
    // A group that must keep one toggle on refuses to switch its last one off.
    if (!on && g && !g->allowSwitchOff && g->activeToggles().size() == 1 && isOn_) return;
    // The state must change before the group is told. If A is on and B is switched on, the group
    // then counts two active toggles, so A may go off; with B still off, A would count as the last
    // one and refuse.
    isOn_ = on;
    if (on && g) g->notifyToggleOn(*this);
    if (Graphic* gr = graphic.get()) gr->setEnabled(isOn_);
    // Fires last, after the group's other toggles have gone off and the graphic matches, so
    // listeners see the settled state.
    if (notify) onValueChanged.invoke(&gameObject(), isOn_);
}

void Toggle::onPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    onSubmit();
}

void Toggle::onSubmit() {
    if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::lateUpdate() {
    Selectable::lateUpdate();
    // Brings the graphic back in line if it was assigned or enabled separately after the last
    // state change.
    if (Graphic* gr = graphic.get(); gr && gr->enabled() != isOn_) gr->setEnabled(isOn_);
}

// ---- Slider

float Slider::normalizedValue() const {
    // An empty range would divide by zero, so it reads as 0. A reversed range still works: min 10,
    // max 0 and value 2.5 give -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

// Shared path of both setters. NaN and infinities are ignored and leave the old value in place.
// The bounds are ordered first because std::clamp needs low <= high, while minValue may be the
// larger.
void Slider::set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) {
        // An unchanged value fires no event, but the visuals are still refreshed because the range
        // or direction may have changed.
        updateVisuals();
        return;
    }
    value_ = v;
    updateVisuals();
    if (notify) onValueChanged.invoke(&gameObject(), value_);
}

// Places the fill and handle through their anchors, so they follow the parent's size without
// further work. Only the sliding axis is touched. At n = 0.25 the fill spans 0 to 0.25, or 0.75 to
// 1 when reversed, with the handle at 0.25 or 0.75.
void Slider::updateVisuals() {
    const float n = normalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int a = vertical ? 1 : 0;
    if (RectTransform* f = fillRect.get()) {
        glm::vec2 min = f->anchorMin(), max = f->anchorMax();
        min[a] = reverse ? 1.0f - n : 0.0f;
        max[a] = reverse ? 1.0f : n;
        f->setAnchors(min, max);
    }
    if (RectTransform* h = handleRect.get()) {
        glm::vec2 min = h->anchorMin(), max = h->anchorMax();
        min[a] = max[a] = reverse ? 1.0f - n : n;
        h->setAnchors(min, max);
    }
}

// Measures the pointer against the rect the handle slides in, then the fill's parent, then the
// slider itself, so the handle lands under the pointer. With x = -100 and width 200, a local x of
// -50 gives 0.25, or 0.75 when reversed. Positions outside the area clamp to the ends.
void Slider::fromPointer(glm::vec2 screen) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area && fillRect.get()) area = fillRect->parentRect();
    if (!area) area = gameObject().getComponent<RectTransform>();
    if (!area) return;
    const UiRect r = area->rect();
    const glm::vec2 local = area->screenToLocal(screen);
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0)
                       : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    n = std::clamp(n, 0.0f, 1.0f);
    setNormalizedValue(reverse ? 1.0f - n : n);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    // A press moves the value at once, without waiting for a drag.
    if (e.button == PointerButton::Left && isInteractable()) fromPointer(e.position);
}

void Slider::onInitializePotentialDrag(PointerEventData&) {}

void Slider::onDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left && isInteractable()) fromPointer(e.position);
}

void Slider::lateUpdate() {
    Selectable::lateUpdate();
    updateVisuals();
}

// ---- Input field

int InputField::length() const {
    // Counts code points, not bytes, which is the unit caret_, anchor_ and characterLimit use as
    // well.
    return static_cast<int>(decodeUtf8(text_).size());
}

void InputField::setText(std::string_view value) {
    const std::string old = text_;
    setTextWithoutNotify(value);
    if (text_ != old) onValueChanged.invoke(&gameObject(), text_);
}

// Line breaks go before the limit is applied, so they do not use up room in a single-line field. A
// limit of 0 or less means no limit. The caret and anchor are clamped last, because shorter text
// could leave them past its end.
void InputField::setTextWithoutNotify(std::string_view value) {
    std::u32string cps = decodeUtf8(value);
    if (lineType == LineType::SingleLine)
        cps.erase(std::remove_if(cps.begin(), cps.end(), [](char32_t c) { return c == '\n' || c == '\r'; }),
                  cps.end());
    if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit) cps.resize(characterLimit);
    text_ = encodeUtf8(cps);
    caret_ = std::clamp(caret_, 0, static_cast<int>(cps.size()));
    anchor_ = std::clamp(anchor_, 0, static_cast<int>(cps.size()));
    if (Text* t = textComponent.get()) t->text = text_;
}

void InputField::setCaretPosition(int pos) {
    caret_ = anchor_ = std::clamp(pos, 0, length());
}

void InputField::selectAll() {
    anchor_ = 0;
    caret_ = length();
}

// Gaining focus puts the caret at the end, while activating an already focused field keeps the
// caret and selection and only asks for text input again.
void InputField::activate() {
    if (!isInteractable()) return;
    if (!focused_) {
        focused_ = true;
        caret_ = anchor_ = length();
    }
    UiEvents::setWantsTextInput(true);
}

// focused_ is cleared before onEndEdit fires, so a listener that calls deactivate again returns at
// once and the event is not repeated.
void InputField::deactivate() {
    if (!focused_) return;
    focused_ = false;
    anchor_ = caret_;
    UiEvents::setWantsTextInput(false);
    onEndEdit.invoke(&gameObject(), text_);
}

// The selection lies between anchor_ and caret_ in either order. With anchor 4 and caret 1, three
// code points from index 1 go and both end at 1. It only edits the stored text; callers must
// follow up with changed().
void InputField::deleteSelection() {
    if (anchor_ == caret_) return;
    std::u32string cps = decodeUtf8(text_);
    const int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    cps.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    text_ = encodeUtf8(cps);
    caret_ = anchor_ = a;
}

void InputField::changed(bool notify) {
    if (Text* t = textComponent.get()) t->text = text_;
    if (notify) onValueChanged.invoke(&gameObject(), text_);
}

void InputField::insert(std::string_view utf8) {
    if (!focused_ || !isInteractable()) return;
    std::u32string add = decodeUtf8(utf8);
    add.erase(std::remove_if(add.begin(), add.end(),
                             [&](char32_t c) {
                                 // A newline survives only outside single-line mode; other control
                                 // characters, including tab and carriage return, are dropped.
                                 if (c == '\n') return lineType == LineType::SingleLine;
                                 return c < 0x20 || c == 0x7F;
                             }),
              add.end());
    const std::string before = text_;
    // The selection goes before room is measured, so replaced characters free space. With limit 5
    // and three of five characters selected, two remain and three can be added. With no selection
    // and a full field, nothing is inserted.
    deleteSelection();
    std::u32string cps = decodeUtf8(text_);
    if (characterLimit > 0) {
        const int room = std::max(0, characterLimit - static_cast<int>(cps.size()));
        if (static_cast<int>(add.size()) > room) add.resize(static_cast<std::size_t>(room));
    }
    cps.insert(static_cast<std::size_t>(caret_), add);
    caret_ += static_cast<int>(add.size());
    anchor_ = caret_;
    text_ = encodeUtf8(cps);
    if (text_ != before) changed(true);
}

void InputField::keyPressed(KeyCode key, bool shift) {
    if (!focused_) return;
    const int len = length();
    // Moves the caret within the text. With shift the anchor stays behind and the selection grows
    // or shrinks; without it the selection collapses.
    auto move = [&](int to) {
        caret_ = std::clamp(to, 0, len);
        if (!shift) anchor_ = caret_;
    };
    switch (key) {
    case KeyCode::Backspace:
    case KeyCode::Delete: {
        const std::string before = text_;
        if (hasSelection()) {
            deleteSelection();
        } else {
            std::u32string cps = decodeUtf8(text_);
            if (key == KeyCode::Backspace && caret_ > 0) {
                cps.erase(static_cast<std::size_t>(caret_ - 1), 1);
                --caret_;
            } else if (key == KeyCode::Delete && caret_ < len) {
                cps.erase(static_cast<std::size_t>(caret_), 1);
            }
            anchor_ = caret_;
            text_ = encodeUtf8(cps);
        }
        // Backspace at the start or Delete at the end leaves the text equal, so no event fires.
        if (text_ != before) changed(true);
        break;
    }
    case KeyCode::Left:
        // Without shift, an arrow key first collapses a selection to its edge on that side rather
        // than stepping from the caret.
        if (hasSelection() && !shift)
            move(std::min(anchor_, caret_));
        else
            move(caret_ - 1);
        break;
    case KeyCode::Right:
        if (hasSelection() && !shift)
            move(std::max(anchor_, caret_));
        else
            move(caret_ + 1);
        break;
    case KeyCode::Home:
    case KeyCode::Up:
        move(0);
        break;
    case KeyCode::End:
    case KeyCode::Down:
        move(len);
        break;
    case KeyCode::SelectAll:
        selectAll();
        break;
    case KeyCode::Enter:
        // Enter submits in a single-line field, and so does shift+Enter in a multi-line one.
        // Listeners get onSubmitText while the field is still focused, then onEndEdit from
        // deactivate.
        if (lineType == LineType::MultiLine && !shift) {
            insert("\n");
        } else {
            onSubmitText.invoke(&gameObject(), text_);
            deactivate();
        }
        break;
    case KeyCode::Escape:
        deactivate();
        break;
    case KeyCode::Tab:
        break;
    }
}

void InputField::onPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) activate();
}
void InputField::onSelect() {
    activate();
}
void InputField::onDeselect() {
    deactivate();
}
void InputField::onSubmit() {
    if (!focused_) activate();
}

// Gives up focus and text input directly instead of through deactivate, so disabling the field
// does not fire onEndEdit.
void InputField::onDisable() {
    Selectable::onDisable();
    if (focused_) {
        focused_ = false;
        UiEvents::setWantsTextInput(false);
    }
}

void InputField::lateUpdate() {
    Selectable::lateUpdate();
    if (Text* t = textComponent.get(); t && t->text != text_) t->setText(text_);
    if (Graphic* p = placeholder.get(); p && p->enabled() != text_.empty()) p->setEnabled(text_.empty());
}

// ---- Scroll view

RectTransform& ScrollRect::viewRect() {
    if (RectTransform* v = viewport.get()) return *v;
    return ensureRect(gameObject());
}

namespace {

struct Bounds {
    glm::vec2 min, max;
    glm::vec2 size() const { return max - min; }
};

Bounds boundsOf(const RectTransform& r) {
    const UiRect c = r.canvasRect();
    return {c.min(), c.max()};
}

// Content bounds, grown to the view's size around the content's pivot when smaller.
Bounds contentBounds(const RectTransform& content, const Bounds& view) {
    Bounds b = boundsOf(content);
    glm::vec2 size = b.size();
    glm::vec2 centre = (b.min + b.max) * 0.5f;
    const glm::vec2 excess = view.size() - size;
    for (int i = 0; i < 2; ++i)
        if (excess[i] > 0) {
            // Shifts the centre so the pivot side stays put. With pivot y = 1 and 100 units
            // missing, the centre drops by 50 and the height grows by 100, leaving the top edge
            // where it was. Content that is too short therefore rests against its pivot side.
            centre[i] -= excess[i] * (content.pivot()[i] - 0.5f);
            size[i] = view.size()[i];
        }
    return {centre - size * 0.5f, centre + size * 0.5f};
}

// Canvas units per unit of the content's anchored position.
glm::vec2 parentScale(const RectTransform& content) {
    glm::vec2 s{1.0f};
    if (RectTransform* p = content.parentRect()) s = p->lossyScale();
    // Callers divide by this scale, so a zero axis is replaced by 1.
    if (s.x == 0) s.x = 1;
    if (s.y == 0) s.y = 1;
    return s;
}

// Turns a distance past the edge into a smaller, resisted one that keeps its sign and approaches,
// but does not reach, the view size. With a view of 1000, being 100 over gives about 52.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1.0f - 1.0f / (std::abs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Moves current towards target like a critically damped spring, carrying velocity from call to
// call. e approximates exp(-x) and stays stable for large steps. From rest at 0 towards 100 with
// smoothTime 0.1 and dt 0.05, x is 1, e about 0.37 and the result about 26. dt must not be zero.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Stops on the target if the step would pass it, which also leaves the velocity at zero.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

} // namespace

// Returns the correction that would bring the content back over the view after a move by delta, in
// anchored-position units; zero means no gap. It moves nothing itself. If the view spans 0 to 1000
// and the content -600 to 900, the upper edge is 100 short and the result is 100. Axes that do not
// scroll report zero.
glm::vec2 ScrollRect::overshoot(glm::vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return {0, 0};
    const Bounds view = boundsOf(viewRect());
    Bounds b = contentBounds(*c, view);
    const glm::vec2 d = delta * parentScale(*c);
    glm::vec2 offset{0, 0};
    for (int i = 0; i < 2; ++i) {
        if ((i == 0 && !horizontal) || (i == 1 && !vertical)) continue;
        const float lo = b.min[i] + d[i], hi = b.max[i] + d[i];
        const float maxOffset = view.max[i] - hi;
        const float minOffset = view.min[i] - lo;
        if (minOffset < -0.001f)
            offset[i] = minOffset;
        else if (maxOffset > 0.001f)
            offset[i] = maxOffset;
    }
    return offset / parentScale(*c);
}

// Keeps the current coordinate on an axis that does not scroll, so callers may pass a full
// position.
void ScrollRect::setContentPosition(glm::vec2 anchored) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) anchored.x = c->anchoredPosition().x;
    if (!vertical) anchored.y = c->anchoredPosition().y;
    c->setAnchoredPosition(anchored);
}

glm::vec2 ScrollRect::screenToViewLocal(glm::vec2 screen) {
    return viewRect().screenToLocal(screen);
}

// 0 means the lower or left edges line up, 1 the upper or right ones. With a view from 0 to 1000
// and content from -500 to 1000, 500 is hidden and the result is 1, the top.
glm::vec2 ScrollRect::normalizedPosition() {
    RectTransform* c = content.get();
    if (!c) return {0, 0};
    const Bounds view = boundsOf(viewRect());
    const Bounds b = contentBounds(*c, view);
    glm::vec2 n;
    for (int i = 0; i < 2; ++i) {
        const float hidden = b.size()[i] - view.size()[i];
        // With nothing hidden there is no range to divide by, so the answer is just 0 or 1,
        // depending on whether the content sits below the view's lower edge.
        if (hidden <= 0.001f)
            n[i] = view.min[i] > b.min[i] + 0.001f ? 1.0f : 0.0f;
        else
            n[i] = (view.min[i] - b.min[i]) / hidden;
    }
    return n;
}

void ScrollRect::setNormalizedPosition(glm::vec2 n) {
    setHorizontalNormalizedPosition(n.x);
    setVerticalNormalizedPosition(n.y);
}

// Finds where the content's left edge must lie for x and moves by the difference, converted to the
// parent's units. x is not clamped, so values outside 0 to 1 put the content past its edge. When
// nothing is hidden, the edges are simply aligned.
void ScrollRect::setHorizontalNormalizedPosition(float x) {
    RectTransform* c = content.get();
    if (!c) return;
    const Bounds view = boundsOf(viewRect());
    const Bounds b = contentBounds(*c, view);
    const float hidden = b.size().x - view.size().x;
    const float wantMin = view.min.x - x * hidden;
    c->setAnchoredPosition(c->anchoredPosition() + glm::vec2((wantMin - b.min.x) / parentScale(*c).x, 0.0f));
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    RectTransform* c = content.get();
    if (!c) return;
    const Bounds view = boundsOf(viewRect());
    const Bounds b = contentBounds(*c, view);
    const float hidden = b.size().y - view.size().y;
    const float wantMin = view.min.y - y * hidden;
    c->setAnchoredPosition(c->anchoredPosition() + glm::vec2(0.0f, (wantMin - b.min.y) / parentScale(*c).y));
}

void ScrollRect::setContent(RectTransform* newContent) {
    content = newContent;
    stopMovement();
    dragging_ = false;
    // Starts from the new content's position, so a later velocity estimate does not take the swap
    // for a very fast move.
    if (newContent) prevPosition_ = newContent->anchoredPosition();
}

// Removes any gap in one step, without the elastic spring. Unrestricted content is left where it
// is.
void ScrollRect::clampNow() {
    RectTransform* c = content.get();
    if (!c || movementType == MovementType::Unrestricted) return;
    setContentPosition(c->anchoredPosition() + overshoot({0, 0}));
}

void ScrollRect::onInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    stopMovement();
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content.get()) return;
    stopMovement();
    // The drag start is kept in canvas units, or in screen units when there is no canvas; onDrag
    // must convert the same way for the difference to make sense.
    dragStartLocal_ = viewRect().canvas() ? viewRect().canvas()->screenToCanvas(e.position) : e.position;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled()) return;
    RectTransform* c = content.get();
    if (!c) return;
    Canvas* canvas = viewRect().canvas();
    const glm::vec2 cursor = canvas ? canvas->screenToCanvas(e.position) : e.position;
    const glm::vec2 pointerDelta = (cursor - dragStartLocal_) / parentScale(*c);
    // The position comes from the drag's start, not from the previous event, so rounding and
    // elastic resistance do not build up over a long drag.
    glm::vec2 position = contentStart_ + pointerDelta;
    if (!horizontal) position.x = c->anchoredPosition().x;
    if (!vertical) position.y = c->anchoredPosition().y;
    const glm::vec2 offset = overshoot(position - c->anchoredPosition());
    if (movementType == MovementType::Clamped) {
        position += offset;
    } else if (movementType == MovementType::Elastic) {
        const Bounds view = boundsOf(viewRect());
        for (int i = 0; i < 2; ++i)
            if (offset[i] != 0)
                position[i] = position[i] + offset[i] - rubberDelta(offset[i], view.size()[i]);
    }
    setContentPosition(position);
}

void ScrollRect::onEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::onScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    stopMovement();
    glm::vec2 delta = e.scrollDelta;
    // Wheel away from the user shows what is above.
    delta.y = -delta.y;
    if (vertical && !horizontal) {
        // When only one axis scrolls, the stronger wheel direction drives it, so a sideways wheel
        // still moves a vertical list.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    glm::vec2 position = c->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may be wheeled past its edge here; lateUpdate then springs it back.
    if (movementType == MovementType::Clamped) position += overshoot(position - c->anchoredPosition());
    setContentPosition(position);
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = world().time().unscaledDeltaTime;
    const glm::vec2 offset = overshoot({0, 0});
    // Nothing moves the content while it is dragged, since onDrag sets its position then. dt must
    // be positive because smoothDamp and the velocity estimate divide by it.
    if (!dragging_ && dt > 0 && (offset != glm::vec2(0) || velocity_ != glm::vec2(0))) {
        glm::vec2 position = c->anchoredPosition();
        for (int i = 0; i < 2; ++i) {
            // Each axis picks its own motion: a spring back when past the edge, otherwise a glide,
            // otherwise a stop. Speeds below 1 unit per second become zero so the movement comes
            // to rest.
            if (movementType == MovementType::Elastic && offset[i] != 0) {
                float speed = velocity_[i];
                position[i] = smoothDamp(position[i], position[i] + offset[i], speed, elasticity, dt);
                velocity_[i] = std::abs(speed) < 1 ? 0 : speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: with a rate
                // of 0.25, half the speed is left after half a second, however many frames that
                // took.
                velocity_[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[i]) < 1) velocity_[i] = 0;
                position[i] += velocity_[i] * dt;
            } else {
                velocity_[i] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            const glm::vec2 o = overshoot(position - c->anchoredPosition());
            position += o;
            // Hitting an edge ends the glide on that axis only; the other keeps its speed.
            for (int i = 0; i < 2; ++i)
                if (o[i] != 0) velocity_[i] = 0;
        }
        setContentPosition(position);
    }
    // Estimates the speed the content will keep after release. Blending evens out jerky frames: at
    // 60 frames per second each one moves the estimate about 17% of the way to the newest speed.
    if (dragging_ && inertia && dt > 0) {
        const glm::vec2 v = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    prevPosition_ = c->anchoredPosition();
    const glm::vec2 n = normalizedPosition();
    if (n != lastNotified_) {
        // A last value of (-1, -1) marks that no position has been recorded yet, so the first one
        // is stored without calling listeners.
        const bool first = lastNotified_ == glm::vec2(-1.0f);
        lastNotified_ = n;
        if (!first) onValueChanged.invoke(&gameObject(), n);
    }
}

} // namespace engine
