// The top-up provider's file turned into insert statements, and those statements loaded into
// a real database: whatever the file holds comes back unchanged and can run nothing else.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "TopUpImport.h"

namespace {

// A transaction reference: 16 characters the import drops, then the number.
std::string Reference(const std::string& number) { return "PROVIDERREF00000" + number; }

std::string Row(const std::string& phone, const std::string& reference, const std::string& amount,
                const std::string& status, const std::string& date) {
    return phone + "," + reference + ",x," + amount + "," + status + "," + date;
}

TEST(TopUpImport, OnlyRowsMarkedOkBecomeStatements) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> statements;
        bool stoppedEarly = false;
    };
    const std::string first = Row("5091111111", Reference("42"), "100", "ok", "2026-12-14 10:00");
    const std::string second = Row("5092222222", Reference("43"), "50", "failed", "2026-12-14");
    const std::string third = Row("5093333333", Reference("44"), "25", "ok", "2026-12-15 09:00");
    const std::string s1 = topup::Statement("5091111111", "42", "100", "2026-12-14 10:00");
    const std::string s3 = topup::Statement("5093333333", "44", "25", "2026-12-15 09:00");
    const std::vector<Case> cases = {
        {"three rows, the middle one not ok",
         first + "\n" + second + "\n" + third + "\n",
         {s1, s3}},
        {"the last row without a line feed keeps its whole date", first + "\n" + third, {s1, s3}},
        {"ok in capitals is skipped",
         Row("5091111111", Reference("42"), "100", "OK", "2026-12-14") + "\n" + third + "\n",
         {s3}},
        {"a reference of 16 characters or fewer gives no number",
         Row("5091111111", "PROVIDERREF00000", "100", "ok", "d") + "\n" + third + "\n",
         {topup::Statement("5091111111", "", "100", "d"), s3}},
        {"carriage return and line feed end a row like a line feed",
         first + "\r\n" + second + "\r\n" + third + "\r\n",
         {s1, s3}},
        {"any other carriage return ends the file",
         first + "\n" + third + "\r" + first + "\n",
         {s1, s3}},
        {"a row with too few commas ends the import",
         first + "\n" + "5094444444," + Reference("45") + ",x,10\n" + third + "\n",
         {s1},
         true},
        {"a short remainder is not a row", first + "\n" + "a,b,c,d,ok", {s1}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases) {
        const topup::Conversion result = topup::Convert(c.input);
        std::string expected;
        for (const std::string& statement : c.statements) expected += statement;
        EXPECT_EQ(result.statements, expected) << c.name;
        EXPECT_EQ(result.written, c.statements.size()) << c.name;
        EXPECT_EQ(result.stoppedEarly, c.stoppedEarly) << c.name;
    }
}

TEST(TopUpImport, StatementsAssignTheColumnsByNameAndEndTheirLines) {
    EXPECT_EQ(topup::Statement("509", "42", "100", "d"),
              "INSERT INTO vlttrx (phoneno, transno, amount, date) VALUES ('509', '42', '100', "
              "'d');\r\n");
    EXPECT_EQ(topup::Literal("it's"), "'it''s'");
    EXPECT_EQ(topup::Literal(""), "''");
}

TEST(TopUpImport, ProgressAfterEveryRow) {
    const std::string input = Row("5091111111", Reference("42"), "100", "ok", "d1") + "\n" +
                              Row("5092222222", Reference("43"), "50", "failed", "d2") + "\n";
    std::vector<topup::Progress> seen;
    topup::Convert(input, [&](const topup::Progress& at) { seen.push_back(at); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].remaining, input.size() - input.find('\n') - 1);
    EXPECT_EQ(seen[0].statusEnd, 3u);  // "ok" and its comma
    EXPECT_EQ(seen[1].remaining, 0u);
    EXPECT_EQ(seen[1].statusEnd, 7u);  // "failed" and its comma
}

struct Loaded {
    std::string phone;
    std::string transNo;
    std::string amount;
    std::string date;
};

class Store {
  public:
    Store() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        Execute("CREATE TABLE vlttrx (phoneno TEXT, transno TEXT, amount TEXT, date TEXT)");
        Execute("CREATE TABLE keep (x)");
    }
    ~Store() { sqlite3_close(db_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The whole output as one script, as a database shell would load it.
    bool Execute(const std::string& script) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &error);
        if (error) {
            ADD_FAILURE() << error;
            sqlite3_free(error);
        }
        return rc == SQLITE_OK;
    }

    std::vector<Loaded> Rows() {
        std::vector<Loaded> rows;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT phoneno, transno, amount, date FROM vlttrx ORDER BY rowid",
                           -1, &statement, nullptr);
        const auto text = [statement](int column) {
            const auto* bytes =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string(bytes ? bytes : "",
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        };
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.push_back({text(0), text(1), text(2), text(3)});
        }
        sqlite3_finalize(statement);
        return rows;
    }

    int Count(const char* table) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return -1;
        const int count =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return count;
    }

  private:
    sqlite3* db_ = nullptr;
};

TEST(TopUpImport, HostileValuesLoadBackUnchanged) {
    const std::vector<Loaded> hostile = {
        {"509'1234", "REF'1", "100", "2026-12-14 10:00"},
        {"509\\", "\\'", "50\\", "'; DROP TABLE keep; --"},
        {"'');--", "x;y", "1;2", "\\\\''\\, and, commas'"},
        {"509 123 4567", "", "0.50", "d\"q\"; /* not a comment */"},
        {"\\", "'", "'')", "--"},
    };
    std::string input;
    for (const Loaded& row : hostile) {
        input += Row(row.phone, Reference(row.transNo), row.amount, "ok", row.date) + "\r\n";
    }
    const topup::Conversion result = topup::Convert(input);
    ASSERT_EQ(result.written, hostile.size());

    Store store;
    ASSERT_TRUE(store.Execute(result.statements));
    const std::vector<Loaded> loaded = store.Rows();
    ASSERT_EQ(loaded.size(), hostile.size());
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(loaded[i].phone, hostile[i].phone) << i;
        EXPECT_EQ(loaded[i].transNo, hostile[i].transNo) << i;
        EXPECT_EQ(loaded[i].amount, hostile[i].amount) << i;
        EXPECT_EQ(loaded[i].date, hostile[i].date) << i;
    }
    EXPECT_EQ(store.Count("keep"), 0);  // still there: no value ran as a statement
}

}  // namespace
