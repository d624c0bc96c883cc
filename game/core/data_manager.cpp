/*
 * Keeps typed rows and named variables in one SQLite file, with an optional copy in memory.
 * Opening a writable file first checks and backs it up, then brings its tables in line with the
 * registered row classes inside a single transaction. After that, the first write opens a
 * transaction that later writes join, and commitTick stores them together, so writes since the
 * last commit are not yet durable. Row operations build their SQL from the class's descriptor, run
 * cached statements, and change the cache only once the database has accepted the write.
 */
#include "game/core/data_manager.hpp"

#include "engine/core/log.hpp"
#include "game/core/db_file.hpp"
#include "game/core/db_schema.hpp"
#include "game/core/dict_types.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cxxabi.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <set>
#include <unordered_set>

namespace {

constexpr const char* kVariables = "Variables";
// The declared name itself serves as the first copy, so the numbered suffixes begin at 2.
constexpr int kFirstFactoryCopy = 2;
constexpr int kLastFactoryCopy = kLastFactoryNumber;

// Undoes a savepoint after a failure without hiding that failure.
void rollbackTo(SQLite::Database& database, const char* savepoint) {
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released
        // as well. The surrounding transaction and its earlier writes stay.
        database.exec(std::string("ROLLBACK TO ") + savepoint);
        database.exec(std::string("RELEASE ") + savepoint);
    } catch (const std::exception& e) {
        engine::logError("Could not roll back to {}: {}", savepoint, e.what());
    }
}

// Leaves a cached statement reset, so that it holds no read lock between calls.
struct ResetOnExit {
    SQLite::Statement& statement;
    ~ResetOnExit() { statement.tryReset(); }
};

// A value that holds none of the three types is bound as NULL.
void bindValue(SQLite::Statement& st, int index, const db::Value& value) {
    if (auto i = std::get_if<std::int64_t>(&value))
        st.bind(index, static_cast<int64_t>(*i));
    else if (auto d = std::get_if<double>(&value))
        st.bind(index, *d);
    else if (auto s = std::get_if<std::string>(&value))
        st.bind(index, *s);
    else
        st.bind(index);
}

// An absent text becomes NULL, which keeps it distinct from an empty string.
void bindText(SQLite::Statement& st, int index, const db::Text& text) {
    if (text)
        st.bind(index, *text);
    else
        st.bind(index);
}

// The kind declared by the class decides the conversion, not the type stored in the file; SQLite
// converts a stored text '12' to 12 when it is read as an integer.
db::Value readValue(const SQLite::Column& col, db::ColumnKind kind) {
    if (col.isNull()) return {};
    switch (kind) {
    case db::ColumnKind::Integer:
        return static_cast<std::int64_t>(col.getInt64());
    case db::ColumnKind::Real:
        return col.getDouble();
    case db::ColumnKind::String:
        return col.getString();
    }
    return {};
}

// Rows of the current query as objects of the row class; columns the class lacks are skipped.
std::vector<std::shared_ptr<DataType>> readRows(const db::RowDescriptor& d, SQLite::Statement& st,
                                                bool firstOnly = false) {
    std::vector<std::shared_ptr<DataType>> rows;
    std::vector<const db::ColumnDescriptor*> map;
    while (st.executeStep()) {
        // The column mapping is built at the first row and reused for the rest. Entries are null
        // for columns the class lacks, which keeps the indexes equal to those of the query.
        if (map.empty()) {
            for (int i = 0; i < st.getColumnCount(); ++i)
                map.push_back(d.column(st.getColumnName(i)));
        }
        auto row = d.create();
        for (int i = 0; i < static_cast<int>(map.size()); ++i)
            if (map[i]) map[i]->set(*row, readValue(st.getColumn(i), map[i]->kind));
        rows.push_back(std::move(row));
        // Stopping here leaves the statement in mid-run, so the caller has to reset it.
        if (firstOnly) break;
    }
    return rows;
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it is freed here after being copied; on
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    return name;
}

// The columns of `from` that the table `into` also has, quoted and joined in the order of `from`.
std::string sharedColumns(SQLite::Database& database, const std::vector<DataManager::Column>& from,
                          const std::string& into) {
    // With `from` holding id, a, b and `into` holding id, b, c, the result is "id", "b". It is
    // empty when the tables share nothing, and callers must check that before building SQL.
    std::set<std::string> present;
    for (const auto& c : db::tableColumns(database, into))
        present.insert(c.name);
    std::string list;
    for (const auto& c : from) {
        if (!present.count(c.name)) continue;
        if (!list.empty()) list += ", ";
        list += db::quoteIdentifier(c.name);
    }
    return list;
}

// Callers get an object of their own, so changing it does not touch the cached row. The node is
// parsed from the text here, at each read.
DataVariable copyOf(const DataVariable& row) {
    DataVariable v;
    v.name = row.name;
    v.number = row.number;
    v.text = row.text;
    v.node = parseVariableNode(row.text);
    return v;
}

} // namespace

std::optional<nlohmann::json> parseVariableNode(const db::Text& text) {
    if (!text) return std::nullopt;
    try {
        // With exceptions turned off, malformed JSON comes back as a discarded value. Plain text
        // is a normal case for a variable and simply yields no node.
        auto node = nlohmann::json::parse(*text, nullptr, false);
        if (node.is_discarded()) return std::nullopt;
        return node;
    } catch (...) {
        return std::nullopt;
    }
}

// ---- DBInfo ----

std::optional<DataManager::_db_info> DataManager::DBInfo::Get(const std::string& name) const {
    // Names are compared here rather than in SQL, and the first match wins. A NULL text stays
    // unset in the result.
    SQLite::Statement query(*dbmanager->db_, "SELECT name, number, text FROM \"_db_info\"");
    while (query.executeStep()) {
        if (query.getColumn(0).getString() != name) continue;
        _db_info row;
        row.name = name;
        row.number = query.getColumn(1).getDouble();
        if (!query.getColumn(2).isNull()) row.text = query.getColumn(2).getString();
        return row;
    }
    return std::nullopt;
}

void DataManager::DBInfo::Set(const std::string& name, double value) {
    // This updates an existing row and inserts none; the row for db_version is made in openDbInfo.
    // The number and text overloads each leave the other column as it was.
    SQLite::Statement st(*dbmanager->db_, "UPDATE \"_db_info\" SET number = ? WHERE name = ?");
    st.bind(1, value);
    st.bind(2, name);
    st.exec();
}

void DataManager::DBInfo::Set(const std::string& name, const std::string& value) {
    SQLite::Statement st(*dbmanager->db_, "UPDATE \"_db_info\" SET text = ? WHERE name = ?");
    st.bind(1, value);
    st.bind(2, name);
    st.exec();
}

// ---- opening ----

DataManager::DataManager(DataManagerSettings settings) : settings_(std::move(settings)) {
    if (settings_.dataTypesNamespace.empty()) throw DataManagerException("Namespace of data types required");
    types_ = db::typesInNamespace(settings_.dataTypesNamespace);
    // An unknown namespace would make the upgrade drop every table of the file.
    if (!types_)
        throw DataManagerException("Unknown namespace of data types '" + settings_.dataTypesNamespace + "'");

    const std::string path = settings_.filePath.string();
    // A read-only file is opened as it stands: no damage check, no backup, no journal change and
    // no schema work.
    if (settings_.isReadOnly) {
        db_ = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY);
    } else {
        checkFile();
        db_ = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Set before the journal mode: in WAL mode the lock is then taken at the first read and kept.
        if (settings_.exclusiveAccess) db_->exec("PRAGMA locking_mode=EXCLUSIVE");
        db_->exec("PRAGMA journal_mode=WAL");
        // In WAL mode this setting syncs at checkpoints rather than at each commit: a power loss
        // can cost the latest commits but does not corrupt the file.
        db_->exec("PRAGMA synchronous=NORMAL");
    }
    if (settings_.isReadOnly) {
        openDbInfo();
        detectTables();
    } else {
        openWritable();
    }
    // Runs last, because it reads through the final tables that the steps above detected or
    // upgraded.
    if (settings_.enableDataCaching) fillCache();
}

DataManager::~DataManager() {
    // An exception must not leave a destructor, so a failed last commit is logged instead.
    try {
        commitTick();
    } catch (const std::exception& e) {
        engine::logError("Could not store the last writes to {}: {}", settings_.filePath.string(), e.what());
    }
    // Prepared statements have to be finalized before their connection closes.
    statements_.clear();
}

void DataManager::checkFile() {
    const auto& file = settings_.filePath;
    // A file that does not exist yet has nothing to check or copy; opening it creates it. This
    // runs before the connection is opened, while the file is not in use by it.
    if (!std::filesystem::exists(file)) return;
    if (db::recoverDamagedFile(file)) return;
    // A copy of the file as it was before this start's writes (and any upgrade).
    db::takeBackup(file);
}

void DataManager::openWritable() {
    // One transaction for all the steps: a failure at any of them leaves the file as it was.
    db_->exec("BEGIN IMMEDIATE");
    // Stays empty when the stored version already matches, and is reported only after the commit
    // has succeeded.
    std::optional<int> upgradedFrom;
    try {
        // The order matters: declareVariables and upgradeSchema both consult the detected tables,
        // and upgradeSchema reads the stored version through dbInfo.
        openDbInfo();
        detectTables();
        declareVariables();
        upgradedFrom = upgradeSchema();
        db_->exec("COMMIT");
    } catch (const std::exception& e) {
        // SQLite may already have rolled back on its own, in which case this fails; that is
        // ignored so that the first error is the one rethrown.
        try {
            db_->exec("ROLLBACK");
        } catch (...) {
        }
        engine::logError("Opening {} failed; the file is unchanged: {}", settings_.filePath.string(),
                         e.what());
        throw;
    }
    if (upgradedFrom)
        engine::logInfo("Upgraded {} from version {} to {}", settings_.filePath.string(), *upgradedFrom,
                        settings_.dataBaseVersion);
}

void DataManager::openDbInfo() {
    if (!settings_.isReadOnly) {
        db_->exec("CREATE TABLE IF NOT EXISTS _db_info ( name TEXT, number INTEGER, text TEXT )");
        SQLite::Statement count(*db_, "SELECT COUNT(*) FROM \"_db_info\"");
        count.executeStep();
        const bool empty = count.getColumn(0).getInt64() == 0;
        // Ends the read before the table is written to.
        count.reset();
        // A new file starts at version 0, so with any other version in the settings upgradeSchema
        // goes on to create its tables.
        if (empty) db_->exec("INSERT INTO \"_db_info\" (name, number, text) VALUES ('db_version', 0, NULL)");
    }
    dbInfo = std::make_unique<DBInfo>(*this);
}

void DataManager::detectTables() {
    // Built aside and moved in at the end, so an exception on the way leaves the previous list
    // intact.
    std::map<std::string, Table> found;
    std::vector<std::string> names;
    {
        SQLite::Statement query(*db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (query.executeStep())
            names.push_back(query.getColumn(0).getString());
    }
    for (const auto& name : names) {
        // Left out of the list so that the upgrade, which drops listed tables without a class,
        // does not see it.
        if (name == "_db_info") continue;
        Table table;
        table.name = name;
        for (auto& c : db::tableColumns(*db_, name))
            table.columns.push_back(Column{c.name, c.type, c.notnull, c.dflt_value, c.pk});
        found[name] = std::move(table);
    }
    tables = std::move(found);
}

void DataManager::declareVariables() {
    const auto& declared = settings_.dataVariablesDeclaration;
    // An empty declaration means the variables are left alone; going on would delete every stored
    // row as unwanted.
    if (declared.empty()) return;
    if (!tables.count(kVariables)) {
        db_->exec("CREATE TABLE Variables ( id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, number INTEGER, "
                  "text TEXT )");
        // Without this an unchanged version would leave the new table undetected until the next start.
        detectTables();
    }

    // Every read and write of a variable looks its row up by name.
    db_->exec("CREATE INDEX IF NOT EXISTS \"Variables_name\" ON Variables (name)");

    // The names are read in full first, so no query is open on the table while rows are inserted
    // and deleted.
    std::vector<std::string> stored;
    {
        SQLite::Statement query(*db_, "SELECT name FROM Variables");
        while (query.executeStep())
            stored.push_back(query.getColumn(0).getString());
    }
    std::unordered_set<std::string> present(stored.begin(), stored.end());
    std::unordered_set<std::string> wanted;

    SQLite::Statement insert(*db_, "INSERT INTO Variables (name, number, text) VALUES (?, ?, ?)");
    // Adds a row only for names that are not stored yet, so the values a player already has are
    // kept and the declared ones serve as defaults.
    auto insertMissing = [&](const std::string& name, const DataVariableInitializer& init) {
        wanted.insert(name);
        // present also grows, so a name declared twice still makes one row.
        if (!present.insert(name).second) return;
        insert.reset();
        insert.bind(1, name);
        insert.bind(2, init.number);
        insert.bind(3, init.text);
        insert.exec();
    };
    for (const auto& init : declared)
        insertMissing(init.name, init);
    // A variable v also gets v_2, v_3 and so on up to the last factory, each starting from the
    // same defaults. storedName relies on these rows when it adds a postfix.
    for (const auto& init : declared)
        for (int n = kFirstFactoryCopy; n <= kLastFactoryCopy; ++n)
            insertMissing(init.name + "_" + std::to_string(n), init);

    SQLite::Statement remove(*db_, "DELETE FROM Variables WHERE name = ?");
    // One DELETE by name removes all rows of that name, so a name stored twice is handled once.
    std::set<std::string> removed;
    for (const auto& name : stored) {
        if (wanted.count(name) || !removed.insert(name).second) continue;
        remove.reset();
        remove.bind(1, name);
        remove.exec();
    }
}

std::optional<int> DataManager::upgradeSchema() {
    const auto info = dbInfo->Get("db_version");
    const int storedVersion = info ? static_cast<int>(info->number) : 0;
    // Any difference starts the upgrade, a higher stored version included.
    if (storedVersion == settings_.dataBaseVersion) {
        createMissingTables();
        return std::nullopt;
    }

    // Cached statements were prepared against tables that are about to be renamed or dropped.
    statements_.clear();
    // Must come before the loop: a remaining Old_ table would make the rename below fail, as the
    // name would be taken.
    recoverLeftoverTables();
    std::set<std::string> classNames;
    for (const auto* type : *types_) {
        const std::string& name = type->name;
        classNames.insert(name);
        // The list still describes the tables as they were before this loop, which is where the
        // old columns are taken from.
        const auto old = tables.find(name);
        if (old == tables.end()) {
            createTable(name);
            continue;
        }
        const std::string table = db::quoteIdentifier(name);
        const std::string oldTable = db::quoteIdentifier("Old_" + name);
        // Each table is rebuilt: renamed, created from its class, filled from the old one and the
        // old one dropped. Columns the class no longer has are lost here, and new columns get
        // their default.
        db_->exec("ALTER TABLE " + table + " RENAME TO " + oldTable);
        createTable(name);
        const std::string list = sharedColumns(*db_, old->second.columns, name);
        if (!list.empty())
            db_->exec("INSERT OR REPLACE INTO " + table + " (" + list + ") SELECT " + list + " FROM " +
                      oldTable);
        db_->exec("DROP TABLE " + oldTable);
    }
    // Dropping a table does not change this map, so iterating over it is fine; detectTables
    // refreshes it afterwards. Variables and internal tables are spared although no class
    // describes them.
    for (const auto& [name, table] : tables) {
        if (classNames.count(name) || name == kVariables || db::isInternalTable(name)) continue;
        db_->exec("DROP TABLE " + db::quoteIdentifier(name));
    }
    // Written in the same transaction as the tables, so a file cannot end up with the new version
    // and the old layout.
    dbInfo->Set("db_version", static_cast<double>(settings_.dataBaseVersion));
    detectTables();
    return storedVersion;
}

void DataManager::recoverLeftoverTables() {
    // An upgrade of an earlier version, interrupted after renaming a table to Old_ and perhaps after
    // making the new one, left the player's rows there: those the new table lacks go back into it.
    bool recovered = false;
    for (const auto* type : *types_) {
        const std::string leftover = "Old_" + type->name;
        const auto old = tables.find(leftover);
        if (old == tables.end()) continue;
        // If only the rename had happened, the new table is made empty first and then takes all
        // the rows.
        if (!tables.count(type->name)) createTable(type->name);
        const std::string list = sharedColumns(*db_, old->second.columns, type->name);
        // With nothing to copy, dropping the old table would lose its rows, so the whole opening
        // is given up and rolled back instead.
        if (list.empty())
            throw DataManagerException("The table " + leftover + " shares no column with " + type->name);
        const std::string table = db::quoteIdentifier(type->name);
        const std::string oldTable = db::quoteIdentifier(leftover);
        // Counted before the drop, for the log message below.
        const int rows = db_->execAndGet("SELECT COUNT(*) FROM " + oldTable).getInt();
        // By primary key: a row the new table already holds stays as it is.
        const int copied = db_->exec("INSERT OR IGNORE INTO " + table + " (" + list + ") SELECT " + list +
                                     " FROM " + oldTable);
        db_->exec("DROP TABLE " + oldTable);
        engine::logWarning(
            "{}: {} was left by an interrupted upgrade; {} of its {} rows were missing from {} and "
            "were copied back",
            settings_.filePath.string(), leftover, copied, rows, type->name);
        recovered = true;
    }
    // upgradeSchema goes on with this list, and would otherwise still see the dropped Old_ tables
    // and miss the ones created here.
    if (recovered) detectTables();
}

// Covers a file whose version is current but which lacks a table, for example after a class was
// added without raising the version.
void DataManager::createMissingTables() {
    bool created = false;
    for (const auto* type : *types_) {
        if (tables.count(type->name)) continue;
        engine::logWarning("{} has no table {}: made it anew, empty", settings_.filePath.string(),
                           type->name);
        createTable(type->name);
        created = true;
    }
    if (created) detectTables();
}

void DataManager::createTable(const std::string& dataTypeName) {
    const auto* type = findType(dataTypeName);
    if (!type) throw DataManagerException("Unknown data type '" + dataTypeName + "'");
    // `tables` is not updated here; callers run detectTables once they have finished creating.
    db_->exec(db::createTableSql(*type));
}

void DataManager::fillCache() {
    for (const auto& [name, table] : tables) {
        if (name == kVariables) {
            // Variables start with an empty list and enter it one by one as they are read or
            // written.
            cache[name] = {};
            continue;
        }
        const auto* type = findType(name);
        // A table without a class cannot be turned into rows. It gets no cache entry, so
        // cachedList returns null for it.
        if (!type) continue;
        SQLite::Statement query(*db_, sqlFor(*type).selectAll);
        cache[name] = readRows(*type, query);
    }
}

// ---- helpers ----

const db::RowDescriptor* DataManager::findType(const std::string& name) const {
    for (const auto* type : *types_)
        if (type->name == name) return type;
    return nullptr;
}

// Compares addresses, not names, so a class of the same name from another namespace is refused.
void DataManager::checkOwnType(const db::RowDescriptor& descriptor) const {
    for (const auto* type : *types_)
        if (type == &descriptor) return;
    throw DataManagerException("Unknown data type '" + descriptor.name + "' in namespace " +
                               settings_.dataTypesNamespace);
}

const DataManager::RowSql& DataManager::sqlFor(const db::RowDescriptor& d) {
    // Built once per class and then reused, keyed by the descriptor's address.
    auto it = rowSql_.find(&d);
    if (it != rowSql_.end()) return it->second;
    const std::string table = db::quoteIdentifier(d.name);
    std::string columns, marks, sets;
    for (const auto& c : d.columns) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += db::quoteIdentifier(c.name);
        marks += "?";
        // For columns id, a, b the insert takes three marks in that order, while the update
        // becomes SET a = ?, b = ? WHERE id = ?. insertRow and updateRow bind by position and
        // depend on exactly this order.
        if (c.name == "id") continue;
        if (!sets.empty()) sets += ", ";
        sets += db::quoteIdentifier(c.name) + " = ?";
    }
    RowSql sql;
    sql.selectAll = "SELECT * FROM " + table;
    sql.selectById = "SELECT * FROM " + table + " WHERE \"id\" = ? LIMIT 1";
    sql.lastId = "SELECT \"id\" FROM " + table + " ORDER BY \"id\" DESC LIMIT 1";
    sql.insert = "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")";
    sql.update = "UPDATE " + table + " SET " + sets + " WHERE \"id\" = ?";
    sql.deleteById = "DELETE FROM " + table + " WHERE \"id\" = ?";
    return rowSql_.emplace(&d, std::move(sql)).first->second;
}

// One statement is shared by all uses of the same SQL text, so a caller must be done with it
// before the same text is asked for again. Clearing the bindings keeps values of an earlier use
// from leaking into the next.
SQLite::Statement& DataManager::statement(const std::string& sql) {
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<SQLite::Statement>(*db_, sql);
    slot->tryReset();
    slot->clearBindings();
    return *slot;
}

void DataManager::beginWrite() {
    // SQLite is in autocommit mode exactly when no transaction is open, so only the first write
    // since the last commit begins one.
    if (sqlite3_get_autocommit(db_->getHandle())) db_->exec("BEGIN");
}

bool DataManager::hasPendingWrites() const {
    return db_ && !sqlite3_get_autocommit(db_->getHandle());
}

void DataManager::commitTick() {
    if (hasPendingWrites()) db_->exec("COMMIT");
}

void DataManager::refuseReadOnly() const {
    if (settings_.isReadOnly) throw DataManagerException("Database is readable only");
}

DataManager::RowList* DataManager::cachedList(const std::string& table) {
    if (!settings_.enableDataCaching) return nullptr;
    auto it = cache.find(table);
    // Null means either that caching is off or that the table has no entry; callers then work on
    // the database alone.
    return it == cache.end() ? nullptr : &it->second;
}

// ---- row operations ----

DataManager::RowList DataManager::tableData(const db::RowDescriptor& d) {
    // The list is a copy but the row objects are shared with the cache, so changing a returned row
    // changes what later readers see without storing it.
    if (auto* list = cachedList(d.name)) return *list;
    auto& st = statement(sqlFor(d).selectAll);
    ResetOnExit reset{st};
    return readRows(d, st);
}

std::shared_ptr<DataType> DataManager::rowData(const db::RowDescriptor& d, int rowID) {
    if (auto* list = cachedList(d.name)) {
        // With a cached list the search ends here: a row missing from it is reported as missing
        // without asking the file.
        for (auto& row : *list)
            if (row->id == rowID) return row;
    } else {
        auto& st = statement(sqlFor(d).selectById);
        ResetOnExit reset{st};
        st.bind(1, rowID);
        auto rows = readRows(d, st, true);
        if (!rows.empty()) return rows.front();
    }
    throw DataManagerException("No row with ID " + std::to_string(rowID) + " in table " + d.name, rowID);
}

int DataManager::getLastID(const db::RowDescriptor& d) {
    auto& st = statement(sqlFor(d).lastId);
    ResetOnExit reset{st};
    // An empty table gives 0, so its first assigned ID is 1. The query also sees rows that are
    // written but not yet committed.
    return st.executeStep() ? st.getColumn(0).getInt() : 0;
}

void DataManager::insertRow(const db::RowDescriptor& d, const DataType& row) {
    auto& st = statement(sqlFor(d).insert);
    ResetOnExit reset{st};
    int index = 1;
    for (const auto& c : d.columns)
        bindValue(st, index++, c.get(row));
    st.exec();
}

int DataManager::addRow(const db::RowDescriptor& d, std::shared_ptr<DataType> row) {
    refuseReadOnly();
    int last = getLastID(d);
    // ID 0 means not assigned yet: if the highest ID is 7, the row gets 8. The caller's object is
    // changed, so it knows its new ID.
    if (row->id == 0) {
        last += 1;
        row->id = last;
    }
    beginWrite();
    insertRow(d, *row);
    // Comes after the insert, so a row the database refuses does not enter the cache.
    if (auto* list = cachedList(d.name)) list->push_back(std::move(row));
    return last;
}

int DataManager::addRows(const db::RowDescriptor& d, const RowList& rows) {
    refuseReadOnly();
    int last = getLastID(d);
    for (const auto& row : rows)
        if (row->id == 0) row->id = ++last;
    beginWrite();
    // Makes the batch all or nothing without giving up earlier writes of the same open
    // transaction.
    db_->exec("SAVEPOINT add_table_data");
    try {
        for (const auto& row : rows)
            insertRow(d, *row);
        db_->exec("RELEASE add_table_data");
    } catch (...) {
        rollbackTo(*db_, "add_table_data");
        throw;
    }
    if (auto* list = cachedList(d.name)) list->insert(list->end(), rows.begin(), rows.end());
    return last;
}

void DataManager::updateRow(const db::RowDescriptor& d, std::shared_ptr<DataType> row) {
    refuseReadOnly();
    if (!row || row->id == 0) throw DataManagerException("Row data must have ID for updating");
    beginWrite();
    int changed = 0;
    {
        auto& st = statement(sqlFor(d).update);
        ResetOnExit reset{st};
        int index = 1;
        for (const auto& c : d.columns)
            if (c.name != "id") bindValue(st, index++, c.get(*row));
        // After the loop the index points at the last mark, the one in the WHERE clause.
        st.bind(index, row->id);
        changed = st.exec();
    }
    if (changed == 0) {
        // The file has no such row: keep the cache in step with it.
        engine::logWarning("UpdateRowData: no row with ID {} in table {}; nothing was stored", row->id,
                           d.name);
        return;
    }
    if (auto* list = cachedList(d.name)) {
        for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i]->id == row->id) {
                (*list)[i] = std::move(row);
                // The row has been moved into the list, so the loop must not read it again.
                return;
            }
        }
        // The row is in the file but not in the cached list, so it is added at the front.
        list->insert(list->begin(), std::move(row));
    }
}

void DataManager::deleteRowFromCache(const std::string& table, int rowID) {
    auto* list = cachedList(table);
    if (!list) return;
    // Removes the first match; an ID that is not cached changes nothing.
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& r) { return r->id == rowID; });
    if (it != list->end()) list->erase(it);
}

void DataManager::deleteRow(const db::RowDescriptor& d, int rowID) {
    refuseReadOnly();
    // 0 marks a row that was never stored, so there is nothing it could refer to.
    if (rowID == 0) throw DataManagerException("Row data must have ID for deleting");
    deleteRows(d, {rowID});
}

void DataManager::deleteRows(const db::RowDescriptor& d, const std::vector<int>& ids) {
    refuseReadOnly();
    for (int id : ids) {
        // Called inside the loop, so an empty list of IDs opens no transaction. An ID without a
        // row passes without an error.
        beginWrite();
        {
            auto& st = statement(sqlFor(d).deleteById);
            ResetOnExit reset{st};
            st.bind(1, id);
            st.exec();
        }
        deleteRowFromCache(d.name, id);
    }
}

// ---- variables ----

std::string DataManager::storedName(const std::string& name, bool isDirectCall) const {
    // With a postfix of "_2" the name v becomes v_2, one of the rows made by declareVariables.
    // Direct calls, factory_id and a manager without a postfix source use the name unchanged.
    if (isDirectCall || name == "factory_id" || !postfixSource_) return name;
    return name + postfixSource_();
}

void DataManager::checkVariablesTable() const {
    if (!tables.count(kVariables)) throw DataManagerException("Table Variables is not detected");
}

std::optional<DataVariable> DataManager::readVariableRow(const std::string& stored) {
    auto& st = statement("SELECT id, name, number, text FROM Variables WHERE name = ? LIMIT 1");
    ResetOnExit reset{st};
    st.bind(1, stored);
    if (!st.executeStep()) return std::nullopt;
    DataVariable row;
    row.id = st.getColumn(0).getInt();
    row.name = st.getColumn(1).getString();
    // A NULL number reads as 0, while a NULL text stays unset.
    row.number = st.getColumn(2).getDouble();
    if (!st.getColumn(3).isNull()) row.text = st.getColumn(3).getString();
    return row;
}

DataVariable DataManager::GetVariable(const std::string& name, bool isDirectCall) {
    const std::string stored = storedName(name, isDirectCall);
    checkVariablesTable();
    RowList* list = cachedList(kVariables);
    if (list) {
        for (const auto& row : *list) {
            const auto& var = static_cast<const DataVariable&>(*row);
            if (var.name == stored) return copyOf(var);
        }
    }
    // Reached when caching is off or the variable has not been used yet; the row found is then
    // kept for the next read.
    auto row = readVariableRow(stored);
    if (!row) throw DataManagerException("Variable with name '" + stored + "' is not exists");
    if (list) list->push_back(std::make_shared<DataVariable>(*row));
    return copyOf(*row);
}

void DataManager::writeVariableRow(const DataVariable& row, bool exists) {
    beginWrite();
    // Both statements take number, text and name in the same order, so one set of bindings serves
    // either.
    auto& st = statement(exists ? "UPDATE Variables SET number = ?, text = ? WHERE name = ?"
                                : "INSERT INTO Variables (number, text, name) VALUES (?, ?, ?)");
    ResetOnExit reset{st};
    st.bind(1, row.number);
    bindText(st, 2, row.text);
    st.bind(3, row.name);
    st.exec();
}

void DataManager::updateVariablesCache(const DataVariable& row) {
    RowList* list = cachedList(kVariables);
    if (!list) return;
    auto entry = std::make_shared<DataVariable>(row);
    // The cached row carries no parsed node, since copyOf derives it from the text and a kept one
    // could disagree with a newer text.
    entry->node.reset();
    for (auto& cached : *list) {
        if (static_cast<const DataVariable&>(*cached).name == row.name) {
            cached = std::move(entry);
            return;
        }
    }
    list->push_back(std::move(entry));
}

void DataManager::setVariableValue(const std::string& name, bool isDirectCall, bool knownType,
                                   const std::optional<double>& number,
                                   const std::optional<std::string>& text, const std::type_info& type) {
    refuseReadOnly();
    checkVariablesTable();
    const std::string stored = storedName(name, isDirectCall);
    // Refused before anything is read or written, so an unsupported type leaves the variable as it
    // was.
    if (!knownType) throw DataManagerException("Unknown variable type '" + typeName(type) + "'");
    // Starts from the stored row, so setting only a number keeps the text and setting only a text
    // keeps the number.
    auto existing = readVariableRow(stored);
    DataVariable row;
    if (existing)
        row = *existing;
    else
        row.name = stored;
    if (number) row.number = *number;
    if (text) row.text = *text;
    writeVariableRow(row, existing.has_value());
    updateVariablesCache(row);
}

void DataManager::SetVariable(const DataVariable& var, bool isDirectCall) {
    refuseReadOnly();
    const std::string stored = storedName(var.name, isDirectCall);
    checkVariablesTable();
    const bool exists = readVariableRow(stored).has_value();
    // Unlike setVariableValue, both columns are replaced: a variable without text stores NULL over
    // the old one.
    DataVariable row;
    row.name = stored;
    row.number = var.number;
    row.text = var.text;
    writeVariableRow(row, exists);
    updateVariablesCache(row);
}

void DataManager::WriteVariablesAtomically(const std::vector<DataVariable>& variables) {
    refuseReadOnly();
    beginWrite();
    db_->exec("SAVEPOINT write_variables");
    try {
        for (const auto& var : variables) {
            // Names are used as given, without a postfix, so callers pass them in their stored
            // form.
            auto& st = statement("UPDATE Variables SET number = ?, text = ? WHERE name = ?");
            ResetOnExit reset{st};
            st.bind(1, var.number);
            bindText(st, 2, var.text);
            st.bind(3, var.name);
            // 0 changed rows means the variable does not exist, and more than one means its name
            // is stored twice; either undoes the whole batch.
            if (st.exec() != 1)
                throw DataManagerException("Expected one row for variable '" + var.name + "'.");
        }
        db_->exec("RELEASE write_variables");
    } catch (...) {
        rollbackTo(*db_, "write_variables");
        throw;
    }
    // Runs only after the savepoint is released, so a failed batch leaves the cache as it was.
    for (const auto& var : variables) {
        DataVariable row;
        row.name = var.name;
        row.number = var.number;
        row.text = var.text;
        updateVariablesCache(row);
    }
}

// ---- start-up check ----

int checkQuestMapsFactoryRange(DataManager& dictionary) {
    int bad = 0;
    for (const auto& map : dictionary.GetTableData<DictTypes::Quest_Maps>()) {
        // Row 1 belongs to factory 3, so the highest ID that still has variable copies is
        // kLastFactoryCopy - 2. Rows beyond it are logged and counted, and the caller decides what
        // to do with the count.
        const int factory = map->id + 2;
        if (factory > kLastFactoryCopy) {
            engine::logError(
                "Quest_Maps row {} would be factory {}, but variables have copies only up to factory {}",
                map->id, factory, kLastFactoryCopy);
            ++bad;
        }
    }
    return bad;
}
