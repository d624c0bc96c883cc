/*
 * Exercises the variable store of DataManager against a real database file in a temporary folder.
 * Values go in and out through the manager, while separate queries on the file show what was
 * really stored, so cache and file can be told apart. The fixture's postfix stands for the current
 * factory and is read through a callback, so changing it redirects later calls on a manager that
 * is already open. Where a manager stays open, the tests call commitTick before they look for its
 * writes in the file.
 */
#include "db_test_support.hpp"

#include <fmt/format.h>

#include <cmath>

namespace {

// Each opening works on the same path inside the test's folder, so opening twice in one test means
// reopening the same data.
class VariablesTest : public TempFolderTest {
protected:
    std::filesystem::path file() const { return dir / "metrics.bytes"; }
    // The callback captures the fixture and reads postfix at call time, so the manager must not
    // outlive the fixture. Passing an empty list opens a file with no declared variables.
    std::unique_ptr<DataManager> open(std::vector<DataVariableInitializer> declared = kDeclared) {
        auto s = metricsSettings(file());
        s.dataVariablesDeclaration = std::move(declared);
        auto dm = std::make_unique<DataManager>(s);
        dm->setGamePostfixSource([this] { return postfix; });
        return dm;
    }
    // Asks the file and not a manager, so cached values have no influence on the count.
    int rows(const std::string& where) {
        return std::stoi(queryText(file(), "SELECT COUNT(*) FROM Variables WHERE " + where));
    }

    // Static because a default argument cannot use a non-static member. The row counts below
    // depend on its seven entries.
    inline static const std::vector<DataVariableInitializer> kDeclared{
        {"factory_id", 0, ""},        {"money", 2000, ""},      {"exp", 0, ""},
        {"username", 0, ""},          {"temp_manager", 0, "0"}, {"ads_income", 0, ""},
        {"factory_save_data", 0, ""},
    };
    std::string postfix;
};

TEST_F(VariablesTest, EachDeclaredVariableGetsCopiesForFactoriesTwoToTen) {
    // The returned manager is dropped at once, so the queries below look at a closed file.
    open();
    // Seven names, each with its plain row and nine copies from _2 to _10: 7 x 10 = 70.
    EXPECT_EQ(rows("1"), 70);
    EXPECT_EQ(rows("name = 'exp'"), 1);
    EXPECT_EQ(rows("name = 'exp_2'"), 1);
    EXPECT_EQ(rows("name = 'exp_10'"), 1);
    EXPECT_EQ(rows("name = 'exp_1' OR name = 'exp_11'"), 0);
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'money_7'"), "2000");
    EXPECT_EQ(queryText(file(), "SELECT text FROM Variables WHERE name = 'temp_manager_10'"), "0");
}

TEST_F(VariablesTest, StaleRowsGoAtTheNextOpeningAndStoredValuesStay) {
    {
        // The inner scope closes this manager, so the value 12 is in the file before the rows
        // below are inserted and the file is opened again.
        auto dm = open();
        dm->SetVariable("exp", 12);
    }
    // None of these is a generated name: suffixes start at _2, stop at _10 and have no leading
    // zero.
    execSql(file(), "INSERT INTO Variables (name, number) VALUES ('exp_1', 1), ('exp_11', 1), ('foo', 1), "
                    "('exp_02', 1)");
    // A declaration that names a variable twice still makes one row.
    auto declared = kDeclared;
    // The 5 is only an initial value, so it must not replace the stored 12 either.
    declared.push_back({"exp", 5, ""});
    open(declared);
    EXPECT_EQ(rows("name IN ('exp_1', 'exp_11', 'foo', 'exp_02')"), 0);
    EXPECT_EQ(rows("1"), 70);
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'exp'"), "12");
}

TEST_F(VariablesTest, FactoriesZeroTwoAndTenEachHaveTheirOwnCopy) {
    struct Case {
        std::string postfix;
        std::string row;
        double value;
    };
    const std::vector<Case> cases{{"", "money", 100}, {"_2", "money_2", 200}, {"_10", "money_10", 1000}};
    auto dm = open();
    for (const auto& c : cases) {
        postfix = c.postfix;
        dm->SetVariable("money", c.value);
        // All three rounds write the same row, so the last value, 1000, is what remains for the
        // check after the loops.
        dm->SetVariable("factory_id", c.value); // never suffixed
    }
    // The file is queried directly below, so the pending writes have to reach it first.
    dm->commitTick();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        postfix = c.postfix;
        // fmt prints a whole double without a fraction, 100.0 as "100", which matches the text the
        // query returns.
        EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = '" + c.row + "'"),
                  fmt::format("{}", c.value));
        const DataVariable v = dm->GetVariable("money");
        EXPECT_EQ(v.name, c.row);
        EXPECT_EQ(v.number, c.value);
        EXPECT_EQ(v.id, 0);
        // The true flag switches the suffix off, so this reads the plain row, 100, whatever the
        // postfix is.
        EXPECT_EQ(dm->GetVariable("money", true).number, 100);
        EXPECT_EQ(dm->GetVariable("factory_id").name, "factory_id");
    }
    EXPECT_EQ(dm->GetVariable("factory_id").number, 1000);
    postfix = "_11"; // beyond the copies: a clear error, not a crash
    EXPECT_THROW_MESSAGE(dm->GetVariable("money"), "Variable with name 'money_11' is not exists");
}

TEST_F(VariablesTest, TypedWritesTouchOnlyTheirField) {
    auto dm = open();
    dm->SetVariable("username", 7);
    // The number 7 has to survive this text write, which the two checks below confirm.
    dm->SetVariable("username", std::string("Acme Motors"));
    auto v = dm->GetVariable("username");
    EXPECT_EQ(v.number, 7);
    EXPECT_EQ(v.text, "Acme Motors");
    // A string literal could also convert to bool in C++; here it has to arrive as text. A real
    // bool, as in the next call, is stored as the number 1.
    dm->SetVariable("username", "Other");
    dm->SetVariable("exp", true);
    EXPECT_EQ(dm->GetVariable("username").text, "Other");
    EXPECT_EQ(dm->GetVariable("exp").number, 1);

    // A missing row is created, its text absent.
    dm->SetVariable("coins", 500, true);
    v = dm->GetVariable("coins", true);
    EXPECT_EQ(v.number, 500);
    EXPECT_EQ(v.text, std::nullopt);
    EXPECT_EQ(v.node, std::nullopt);

    // 0.25 has an exact binary form, so the trip from float to double and to the file can be
    // compared for equality.
    dm->SetVariable("ads_income", 0.25f, true);
    EXPECT_EQ(dm->GetVariable("ads_income", true).number, 0.25);
    // Doubles keep units above 2^24, which a float would lose.
    dm->SetVariable("money", 16777217.0);
    // The 64-bit integer path must keep the same value, 2^24 + 1, which a float would round to
    // 16777216.
    dm->SetVariable("money", std::int64_t{16777217});
    dm->commitTick();
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'money'"), "16777217");
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'ads_income'"), "0.25");
}

TEST_F(VariablesTest, ReadsComeFromTheCacheAfterTheFirstAndWritesKeepItInStep) {
    auto dm = open();
    EXPECT_EQ(dm->GetVariable("money").number, 2000);
    execSql(file(), "UPDATE Variables SET number = 1 WHERE name = 'money'"); // behind the cache's back
    // Still 2000 although the file now says 1: the earlier read filled the cache. The write that
    // follows must update the cached value too.
    EXPECT_EQ(dm->GetVariable("money").number, 2000);
    dm->SetVariable("money", 2500);
    EXPECT_EQ(dm->GetVariable("money").number, 2500);

    DataVariable var;
    var.name = "exp";
    var.number = 3;
    var.text = "[1, 2]";
    postfix = "_2";
    // Writing a whole variable applies the suffix as well, so "exp" ends up in exp_2. The node was
    // not set here; it comes from parsing the text.
    dm->SetVariable(var);
    auto v = dm->GetVariable("exp");
    EXPECT_EQ(v.name, "exp_2");
    ASSERT_TRUE(v.node.has_value());
    EXPECT_EQ(*v.node, nlohmann::json::array({1, 2}));
}

TEST_F(VariablesTest, TextThatIsNotJsonGivesNoNode) {
    // Pairs of a text and whether it parses. A bare "0" counts, since any JSON value will do, not
    // just an object; cut-off input and bytes that are not UTF-8 do not.
    const std::vector<std::pair<db::Text, bool>> cases{
        {std::nullopt, false}, {"", false}, {"Acme Motors", false},   {"{\"a\":", false}, {"\xff\xfe", false},
        {"[[[[[[[[", false},   {"0", true}, {"{\"cells\":[]}", true},
    };
    for (const auto& [text, parses] : cases) {
        SCOPED_TRACE(text.value_or("<absent>"));
        // The inner check runs inside the no-throw check, so a parser exception would fail this
        // case instead of ending the test.
        EXPECT_NO_THROW(EXPECT_EQ(parseVariableNode(text).has_value(), parses));
    }
    auto dm = open();
    dm->SetVariable("factory_save_data", std::string("{not json"));
    EXPECT_NO_THROW(EXPECT_EQ(dm->GetVariable("factory_save_data").node, std::nullopt));
}

TEST_F(VariablesTest, BatchWritesAllOrNothing) {
    auto dm = open();
    auto var = [](const char* name, double number) {
        DataVariable v;
        v.name = name;
        v.number = number;
        return v;
    };
    EXPECT_EQ(dm->GetVariable("money").number, 2000); // now cached
    // The bad name stands between two good ones, so the write of money before it has to be undone.
    // Both the cached value and the file are checked for 2000.
    EXPECT_THROW_MESSAGE(dm->WriteVariablesAtomically({var("money", 1), var("nope", 2), var("exp", 3)}),
                         "Expected one row for variable 'nope'.");
    EXPECT_EQ(dm->GetVariable("money").number, 2000);
    dm->commitTick();
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'money'"), "2000");
    EXPECT_EQ(rows("name = 'nope'"), 0);

    // Names are used as given, without the factory suffix.
    postfix = "_2";
    dm->WriteVariablesAtomically({var("money", 1), var("exp_2", 3)});
    EXPECT_EQ(dm->GetVariable("money", true).number, 1);
    // With postfix _2 this reads exp_2, so the batch write has to show up under the name that
    // normal lookups build.
    EXPECT_EQ(dm->GetVariable("exp").number, 3);
    dm->commitTick();
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'exp_2'"), "3");
}

TEST_F(VariablesTest, ErrorsOfTheStore) {
    struct NotAValue {};
    auto dm = open();
    try {
        dm->SetVariable("money", NotAValue{});
        ADD_FAILURE();
    } catch (const DataManagerException& e) {
        // A search limited to position 0 matches only at the start, so the prefix is checked and
        // the rest of the message stays open.
        EXPECT_EQ(std::string(e.what()).rfind("Unknown variable type '", 0), 0u) << e.what();
    }
    // An empty optional does not count as "no value" here; it is rejected as an unsupported type.
    EXPECT_THROW(dm->SetVariable("money", std::optional<int>{}), DataManagerException);
    EXPECT_THROW_MESSAGE(dm->GetVariable("nope"), "Variable with name 'nope' is not exists");
    // Closes the database before its folder is deleted, since some platforms refuse to remove an
    // open file.
    dm.reset();

    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Nothing is declared, so the Variables table does not exist, and reading and writing must
    // both report that instead of a missing name.
    auto bare = open({});
    EXPECT_THROW_MESSAGE(bare->GetVariable("money"), "Table Variables is not detected");
    EXPECT_THROW_MESSAGE(bare->SetVariable("money", 1), "Table Variables is not detected");
}

TEST_F(VariablesTest, AVariablesTableCreatedOnAnUpToDateFileIsUsableAtOnce) {
    open({}); // every table, version 1, no Variables
    // The file already has its version, so the table and its starting values must come from the
    // declarations and not depend on a version change.
    auto dm = open();
    EXPECT_EQ(dm->GetVariable("money").number, 2000);
}

} // namespace
