#pragma once

#include "engine/core/object.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/random.hpp"
#include "game/core/row_descriptor.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vorn {

// The framework's utility operations.
class Utils {
public:
    Utils() = delete;

    // Loads the scene additively and makes it the active one; the scene that was active is
    // unloaded unless it is "Globals". The name "Globals" itself does nothing.
    static void GoToScene(const std::string& name);

    // Scales the image so that it covers the canvas: (w, h, z) when w > h, else (h, h, z), with w and h
    // the width and height ratios of their layout rectangles. Nothing when either is missing.
    static void adjustImageSize(engine::GameObject* image, engine::GameObject* Canvas);

    // The row classes of a database namespace ("DictTypes", "MetricsTypes", "L10nTypes"), in
    // declaration order; empty for any other name.
    static std::vector<const db::RowDescriptor*> GetTypesInNamespace(const std::string& nameSpace);

    // Shrinks the node for the screen's height-to-width ratio (see the .cpp for the bands).
    static void ScaleAdaptive(engine::Transform& transform);

    // "#RRGGBB" or "#RRGGBBAA" as components in 0..1; opaque white (and a warning) for anything else.
    static glm::vec4 ColorHexToRGB(const std::string& hexColor);

    // "00" for 0 and below, two digits for 1 to 9, plain digits from 10 up.
    static std::string FormatTime(std::int64_t value);
    // {hours, minutes, seconds}, each through FormatTime; hours are not capped at 24.
    static std::array<std::string, 3> TimeToString(std::int64_t seconds);
    // Digits of |value| with separator in front of every |range|-th digit from the right (never in
    // front of the first), a leading "-" when negative; range 0 inserts nothing.
    static std::string FormatNumber(std::int64_t value, int range, const std::string& separator);

    // True when min <= value <= max (false for NaN).
    static bool Clamp(float value, float min, float max);
    static bool Clamp(int value, int min, int max);

    // Component-wise approximate equality.
    static bool CompareVectors(const glm::vec3& v1, const glm::vec3& v2);

    // A uniformly drawn element; the default value, drawing nothing, for an empty list.
    template <class T> static T GetRandom(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[static_cast<std::size_t>(engine::Random::rangeInt(0, static_cast<int>(list.size())))];
    }

    // An instant as Unix seconds with its local calendar date and time. Seconds are 64-bit so
    // that times after 2038 stay right.
    struct UNIXTime {
        struct Offset {
            std::int64_t unixSeconds = 0;
            int offsetMinutes = 0; // local time minus UTC
        };

        std::int64_t unixSeconds = 0;
        engine::LocalTime dateTime;
        Offset dateTimeOffset;

        explicit UNIXTime(std::int64_t unixSeconds);

        static std::int64_t Now() { return CurrentUnixTimeSeconds(); }
        static std::int64_t CurrentUnixTimeSeconds();
        // The current instant (not the start of the day).
        static UNIXTime Today() { return UNIXTime(CurrentUnixTimeSeconds()); }

        int second() const { return dateTime.second; }
        int minute() const { return dateTime.minute; }
        int hour() const { return dateTime.hour; }
        int day() const { return dateTime.day; }
        int month() const { return dateTime.month; }
        int year() const { return dateTime.year; }

        static std::int64_t DaysToSeconds(std::int64_t d) { return d * 86400; }
        static std::int64_t HoursToSeconds(std::int64_t h) { return h * 3600; }
        static std::int64_t MinutesToSeconds(std::int64_t m) { return m * 60; }

        std::int64_t ToInt() const { return unixSeconds; }
        // The short date and medium time of dateTime in the device's culture.
        std::string ToString() const;
        // Moves unixSeconds on; dateTime and dateTimeOffset keep the instant given at construction.
        std::int64_t AddDays(std::int64_t days) {
            unixSeconds += DaysToSeconds(days);
            return unixSeconds;
        }
    };

    // Dictionaries keyed by text that read and write a JSON object. A missing or unreadable text
    // gives an empty dictionary.
    struct JSONDict {
        struct IJSONDict {
            virtual ~IJSONDict() = default;
            virtual std::string ToJSON() const = 0;
        };
        // Values are the members' JSON texts as read (a string keeps its quotes); written as strings.
        class String : public std::map<std::string, std::string>, public IJSONDict {
        public:
            String() = default;
            explicit String(const std::optional<std::string>& json);
            std::string ToJSON() const override;
        };
        // Members read as integers; members that are not numbers are left out.
        class Int : public std::map<std::string, int>, public IJSONDict {
        public:
            Int() = default;
            explicit Int(const std::optional<std::string>& json);
            std::string ToJSON() const override;
        };
        // Members read as floats; members that are not numbers are left out.
        class Float : public std::map<std::string, float>, public IJSONDict {
        public:
            Float() = default;
            explicit Float(const std::optional<std::string>& json);
            std::string ToJSON() const override;
        };
    };

    struct JSONList {
        struct IJSONList {
            virtual ~IJSONList() = default;
            virtual std::string ToJSON() const = 0;
        };
        // Elements read as integers; elements that are not numbers are left out.
        class Int : public std::vector<int>, public IJSONList {
        public:
            Int() = default;
            explicit Int(const std::optional<std::string>& json);
            std::string ToJSON() const override;
        };
        class String : public std::vector<std::string> {
        public:
            String() = default;
        };
        // An array of [x, y, z] arrays (missing components 0; numbers or numeric strings).
        // An inner array of more than three elements throws std::invalid_argument.
        class Vector : public std::vector<glm::vec3>, public IJSONList {
        public:
            Vector() = default;
            explicit Vector(const std::optional<std::string>& json);
            // Components are written as JSON strings.
            std::string ToJSON() const override;
        };
    };
};

} // namespace Vorn
