#pragma once

#include "game/core/data_type.hpp"
#include "game/core/row_descriptor.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// One row of the table "Variables".
struct DataVariable : DataType {
    std::string name;  // the stored name, suffix included
    double number = 0; // double, not float: counters above 2^24 keep their units
    db::Text text;
    std::optional<nlohmann::json> node; // text parsed as JSON; none when absent or not JSON
};

// One declared variable: bare name and defaults.
struct DataVariableInitializer {
    std::string name;
    double number = 0;
    std::string text;
};

struct DataManagerSettings {
    std::string dataTypesNamespace; // "DictTypes", "MetricsTypes" or "L10nTypes"
    int dataBaseVersion = 1;
    bool isReadOnly = false;
    bool enableDataCaching = false;
    std::vector<DataVariableInitializer> dataVariablesDeclaration;
    std::filesystem::path filePath;
    // Writable only: the file is this process's alone while it is open, so that another program (a
    // second running game above all) can neither read nor write it.
    bool exclusiveAccess = false;
};

// Access to one SQLite database. A writable database runs in WAL mode and gathers the writes of
// a tick in one transaction, committed by commitTick().
class DataManager {
public:
    struct Column {
        std::string name;
        std::string type;
        int notnull = 0;
        std::string dflt_vlaue;
        int pk = 0;
    };
    struct Table {
        std::string name;
        std::vector<Column> columns;
    };
    struct _db_info {
        std::string name;
        double number = 0;
        db::Text text;
    };
    class DBInfo {
    public:
        explicit DBInfo(DataManager& manager) : dbmanager(&manager) {}
        std::optional<_db_info> Get(const std::string& name) const;
        void Set(const std::string& name, double value);
        void Set(const std::string& name, const std::string& value);

    private:
        DataManager* dbmanager;
    };

    // Runs the opening steps; throws DataManagerException or SQLite::Exception when it cannot. A
    // writable file is then as it was before, unless it was damaged and set aside.
    explicit DataManager(DataManagerSettings settings);
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    const DataManagerSettings& settings() const { return settings_; }
    const std::string& dataTypesNamespace() const { return settings_.dataTypesNamespace; }
    int dataBaseVersion() const { return settings_.dataBaseVersion; }
    bool isReadOnly() const { return settings_.isReadOnly; }
    bool enableDataCaching() const { return settings_.enableDataCaching; }

    // Where the suffix of per-factory variable names comes from (the current factory's).
    void setGamePostfixSource(std::function<std::string()> source) { postfixSource_ = std::move(source); }

    // Commits the writes of the current tick; nothing happens when the tick wrote nothing.
    void commitTick();
    bool hasPendingWrites() const;

    template <class T> std::vector<std::shared_ptr<T>> GetTableData() {
        return castAll<T>(tableData(descriptorOf<T>()));
    }
    template <class T> std::shared_ptr<T> GetRowData(int rowID) {
        return std::static_pointer_cast<T>(rowData(descriptorOf<T>(), rowID));
    }
    template <class T> std::shared_ptr<T> GetRowData(int rowID, bool& rowDataExists) {
        try {
            auto row = GetRowData<T>(rowID);
            rowDataExists = true;
            return row;
        } catch (const DataManagerException&) {
            rowDataExists = false;
            return nullptr;
        }
    }
    template <class T> int AddRowData(const std::shared_ptr<T>& row) {
        return addRow(descriptorOf<T>(), row);
    }
    template <class T> int AddTableData(const std::vector<std::shared_ptr<T>>& data) {
        return addRows(descriptorOf<T>(), {data.begin(), data.end()});
    }
    template <class T> void UpdateRowData(const std::shared_ptr<T>& data) {
        updateRow(descriptorOf<T>(), data);
    }
    template <class T> void UpdateTableData(const std::vector<std::shared_ptr<T>>& data) {
        for (const auto& row : data)
            UpdateRowData<T>(row);
    }
    template <class T> void DeleteRowData(const T& rowData) { deleteRow(descriptorOf<T>(), rowData.id); }
    template <class T> void DeleteRowData(const std::shared_ptr<T>& rowData) {
        deleteRow(descriptorOf<T>(), rowData ? rowData->id : 0);
    }
    template <class T> void DeleteRowData(int rowID) { deleteRow(descriptorOf<T>(), rowID); }
    template <class T> void DeleteTableData(const std::vector<std::shared_ptr<T>>& data) {
        for (const auto& row : data)
            DeleteRowData<T>(row);
    }
    template <class T> void DeleteTableData(const std::vector<int>& dataIDs) {
        deleteRows(descriptorOf<T>(), dataIDs);
    }
    template <class T, class Pred> std::shared_ptr<T> Find(Pred comparer) {
        for (auto& row : GetTableData<T>())
            if (comparer(*row)) return row;
        return nullptr;
    }
    template <class T, class Pred> std::vector<std::shared_ptr<T>> FindAll(Pred comparer) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& row : GetTableData<T>())
            if (comparer(*row)) out.push_back(row);
        return out;
    }

    // The variables store: names get the current factory's suffix unless isDirectCall is set
    // or the name is "factory_id".
    DataVariable GetVariable(const std::string& name, bool isDirectCall = false);
    template <class T> void SetVariable(const std::string& name, const T& value, bool isDirectCall = false) {
        std::optional<double> number;
        std::optional<std::string> text;
        const bool known = variableValue(value, number, text);
        setVariableValue(name, isDirectCall, known, number, text, typeid(T));
    }
    void SetVariable(const DataVariable& var, bool isDirectCall = false);
    void WriteVariablesAtomically(const std::vector<DataVariable>& variables);

private:
    using RowList = std::vector<std::shared_ptr<DataType>>;
    struct RowSql {
        std::string selectAll, selectById, lastId, insert, update, deleteById;
    };

    template <class T> const db::RowDescriptor& descriptorOf() {
        const db::RowDescriptor& d = T::descriptor();
        checkOwnType(d);
        return d;
    }
    template <class T> static std::vector<std::shared_ptr<T>> castAll(const RowList& rows) {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(rows.size());
        for (const auto& r : rows)
            out.push_back(std::static_pointer_cast<T>(r));
        return out;
    }

    template <class V>
    static bool variableValue(const V& value, std::optional<double>& number,
                              std::optional<std::string>& text) {
        if constexpr (std::is_same_v<V, bool>) {
            number = value ? 1.0 : 0.0;
            return true;
        } else if constexpr (std::is_arithmetic_v<V>) {
            number = static_cast<double>(value);
            return true;
        } else if constexpr (std::is_array_v<V>) {
            text = std::string(value);
            return true;
        } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
            if (value == nullptr) return false;
            text = std::string(value);
            return true;
        } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            text = std::string(std::string_view(value));
            return true;
        } else if constexpr (requires {
                                 value.has_value();
                                 *value;
                             }) {
            return value.has_value() && variableValue(*value, number, text);
        } else {
            return false;
        }
    }

    // Opening steps.
    void checkFile();
    void openWritable();
    void openDbInfo();
    void detectTables();
    void declareVariables();
    // The version the file was upgraded from; none when it was at the current one.
    std::optional<int> upgradeSchema();
    void recoverLeftoverTables();
    void createMissingTables();
    void fillCache();
    void createTable(const std::string& dataTypeName);

    void checkOwnType(const db::RowDescriptor& descriptor) const;
    const db::RowDescriptor* findType(const std::string& name) const;
    const RowSql& sqlFor(const db::RowDescriptor& descriptor);
    SQLite::Statement& statement(const std::string& sql);
    void beginWrite();
    void refuseReadOnly() const;
    RowList* cachedList(const std::string& table);

    RowList tableData(const db::RowDescriptor& d);
    std::shared_ptr<DataType> rowData(const db::RowDescriptor& d, int rowID);
    int getLastID(const db::RowDescriptor& d);
    void insertRow(const db::RowDescriptor& d, const DataType& row);
    int addRow(const db::RowDescriptor& d, std::shared_ptr<DataType> row);
    int addRows(const db::RowDescriptor& d, const RowList& rows);
    void updateRow(const db::RowDescriptor& d, std::shared_ptr<DataType> row);
    void deleteRow(const db::RowDescriptor& d, int rowID);
    void deleteRows(const db::RowDescriptor& d, const std::vector<int>& ids);
    void deleteRowFromCache(const std::string& table, int rowID);

    std::string storedName(const std::string& name, bool isDirectCall) const;
    void checkVariablesTable() const;
    std::optional<DataVariable> readVariableRow(const std::string& storedName);
    void writeVariableRow(const DataVariable& row, bool exists);
    void updateVariablesCache(const DataVariable& row);
    void setVariableValue(const std::string& name, bool isDirectCall, bool knownType,
                          const std::optional<double>& number, const std::optional<std::string>& text,
                          const std::type_info& type);

    DataManagerSettings settings_;
    const std::vector<const db::RowDescriptor*>* types_ = nullptr;
    std::unique_ptr<SQLite::Database> db_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
    std::unordered_map<const db::RowDescriptor*, RowSql> rowSql_;
    std::map<std::string, Table> tables;
    std::map<std::string, RowList> cache;
    std::unique_ptr<DBInfo> dbInfo;
    std::function<std::string()> postfixSource_;
};

// Parses a variable's text as JSON; none for absent or malformed text. Never throws.
std::optional<nlohmann::json> parseVariableNode(const db::Text& text);

// The highest factory number with its own copies of the per-factory variables.
inline constexpr int kLastFactoryNumber = 10;

// Logs an error for each Quest_Maps row whose factory number (id + 2) has no per-factory copy
// of the variables (above 10). Returns the number of such rows.
int checkQuestMapsFactoryRange(DataManager& dictionary);
