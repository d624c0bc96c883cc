/*
 * Implements independent helpers for scene switching, layout scaling, number and time text,
 * approximate comparison, local time and JSON-backed containers. A scene switch runs in two steps:
 * GoToScene starts the load, and a listener finishes the job once a loaded scene is reported. The
 * JSON constructors share parseOrNull and then keep what a converter accepts. Text of the wrong
 * shape therefore gives an empty container, while an unreadable member is dropped or, inside a
 * vector, read as 0. A vector with too many components throws instead.
 */
#include "game/core/vorn_utils.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/system_locale.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/vorn_behavior.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace Vorn {

using Json = nlohmann::json;

void Utils::GoToScene(const std::string& name) {
    if (name == "Globals") return;
    auto& scenes = engine::World::current().scenes();
    const engine::Scene* active = scenes.activeScene();
    const std::string previous = active ? active->name() : std::string();
    // The id is known only after registration returns, yet the callback needs it to remove itself,
    // so both reach it through one shared int.
    auto listener = std::make_shared<int>(0);
    *listener = scenes.onSceneLoaded([listener, previous, &scenes](engine::Scene& loaded, engine::LoadMode) {
        scenes.removeListener(*listener);
        scenes.setActiveScene(loaded);
        // Unloading goes by name, so a scene loaded again under the same name is left alone; the
        // old name could not tell the two apart.
        if (!previous.empty() && previous != "Globals" && previous != loaded.name() &&
            scenes.getScene(previous))
            scenes.unloadSceneAsync(previous);
    });
    try {
        scenes.loadScene(name, engine::LoadMode::Additive);
    } catch (...) {
        // Without this, a failed load would leave the listener waiting, and it would act on some
        // later, unrelated load.
        scenes.removeListener(*listener);
        throw;
    }
}

void Utils::adjustImageSize(engine::GameObject* image, engine::GameObject* Canvas) {
    if (!image || !Canvas) return;
    const auto* imageRect = image->getComponent<engine::RectTransform>();
    const auto* canvasRect = Canvas->getComponent<engine::RectTransform>();
    if (!imageRect || !canvasRect) {
        engine::logWarning("adjustImageSize: '{}' or '{}' has no layout rectangle", image->name(),
                           Canvas->name());
        return;
    }
    const float w = canvasRect->width() / imageRect->width();
    const float h = canvasRect->height() / imageRect->height();
    auto& scale = image->transform().localScale;
    // A 960x1080 image on a 1920x1080 canvas has w = 2 and h = 1 and is stretched to (2, 1). With
    // w = 1 and h = 1.5 it grows evenly to (1.5, 1.5), wider than the canvas.
    scale = w > h ? glm::vec3(w, h, scale.z) : glm::vec3(h, h, scale.z);
}

std::vector<const db::RowDescriptor*> Utils::GetTypesInNamespace(const std::string& nameSpace) {
    // The lookup gives null for an unknown name. The caller gets its own copy of the list, but the
    // descriptors it points to are shared.
    const auto* types = db::typesInNamespace(nameSpace);
    return types ? *types : std::vector<const db::RowDescriptor*>{};
}

void Utils::ScaleAdaptive(engine::Transform& transform) {
    const glm::vec2 screen = engine::Input::instance().screenSize();
    const int width = static_cast<int>(screen.x);
    const int height = static_cast<int>(screen.y);
    engine::logInfo("{} x {}", height, width);
    if (width <= 0) return;
    const float r = static_cast<float>(height) / static_cast<float>(width);
    // Inclusive bands checked in order; a later match overrides an earlier one.
    struct Band {
        float lo, hi, scale;
    };
    static constexpr Band kBands[] = {
        {0.57f, 0.65f, 0.9f}, {0.65f, 0.73f, 0.8f}, {0.73f, 0.8f, 0.75f}, {0.8f, 0.9f, 0.7f}};
    // A 1024x768 screen has r = 0.75 and gets scale 0.75; 1920x1080 has r = 0.5625, below the
    // first band, and keeps its scale. A ratio of exactly 0.65 fits two bands and ends at 0.8.
    for (const Band& b : kBands)
        if (r >= b.lo && r <= b.hi) transform.localScale = glm::vec3(b.scale, b.scale, 0.0f);
}

glm::vec4 Utils::ColorHexToRGB(const std::string& hexColor) {
    auto hexByte = [&](std::size_t at, int& out) {
        auto [p, ec] = std::from_chars(hexColor.data() + at, hexColor.data() + at + 2, out, 16);
        // Both characters must be consumed: "1G" parses as 1 but stops early, so it is refused.
        return ec == std::errc() && p == hexColor.data() + at + 2;
    };
    const bool shapeOk = (hexColor.size() == 7 || hexColor.size() == 9) && hexColor[0] == '#';
    if (shapeOk) {
        // Alpha starts at 255 because the loop fills only three entries for the short form.
        // "#FF8000" gives 255, 128, 0, 255, or about (1, 0.5, 0, 1) after the division.
        int c[4] = {0, 0, 0, 255};
        bool ok = true;
        for (std::size_t i = 0; ok && 1 + 2 * i < hexColor.size(); ++i)
            ok = hexByte(1 + 2 * i, c[i]);
        if (ok) return glm::vec4(c[0], c[1], c[2], c[3]) / 255.0f;
    }
    engine::logWarning("'{}' is not a colour; using white", hexColor);
    return glm::vec4(1.0f);
}

std::string Utils::FormatTime(std::int64_t value) {
    if (value <= 0) return "00";
    return fmt::format("{:02}", value);
}

std::array<std::string, 3> Utils::TimeToString(std::int64_t seconds) {
    // 3725 seconds give 1, 62 % 60 = 2 and 5, so "01", "02", "05". Division truncates toward zero,
    // so a negative total has no positive part and gives "00" three times.
    return {FormatTime(seconds / 3600), FormatTime((seconds / 60) % 60), FormatTime(seconds % 60)};
}

std::string Utils::FormatNumber(std::int64_t value, int range, const std::string& separator) {
    // Unsigned magnitude: the most negative value has no positive counterpart.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    // Widened to 64 bits before negation, since the lowest int has no positive int counterpart.
    const std::size_t group = static_cast<std::size_t>(range < 0 ? -static_cast<std::int64_t>(range) : range);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t fromRight = digits.size() - i;
        // For 1234567 with range 3 the separator goes in where 6 and then 3 digits remain:
        // 1,234,567. The i > 0 test keeps 123456 from starting with one.
        if (group > 0 && i > 0 && fromRight % group == 0) out += separator;
        out += digits[i];
    }
    return out;
}

bool Utils::Clamp(float value, float min, float max) {
    return min <= value && value <= max;
}

bool Utils::Clamp(int value, int min, int max) {
    // Comparing as int stays exact, whereas float cannot hold every integer above 16777216.
    return min <= value && value <= max;
}

bool Utils::CompareVectors(const glm::vec3& v1, const glm::vec3& v2) {
    // The smallest tolerance, for components at or near zero.
    constexpr float kFloor = std::numeric_limits<float>::denorm_min() * 8.0f;
    for (int i = 0; i < 3; ++i) {
        const float a = v1[i];
        const float b = v2[i];
        // The tolerance is relative: near 1000 it is about 0.001, so 1000.0005 matches and
        // 1000.002 does not. The floor lets two zeros pass the strict comparison. The negated form
        // makes NaN unequal, and two equal infinities as well, because their difference is NaN.
        if (!(std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kFloor)))
            return false;
    }
    return true;
}

// ---- UNIXTime ----

Utils::UNIXTime::UNIXTime(std::int64_t seconds) : unixSeconds(seconds) {
    // Must come before the next line, which takes the offset from dateTime.
    dateTime = engine::Clock::toLocal(seconds);
    dateTimeOffset = {seconds, dateTime.utcOffsetMinutes};
}

std::int64_t Utils::UNIXTime::CurrentUnixTimeSeconds() {
    return engine::Clock::unixSeconds();
}

std::string Utils::UNIXTime::ToString() const {
    // ICU calls do nothing when handed a failed status, so it has to start as success.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(engine::systemLocale().cultureName, status);
    if (U_FAILURE(status) || locale.isBogus()) locale = icu::Locale::getEnglish();
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium, locale));
    if (!format)
        return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", dateTime.year, dateTime.month, dateTime.day,
                           dateTime.hour, dateTime.minute, dateTime.second);
    // The offset of the instant as the clock gave it, so the text matches dateTime.
    format->adoptTimeZone(new icu::SimpleTimeZone(dateTimeOffset.offsetMinutes * 60 * 1000, "local"));
    icu::UnicodeString text;
    // UDate also counts milliseconds since the epoch. The instant comes from dateTimeOffset, so
    // AddDays does not change the text.
    format->format(static_cast<UDate>(dateTimeOffset.unixSeconds) * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ---- JSON wrappers ----

namespace {

Json parseOrNull(const std::optional<std::string>& json) {
    if (!json || json->empty()) return Json();
    // With exceptions off, malformed text comes back as a discarded value. Turning it into null
    // lets callers cover absent, empty and broken text with one is_object or is_array check.
    Json parsed = Json::parse(*json, nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// Only integer literals qualify: 3.0 is stored as floating point and gives nullopt. So does
// 3000000000, which exceeds the int maximum of 2147483647.
std::optional<int> toInt(const Json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(n);
    }
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(n);
    }
    return std::nullopt;
}

std::optional<float> toFloat(const Json& v) {
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        float f = 0.0f;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
        // The whole string must be a number: "1.5" is accepted, "1.5m" is not.
        if (ec == std::errc() && p == s.data() + s.size()) return f;
    }
    return std::nullopt;
}

// The converter returns an optional, and an empty one leaves that member out. The map stays
// untouched when the text is not a JSON object.
template <class Map, class Convert>
void readObject(Map& out, const std::optional<std::string>& json, Convert convert) {
    Json parsed = parseOrNull(json);
    if (!parsed.is_object()) return;
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        if (auto v = convert(it.value())) out[it.key()] = *v;
}

} // namespace

Utils::JSONDict::String::String(const std::optional<std::string>& json) {
    // Nothing is dropped here: {"a":"x","b":1} stores "x" with its quotes under a and the text 1
    // under b.
    readObject(*this, json, [](const Json& v) { return std::optional<std::string>(v.dump()); });
}

std::string Utils::JSONDict::String::ToJSON() const {
    // Starting from an object makes an empty map print as {} rather than null.
    Json out = Json::object();
    for (const auto& [k, v] : *this)
        out[k] = v;
    return out.dump();
}

Utils::JSONDict::Int::Int(const std::optional<std::string>& json) {
    readObject(*this, json, toInt);
}

std::string Utils::JSONDict::Int::ToJSON() const {
    Json out = Json::object();
    for (const auto& [k, v] : *this)
        out[k] = v;
    return out.dump();
}

Utils::JSONDict::Float::Float(const std::optional<std::string>& json) {
    readObject(*this, json, [](const Json& v) {
        // Unlike toFloat, this refuses numeric strings.
        return v.is_number() ? std::optional<float>(v.get<float>()) : std::nullopt;
    });
}

std::string Utils::JSONDict::Float::ToJSON() const {
    Json out = Json::object();
    for (const auto& [k, v] : *this)
        out[k] = v;
    return out.dump();
}

Utils::JSONList::Int::Int(const std::optional<std::string>& json) {
    Json parsed = parseOrNull(json);
    if (!parsed.is_array()) return;
    // Dropped elements close up, so positions can shift: [1,"x",3] becomes 1, 3.
    for (const auto& v : parsed)
        if (auto n = toInt(v)) push_back(*n);
}

std::string Utils::JSONList::Int::ToJSON() const {
    return Json(static_cast<const std::vector<int>&>(*this)).dump();
}

Utils::JSONList::Vector::Vector(const std::optional<std::string>& json) {
    Json parsed = parseOrNull(json);
    if (!parsed.is_array()) return;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const Json& inner = parsed[i];
        if (!inner.is_array()) continue;
        // Checked before the copy below, which would otherwise index past the third component. The
        // reported index is the position in the outer array, counting skipped elements.
        if (inner.size() > 3)
            throw std::invalid_argument(
                fmt::format("Vector {} has {} components; a vector has at most 3", i, inner.size()));
        glm::vec3 v(0.0f);
        // [1,"2.5"] becomes (1, 2.5, 0), and [null,4,5] becomes (0, 4, 5).
        for (std::size_t c = 0; c < inner.size(); ++c)
            v[static_cast<int>(c)] = toFloat(inner[c]).value_or(0.0f);
        push_back(v);
    }
}

std::string Utils::JSONList::Vector::ToJSON() const {
    Json out = Json::array();
    // fmt writes the shortest text that restores the float, so 0.1f becomes "0.1" and toFloat
    // reads back the same value.
    for (const glm::vec3& v : *this)
        out.push_back(Json::array({fmt::format("{}", v.x), fmt::format("{}", v.y), fmt::format("{}", v.z)}));
    return out.dump();
}

} // namespace Vorn
