#pragma once

#include "game/core/data_type.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// Row classes describe their tables through these descriptors instead of reflection: the
// database layer builds every statement from them.
namespace db {

// A text column: absent (NULL) until set.
using Text = std::optional<std::string>;

enum class ColumnKind { Integer, Real, String };

// One cell as it travels between a row object and a statement.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

struct ColumnDescriptor {
    std::string name;
    ColumnKind kind;
    std::function<Value(const DataType&)> get;
    std::function<void(DataType&, const Value&)> set;

    const char* sqlType() const {
        switch (kind) {
        case ColumnKind::Integer:
            return "INTEGER";
        case ColumnKind::Real:
            return "REAL";
        case ColumnKind::String:
            return "TEXT";
        }
        return "";
    }
};

struct RowDescriptor {
    std::string name;                      // table name, the class name
    std::vector<ColumnDescriptor> columns; // "id" first, then the fields in order
    std::function<std::shared_ptr<DataType>()> create;

    const ColumnDescriptor* column(std::string_view columnName) const {
        for (const auto& c : columns)
            if (c.name == columnName) return &c;
        return nullptr;
    }
};

namespace detail {

inline std::int64_t toInt64(const Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) return 0;
        constexpr double kMax = 9.2e18;
        return static_cast<std::int64_t>(std::clamp(*d, -kMax, kMax));
    }
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            return static_cast<std::int64_t>(std::stoll(*s));
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

inline double toDouble(const Value& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            return std::stod(*s);
        } catch (...) {
            return 0.0;
        }
    }
    return 0.0;
}

inline Text toText(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
    return std::nullopt;
}

} // namespace detail

// A column bound to a field of Row; the field type decides the SQL type.
template <class Row, class Field> ColumnDescriptor column(std::string name, Field Row::*member) {
    ColumnDescriptor c;
    c.name = std::move(name);
    if constexpr (std::is_same_v<Field, Text>) {
        c.kind = ColumnKind::String;
        c.get = [member](const DataType& r) -> Value {
            const Text& t = static_cast<const Row&>(r).*member;
            return t ? Value{*t} : Value{};
        };
        c.set = [member](DataType& r, const Value& v) { static_cast<Row&>(r).*member = detail::toText(v); };
    } else if constexpr (std::is_floating_point_v<Field>) {
        c.kind = ColumnKind::Real;
        c.get = [member](const DataType& r) -> Value {
            return static_cast<double>(static_cast<const Row&>(r).*member);
        };
        c.set = [member](DataType& r, const Value& v) {
            static_cast<Row&>(r).*member = static_cast<Field>(detail::toDouble(v));
        };
    } else {
        static_assert(std::is_integral_v<Field>, "row fields are integers, reals or db::Text");
        c.kind = ColumnKind::Integer;
        c.get = [member](const DataType& r) -> Value {
            return static_cast<std::int64_t>(static_cast<const Row&>(r).*member);
        };
        c.set = [member](DataType& r, const Value& v) {
            const std::int64_t i = detail::toInt64(v);
            constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<Field>::min());
            constexpr auto hi = static_cast<std::int64_t>(std::numeric_limits<Field>::max());
            static_cast<Row&>(r).*member = static_cast<Field>(std::clamp(i, lo, hi));
        };
    }
    return c;
}

template <class Row>
RowDescriptor makeRowDescriptor(std::string name, std::vector<ColumnDescriptor> columns) {
    RowDescriptor d;
    d.name = std::move(name);
    d.columns = std::move(columns);
    d.create = [] { return std::make_shared<Row>(); };
    return d;
}

// The row classes of one database, in declaration order; none for an unknown namespace.
const std::vector<const RowDescriptor*>* typesInNamespace(std::string_view dataTypesNamespace);

} // namespace db

// A row class: one field per column and a descriptor naming each column exactly as its field.
// FIELDS(C) lists the columns after "id" as C(type, name); extra members follow.
#define CF_ROW_FIELD(type, name) type name{};
#define CF_ROW_COLUMN(type, name) ::db::column<Self, type>(#name, &Self::name),
#define CF_ROW(Class, FIELDS, ...)                                                                           \
    struct Class : ::DataType {                                                                              \
        FIELDS(CF_ROW_FIELD)                                                                                 \
        __VA_ARGS__                                                                                          \
        static const ::db::RowDescriptor& descriptor() {                                                     \
            using Self = Class;                                                                              \
            static const ::db::RowDescriptor d = ::db::makeRowDescriptor<Class>(                             \
                #Class, {::db::column<Self, int>("id", &Self::id), FIELDS(CF_ROW_COLUMN)});                  \
            return d;                                                                                        \
        }                                                                                                    \
    };
