/*
 * Turns row descriptors into SQL and compares them with the tables a database really has. Creation
 * and comparison follow the same rules: columns in descriptor order, with "id" as the not-null
 * primary key. A change to the generated statement therefore needs the matching change in the
 * comparison, or freshly created tables would be reported as different.
 */
#include "game/core/db_schema.hpp"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace db {

// Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string createTableSql(const RowDescriptor& descriptor) {
    std::string sql = "CREATE TABLE " + quoteIdentifier(descriptor.name) + " (";
    bool first = true;
    for (const auto& c : descriptor.columns) {
        if (!first) sql += ", ";
        first = false;
        sql += quoteIdentifier(c.name) + " " + c.sqlType();
        if (c.name == "id") sql += " NOT NULL PRIMARY KEY";
    }
    sql += ")";
    return sql;
}

// Ignores case, as SQLite does for table names: "SQLite_Stat1" matches too. The cast is needed
// because std::tolower is undefined for negative char values.
bool isInternalTable(std::string_view name) {
    constexpr std::string_view kPrefix = "sqlite_";
    if (name.size() < kPrefix.size()) return false;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
    return true;
}

std::vector<TableColumn> tableColumns(SQLite::Database& database, const std::string& table) {
    std::vector<TableColumn> columns;
    SQLite::Statement query(database,
                            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    query.bind(1, table);
    while (query.executeStep()) {
        TableColumn c;
        c.name = query.getColumn(0).getString();
        c.type = query.getColumn(1).getString();
        c.notnull = query.getColumn(2).getInt();
        c.dflt_value = query.getColumn(3).getString();
        c.pk = query.getColumn(4).getInt();
        columns.push_back(std::move(c));
    }
    return columns;
}

std::vector<std::string> schemaDifferences(SQLite::Database& database, const RowDescriptor& descriptor) {
    std::vector<std::string> out;
    const auto columns = tableColumns(database, descriptor.name);
    if (columns.empty()) {
        out.push_back(fmt::format("table {} is missing", descriptor.name));
        return out;
    }
    // Runs to the longer of the two lists so that surplus columns on either side are reported:
    // with 3 in the file and 5 wanted, indexes 3 and 4 are missing.
    const size_t n = std::max(columns.size(), descriptor.columns.size());
    for (size_t i = 0; i < n; ++i) {
        if (i >= columns.size()) {
            out.push_back(
                fmt::format("{}: column {} '{}' is missing", descriptor.name, i, descriptor.columns[i].name));
            continue;
        }
        if (i >= descriptor.columns.size()) {
            out.push_back(fmt::format("{}: extra column {} '{}'", descriptor.name, i, columns[i].name));
            continue;
        }
        const auto& want = descriptor.columns[i];
        const auto& have = columns[i];
        const int wantPk = want.name == "id" ? 1 : 0;
        // Columns are matched by position, so two swapped columns give two differences. Default
        // values are not compared.
        if (have.name != want.name || have.type != want.sqlType() || have.pk != wantPk ||
            have.notnull != wantPk) {
            out.push_back(fmt::format("{}: column {} is '{}' {}{}{}, expected '{}' {}{}", descriptor.name, i,
                                      have.name, have.type, have.pk ? " PRIMARY KEY" : "",
                                      have.notnull ? " NOT NULL" : "", want.name, want.sqlType(),
                                      wantPk ? " NOT NULL PRIMARY KEY" : ""));
        }
    }
    return out;
}

} // namespace db
