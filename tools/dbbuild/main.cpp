// dbbuild design --out FILE SQL...   runs the SQL files (schema and rows) in name order
// dbbuild l10n --out FILE TSV...     one TSV per localization table: header id[, key], languages
//
// The output is written under a temporary name and renamed only when everything succeeded, so
// a failed build never leaves a half-built database for the next step to pick up.

#include "game/core/db_schema.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/l10n_types.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Raised for problems in the input, with a text that is ready to print; main catches it as a
// std::exception.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Binary mode hands the bytes over unchanged, so line ends are left to the caller.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw BuildError(fmt::format("{}: cannot read", p.string()));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works whether or not a source file has already created the table: old db_version rows go first,
// so exactly one remains.
void writeVersion(SQLite::Database& database) {
    database.exec("CREATE TABLE IF NOT EXISTS _db_info ( name TEXT, number INTEGER, text TEXT )");
    database.exec("DELETE FROM _db_info WHERE name = 'db_version'");
    database.exec("INSERT INTO _db_info (name, number, text) VALUES ('db_version', 1, NULL)");
}

// Gathers the differences of all tables before throwing, so that one run lists everything there is
// to mend.
void checkSchema(SQLite::Database& database, const std::vector<const db::RowDescriptor*>& types) {
    std::vector<std::string> problems;
    for (const auto* type : types)
        for (auto& p : db::schemaDifferences(database, *type))
            problems.push_back(std::move(p));
    if (problems.empty()) return;
    std::string text = "the schema does not match the row classes:";
    for (const auto& p : problems)
        text += "\n  " + p;
    throw BuildError(text);
}

void buildDesign(SQLite::Database& database, std::vector<fs::path> sources) {
    // Only the file name counts, not its directory. The comparison is textual, so 10_rows.sql runs
    // before 9_schema.sql; numbered files need leading zeros.
    std::sort(sources.begin(), sources.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    // Leaving by an exception before commit rolls everything back. As the transaction is already
    // open, a source file must not contain its own BEGIN, which SQLite refuses inside a
    // transaction.
    SQLite::Transaction tx(database);
    for (const auto& source : sources) {
        try {
            database.exec(readFile(source));
        } catch (const SQLite::Exception& e) {
            throw BuildError(fmt::format("{}: {}", source.string(), e.what()));
        }
    }
    writeVersion(database);
    checkSchema(database, DictTypes::allTypes());
    tx.commit();
}

// Cells may carry \t, \n and \\ escapes.
std::string unescape(const std::string& cell) {
    std::string out;
    for (size_t i = 0; i < cell.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            out.push_back(cell[i]);
            continue;
        }
        // Taking the next character here keeps it from being read again: two backslashes followed
        // by t become one backslash and a plain t, not a tab.
        const char next = cell[++i];
        if (next == 't')
            out.push_back('\t');
        else if (next == 'n')
            out.push_back('\n');
        else if (next == '\\')
            out.push_back('\\');
        else {
            // Unknown escapes stay as written, backslash included.
            out.push_back('\\');
            out.push_back(next);
        }
    }
    return out;
}

// Empty cells are kept, and even an empty line gives one cell: "a", tab, tab, "b" yields three
// cells, the middle one empty.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

// The file's stem picks the table. The first line that is not empty is the header, which fixes the
// columns and the INSERT statement; each later line becomes one row.
void loadTsv(SQLite::Database& database, const fs::path& source) {
    const std::string table = source.stem().string();
    const db::RowDescriptor* type = nullptr;
    for (const auto* t : L10nTypes::allTypes())
        if (t->name == table) type = t;
    if (!type) throw BuildError(fmt::format("{}: no localization table named '{}'", source.string(), table));

    std::istringstream in(readFile(source));
    std::string line;
    int lineNo = 0;
    std::vector<const db::ColumnDescriptor*> columns;
    std::unique_ptr<SQLite::Statement> insert;
    while (std::getline(in, line)) {
        // Counted before empty lines are skipped, so that messages give the line an editor shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would otherwise stick to the first header name, and the id
        // column would not be recognised.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (line.empty()) continue;
        const auto cells = splitTabs(line);
        const auto where = fmt::format("{}:{}", source.string(), lineNo);
        if (columns.empty()) {
            std::string names, marks;
            for (const auto& name : cells) {
                const auto* c = type->column(name);
                if (!c) throw BuildError(fmt::format("{}: table {} has no column '{}'", where, table, name));
                // Both pointers come from the same table description, so comparing them is enough
                // to find a repeated column.
                if (std::find(columns.begin(), columns.end(), c) != columns.end())
                    throw BuildError(fmt::format("{}: column '{}' given twice", where, name));
                columns.push_back(c);
                names += (names.empty() ? "" : ", ") + db::quoteIdentifier(name);
                marks += marks.empty() ? "?" : ", ?";
            }
            if (columns.front()->name != "id")
                throw BuildError(fmt::format("{}: the first column must be id", where));
            // Prepared once per file and run again for each row with new values.
            insert =
                std::make_unique<SQLite::Statement>(database, "INSERT INTO " + db::quoteIdentifier(table) +
                                                                  " (" + names + ") VALUES (" + marks + ")");
            continue;
        }
        // Too many cells are an error, but a row may be short: its missing cells are treated as
        // empty.
        if (cells.size() > columns.size())
            throw BuildError(fmt::format("{}: {} cells for {} columns", where, cells.size(), columns.size()));
        // SQLite does not accept new values on a statement that has run until it is reset.
        insert->reset();
        insert->clearBindings();
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::string cell = i < cells.size() ? unescape(cells[i]) : std::string();
            if (columns[i]->kind == db::ColumnKind::Integer) {
                size_t used = 0;
                long long value = 0;
                try {
                    // stoll stops at the first character that does not fit: "12x" gives 12 with
                    // used = 2, which the length check below refuses. Text without a number, or a
                    // number out of range, throws and leaves used at 0.
                    value = std::stoll(cell, &used);
                } catch (...) {
                    used = 0;
                }
                // The test for an empty cell is needed because used and the size would both be 0
                // and so agree.
                if (cell.empty() || used != cell.size())
                    throw BuildError(fmt::format("{}: '{}' is not a whole number", where, cell));
                // SQLite numbers its parameters from 1.
                insert->bind(static_cast<int>(i) + 1, static_cast<int64_t>(value));
            } else if (cell.empty()) {
                // Binding without a value stores NULL, so an empty text cell is NULL in the
                // database and not an empty string.
                insert->bind(static_cast<int>(i) + 1);
            } else {
                insert->bind(static_cast<int>(i) + 1, cell);
            }
        }
        // A row that breaks a constraint of the table fails here; rethrowing adds the file and
        // line.
        try {
            insert->exec();
        } catch (const SQLite::Exception& e) {
            throw BuildError(fmt::format("{}: {}", where, e.what()));
        }
    }
    // Reached with no columns when the file is empty or holds only blank lines.
    if (columns.empty()) throw BuildError(fmt::format("{}: no header line", source.string()));
}

// Tables are created from the row descriptions, not from the sources, so a table without a TSV
// file still exists and is merely empty.
void buildL10n(SQLite::Database& database, const std::vector<fs::path>& sources) {
    SQLite::Transaction tx(database);
    writeVersion(database);
    for (const auto* type : L10nTypes::allTypes())
        database.exec(db::createTableSql(*type));
    for (const auto& source : sources)
        loadTsv(database, source);
    checkSchema(database, L10nTypes::allTypes());
    tx.commit();
}

int usage() {
    fmt::print(stderr, "usage: dbbuild design|l10n --out FILE SOURCE...\n");
    // Exit code 2 means a wrong call; a failed build returns 1.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string kind = argv[1];
    if ((kind != "design" && kind != "l10n") || std::string(argv[2]) != "--out") return usage();
    const fs::path out = argv[3];
    std::vector<fs::path> sources(argv + 4, argv + argc);
    // Lies in the same directory as the result, so the rename does not have to cross file systems.
    const fs::path tmp = out.string() + ".tmp";
    try {
        // A leftover from an interrupted run would otherwise be opened and built upon.
        fs::remove(tmp);
        if (out.has_parent_path()) fs::create_directories(out.parent_path());
        {
            // The inner block closes the database before the file is renamed.
            SQLite::Database database(tmp.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (kind == "design")
                buildDesign(database, sources);
            else
                buildL10n(database, sources);
        }
        fs::rename(tmp, out);
    } catch (const std::exception& e) {
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, so the original
        // message still gets printed.
        fs::remove(tmp, ec);
        fmt::print(stderr, "dbbuild: {}\n", e.what());
        return 1;
    }
    return 0;
}
