#pragma once

#include "game/core/row_descriptor.hpp"

#include <SQLiteCpp/Database.h>

#include <string>
#include <string_view>
#include <vector>

namespace db {

// "name" with embedded quotes doubled: safe for any table or column name.
std::string quoteIdentifier(std::string_view name);

// The CREATE TABLE statement for a row class: "id" the primary key, then its columns in order.
std::string createTableSql(const RowDescriptor& descriptor);

// Reserved by SQLite itself ("sqlite_sequence", "sqlite_stat1", ...); never dropped.
bool isInternalTable(std::string_view name);

struct TableColumn {
    std::string name;
    std::string type;
    int notnull = 0;
    std::string dflt_value;
    int pk = 0;
};

// The columns of a table as the table-info pragma gives them; empty when there is no such table.
std::vector<TableColumn> tableColumns(SQLite::Database& database, const std::string& table);

// How the table in the file differs from what the descriptor creates; empty when they match.
std::vector<std::string> schemaDifferences(SQLite::Database& database, const RowDescriptor& descriptor);

} // namespace db
