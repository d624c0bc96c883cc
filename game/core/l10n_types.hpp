/*
 * Declares the row classes of the localization tables and builds for each the descriptor in which
 * a column is found by name. One list macro holds the language columns and is expanded twice, into
 * the fields of the shared base and into their column descriptors, so that the two cannot drift
 * apart. A row class adds only its own columns: its static descriptor() hands them to a shared
 * builder and keeps the result for later calls. The localization manager gets a text by looking up
 * the language's column in such a descriptor and reading it from a row.
 */
#pragma once

#include "game/core/row_descriptor.hpp"

// Row classes of the localization database: an id and one text column per language (Hindi has
// none); `Generic` adds the key its texts are looked up by.
namespace L10nTypes {

using db::Text;

// clang-format off
#define CF_LANGUAGE_COLUMNS(C)                                                                               \
    C(Text, Afrikaans)                                                                                       \
    C(Text, Arabic)                                                                                          \
    C(Text, Basque)                                                                                          \
    C(Text, Belarusian)                                                                                      \
    C(Text, Bulgarian)                                                                                       \
    C(Text, Catalan)                                                                                         \
    C(Text, Chinese)                                                                                         \
    C(Text, Czech)                                                                                           \
    C(Text, Danish)                                                                                          \
    C(Text, Dutch)                                                                                           \
    C(Text, English)                                                                                         \
    C(Text, Estonian)                                                                                        \
    C(Text, Faroese)                                                                                         \
    C(Text, Finnish)                                                                                         \
    C(Text, French)                                                                                          \
    C(Text, German)                                                                                          \
    C(Text, Greek)                                                                                           \
    C(Text, Hebrew)                                                                                          \
    C(Text, Hungarian)                                                                                       \
    C(Text, Icelandic)                                                                                       \
    C(Text, Indonesian)                                                                                      \
    C(Text, Italian)                                                                                         \
    C(Text, Japanese)                                                                                        \
    C(Text, Korean)                                                                                          \
    C(Text, Latvian)                                                                                         \
    C(Text, Lithuanian)                                                                                      \
    C(Text, Norwegian)                                                                                       \
    C(Text, Polish)                                                                                          \
    C(Text, Portuguese)                                                                                      \
    C(Text, Romanian)                                                                                        \
    C(Text, Russian)                                                                                         \
    C(Text, SerboCroatian)                                                                                   \
    C(Text, Slovak)                                                                                          \
    C(Text, Slovenian)                                                                                       \
    C(Text, Spanish)                                                                                         \
    C(Text, Swedish)                                                                                         \
    C(Text, Thai)                                                                                            \
    C(Text, Turkish)                                                                                         \
    C(Text, Ukrainian)                                                                                       \
    C(Text, Vietnamese)                                                                                      \
    C(Text, ChineseSimplified)                                                                               \
    C(Text, ChineseTraditional)                                                                              \
    C(Text, Unknown)
// clang-format on

struct LocalizedType : ::DataType {
    // The fields sit in the base so that one column list serves every row class below. A text is
    // found by the name languageName gives for its language, so a language added here needs the
    // same spelling there; without a match languageHasColumn returns false and the manager turns
    // to its default language.
    CF_LANGUAGE_COLUMNS(CF_ROW_FIELD)
};

namespace detail {
// id, the extra columns of the class, then the language columns in order.
template <class Row>
db::RowDescriptor localizedDescriptor(const char* name, std::vector<db::ColumnDescriptor> extra) {
    using Self = Row;
    // id is inherited, so &Self::id has the type of a pointer to a member of the base class.
    // Naming both template arguments lets it convert to a pointer to a member of the row class.
    std::vector<db::ColumnDescriptor> columns{db::column<Self, int>("id", &Self::id)};
    // The vector was taken by value, so its elements can be moved out. An empty one puts the
    // languages straight after id.
    for (auto& c : extra)
        columns.push_back(std::move(c));
    // Expands to one descriptor per language column, 43 with Unknown. A plain row class thus ends
    // up with 44 columns, and Generic, which has a key, with 45.
    std::vector<db::ColumnDescriptor> languages{CF_LANGUAGE_COLUMNS(CF_ROW_COLUMN)};
    for (auto& c : languages)
        columns.push_back(std::move(c));
    return db::makeRowDescriptor<Row>(name, std::move(columns));
}
} // namespace detail

// The class name also becomes the descriptor's name: CF_LOCALIZED_ROW(About) makes struct About
// with a descriptor named "About". The manager caches texts by id under that name, so two row
// classes must not share one. The macro names detail without its outer namespace, so it is meant
// for use inside L10nTypes.
#define CF_LOCALIZED_ROW(Class)                                                                              \
    struct Class : LocalizedType {                                                                           \
        static const ::db::RowDescriptor& descriptor() {                                                     \
            static const ::db::RowDescriptor d = detail::localizedDescriptor<Class>(#Class, {});             \
            return d;                                                                                        \
        }                                                                                                    \
    };

struct Generic : LocalizedType {
    // May be unset: the manager tests it before comparing and passes over rows without a key.
    Text key;
    static const db::RowDescriptor& descriptor() {
        // A local static is built on the first call, and only once even if threads race for it, so
        // the returned reference stays valid for later callers. key is declared in this class
        // itself, so its column type can be deduced, unlike that of id.
        static const db::RowDescriptor d =
            detail::localizedDescriptor<Generic>("Generic", {db::column<Generic>("key", &Generic::key)});
        return d;
    }
};
// These classes add nothing to id and the languages, so the manager reaches their texts by row id,
// not by key.
CF_LOCALIZED_ROW(About)
CF_LOCALIZED_ROW(Car_Parts)
CF_LOCALIZED_ROW(Newspaper_header)
CF_LOCALIZED_ROW(Newspaper_main)
CF_LOCALIZED_ROW(Trademarks)
CF_LOCALIZED_ROW(car_body)
CF_LOCALIZED_ROW(Car_colors)
CF_LOCALIZED_ROW(Car_Motor)
CF_LOCALIZED_ROW(Car_suspension)
CF_LOCALIZED_ROW(Workshops)
CF_LOCALIZED_ROW(RateGameAnswers)
#undef CF_LOCALIZED_ROW

const std::vector<const db::RowDescriptor*>& allTypes();

} // namespace L10nTypes
