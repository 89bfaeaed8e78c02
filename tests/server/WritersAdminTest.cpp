// The writers editor's actions and the transaction review, against the real server and store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database.h"
#include "Passwords.h"
#include "ServerTesting.h"
#include "TestServer.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::PadRight;

namespace writer = ::writers::writer;
namespace review = ::writers::review;

// Record lengths are taken once from the record layouts and are used to slice every listing reply.
const std::size_t kWriterRecord = writer::Record().Length();
const std::size_t kReviewRecord = review::Record().Length();

// One server serves the whole suite, so writers added or changed by one test are still there for
// the tests that run after it.
class WritersAdminTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestServerOptions options;
        // Pins the server's clock to a fixed moment, so date-driven results do not depend on when
        // the suite runs.
        options.clock = [] { return LocalTime(2024, 3, 15, 12); };
        server_ = new TestServer(options);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static std::string Manager(const std::string& action, const form::Fields& extra = {}) {
        return server_->Request(action, "MANAGER", "MGR123", extra);
    }

    // The fields in the order the writers editor posts them.
    static form::Fields Writer(const std::string& code, const std::string& name,
                               const std::string& password, const std::string& rate = "10",
                               const std::string& spin = "0", const std::string& reserved = "0",
                               const std::string& disable = "0", const std::string& type = "0",
                               const std::string& topUp = "Y") {
        // Defaults: rate 10, spin and reserved limits zero, enabled, type 0 and top-ups allowed.
        // Tests override only the trailing fields they need.
        return {{"Code", code},       {"Name", name},       {"UserPassWord", password},
                {"Disable", disable}, {"Rate", rate},       {"Type", type},
                {"PLimit", spin},     {"CLimit", reserved}, {"TopUp", topUp}};
    }

    // Fetches the whole list on each call and matches the code padded to the field width. It
    // returns an empty string when the writer is not listed.
    static std::string Listed(const std::string& code) {
        for (const std::string& record : Records(Manager("ListWritersV4"), kWriterRecord)) {
            if (writer::kCode.Of(record) == PadRight(code, writer::kCode.width)) return record;
        }
        return {};
    }

    static std::string StoredHash(const std::string& code) {
        Database db(server_->DatabasePath());
        auto statement = db.Prepare("SELECT password_hash FROM writers WHERE code = ?1");
        statement.Bind(1, code);
        return statement.Step() ? statement.Text(0) : std::string();
    }

    // Returns "?" when there is no row, so a missing ticket cannot pass for a blank value.
    static std::string Text(const std::string& sql, const std::string& a) {
        Database db(server_->DatabasePath());
        auto statement = db.Prepare(sql);
        statement.Bind(1, a);
        return statement.Step() ? statement.Text(0) : std::string("?");
    }

    // Parameters are bound only when non-empty. This lets queries with no placeholders pass
    // nothing, but it also means an empty string cannot be bound as a value.
    static std::int64_t Number(const std::string& sql, const std::string& a = {},
                               const std::string& b = {}) {
        Database db(server_->DatabasePath());
        auto statement = db.Prepare(sql);
        if (!a.empty()) statement.Bind(1, a);
        if (!b.empty()) statement.Bind(2, b);
        return statement.Step() ? statement.Int(0) : -1;
    }

    static TestServer* server_;
};

// Stays null outside the suite; SetUpTestSuite creates the server and TearDownTestSuite deletes
// it.
TestServer* WritersAdminTest::server_ = nullptr;

TEST_F(WritersAdminTest, ListsEveryWriterWithBlankPasswords) {
    const std::vector<std::string> records = Records(Manager("ListWritersV4"), kWriterRecord);
    ASSERT_GE(records.size(), 13u);  // 1001-1012 and the online channel, in code order
    EXPECT_EQ(writer::kCode.Of(records[0]), "1001");
    EXPECT_EQ(writer::kCode.Of(records[12]), "ZNET");
    for (const std::string& record : records) {
        // The listing never shows a password; the four-character field is always blanks.
        EXPECT_EQ(writer::kPassword.Of(record), "    ") << record;
    }
    // 1002: rate 12.5 on net sales, spin 5, reserved 100, no top-ups.
    const std::string second = records[1];
    EXPECT_EQ(writer::kName.Of(second), PadRight("Jean Baptiste Store", 40));
    EXPECT_EQ(writer::kDisable.Of(second), "0");
    EXPECT_EQ(writer::kRate.Of(second), "12.50");
    EXPECT_EQ(writer::kType.Of(second), "1");
    EXPECT_EQ(writer::kSpin.Of(second), "      5.00");
    EXPECT_EQ(writer::kReserved.Of(second), "    100.00");
    EXPECT_EQ(writer::kTopUp.Of(second), "N");
    // The expected balance is formatted from the stored ticks into the record's 10-character
    // field, the same way the server must format it.
    const std::string balance = vbUDF::FormatMoney(
        vbUDF::Money::FromTicks(Number("SELECT balance FROM writers WHERE code = ?1", "1002")), 10);
    EXPECT_EQ(writer::kBalance.Of(second), balance);
    EXPECT_EQ(writer::kDisable.Of(records[11]), "1");  // 1012 is disabled
    EXPECT_EQ(writer::kTopUp.Of(records[0]), "Y");

    // An ADMIN login is not allowed to list writers.
    EXPECT_EQ(server_->Request("ListWritersV4", "ADMIN", "ADM123"),
              "Not allowed for your level: ListWritersV4");
}

TEST_F(WritersAdminTest, NewWriterIsStoredWithHashAndListed) {
    ASSERT_EQ(Manager("PutWritersV2",
                      Writer("2001", "New Corner Shop", "ab12", ".5", "2.5", "150", "0", "1", "N")),
              "ACK");
    // The record lays out code (4), name (40), a blank password (4), disable, rate (".5" shown as
    // " 0.50"), type, balance (10), spin (10), reserved (10) and top-up. This is not the order the
    // editor posts the fields in.
    EXPECT_EQ(Listed("2001"), "2001" + PadRight("New Corner Shop", 40) + "    " + "0" + " 0.50" +
                                  "1" + "      0.00" + "      2.50" + "    150.00" + "N");
    const std::string hash = StoredHash("2001");
    // The password was sent as "ab12" and checks as "AB12", yet the stored hash does not contain
    // it in plain text.
    EXPECT_EQ(hash.find("AB12"), std::string::npos);
    EXPECT_TRUE(VerifySecret(hash, "AB12"));
    EXPECT_FALSE(VerifySecret(hash, "AB13"));
}

TEST_F(WritersAdminTest, BlankPasswordKeepsTheStoredHashAndANewOneReplacesIt) {
    const std::string before = StoredHash("1003");
    ASSERT_TRUE(VerifySecret(before, "W003"));
    ASSERT_EQ(Manager("PutWritersV2",
                      Writer("1003", "Lakay Borlette II", "", "88.88", "0", "0", "1", "1", "N")),
              "ACK");
    // A blank password changes the other fields but leaves the hash as it was.
    EXPECT_EQ(StoredHash("1003"), before);
    const std::string listed = Listed("1003");
    EXPECT_EQ(writer::kName.Of(listed), PadRight("Lakay Borlette II", 40));
    EXPECT_EQ(writer::kDisable.Of(listed), "1");
    EXPECT_EQ(writer::kRate.Of(listed), "88.88");
    EXPECT_EQ(writer::kType.Of(listed), "1");

    ASSERT_EQ(Manager("PutWritersV2", Writer("1003", "Lakay Borlette II", "zz99")), "ACK");
    const std::string after = StoredHash("1003");
    // A non-blank password replaces the hash, and the old password stops working.
    EXPECT_NE(after, before);
    EXPECT_TRUE(VerifySecret(after, "ZZ99"));
    EXPECT_FALSE(VerifySecret(after, "W003"));
}

TEST_F(WritersAdminTest, RefusesBadFieldsAndChangesNothing) {
    struct Case {
        form::Fields fields;
        std::string reply;
    };
    const std::string longName(41, 'x');
    const std::vector<Case> cases = {
        {Writer("123", "Short", "PW01"), "Writer code must be four digits"},
        {Writer("12345", "Long", "PW01"), "Writer code must be four digits"},
        {Writer("12a4", "Letter", "PW01"), "Writer code must be four digits"},
        {Writer("ZNET", "Online Sales", "PW01"), "Writer code must be four digits"},
        {Writer("3001", longName, "PW01"), "Field too long: Name"},
        {Writer("3001", "Name", "PW001"), "Field too long: UserPassWord"},
        {Writer("3001", "Name", ""), "A new writer needs a password"},
        {Writer("3001", "Name", "PW01", "abc"), "Invalid amount: Rate"},
        {Writer("3001", "Name", "PW01", "100"), "Amount out of range: Rate (0.00 to 99.99)"},
        {Writer("3001", "Name", "PW01", "-1"), "Amount out of range: Rate (0.00 to 99.99)"},
        {Writer("3001", "Name", "PW01", "12.345"), "Amount must be in whole cents: Rate"},
        {Writer("3001", "Name", "PW01", "10", "1000000"),
         "Amount out of range: PLimit (0.00 to 999,999.99)"},
        {Writer("3001", "Name", "PW01", "10", "0.001"), "Amount must be in whole cents: PLimit"},
        {Writer("3001", "Name", "PW01", "10", "0", "-5"),
         "Amount out of range: CLimit (0.00 to 999,999.99)"},
        {Writer("3001", "Name", "PW01", "10", "0", "0", "2"), "Invalid value: Disable"},
        {Writer("3001", "Name", "PW01", "10", "0", "0", "0", "G"), "Invalid value: Type"},
        {Writer("3001", "Name", "PW01", "10", "0", "0", "0", "0", "X"), "Invalid value: TopUp"},
        {{{"Code", "3001"}, {"Name", "Name"}}, "Missing field: UserPassWord"},
    };
    // Counted before the cases so the test can show that no refused case added a writer.
    const std::int64_t writers = Number("SELECT COUNT(*) FROM writers");
    const std::string hash1001 = StoredHash("1001");
    for (const Case& c : cases) {
        EXPECT_EQ(Manager("PutWritersV2", c.fields), c.reply);
    }
    // A refused change of a known writer leaves it as it was.
    EXPECT_EQ(Manager("PutWritersV2", Writer("1001", "Renamed", "NEW1", "150")),
              "Amount out of range: Rate (0.00 to 99.99)");
    // Writer count, 1001's hash and 1001's name are all unchanged after the refusals.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM writers"), writers);
    EXPECT_EQ(StoredHash("1001"), hash1001);
    EXPECT_EQ(writer::kName.Trimmed(Listed("1001")), "Marie Celestin");
}

// Amounts wider than their field lose separators, then cents, never a leading digit or the
// sign; one that fits in no form is starred out rather than shown as another amount.
TEST_F(WritersAdminTest, LargeAmountsKeepTheirValueInNarrowFields) {
    ASSERT_EQ(Manager("PutWritersV2", Writer("2002", "Wide Balance", "WB02")), "ACK");
    struct Case {
        std::int64_t ticks;
        std::string balance;  // the 10 characters of the writer record
        std::string total;    // the 8 characters of the review record
    };
    // 12,345,000 ticks (1,234.50) fits with its separator. -9,999,999,900 ticks drops the
    // separator in 10 characters but must round to -1000000 in 8. 12,345,678,900 ticks shows as
    // 1234567.89 in 10 characters and rounds to 1234568 in 8.
    const std::vector<Case> cases = {
        {12'345'000, "  1,234.50", "1,234.50"},
        {-9'999'999'900, "-999999.99", "-1000000"},
        {-10'000'000'000, "  -1000000", "-1000000"},
        {12'345'678'900, "1234567.89", " 1234568"},
        {-9'999'999'990'000, "-999999999", "********"},
        {999'999'999'999'999, "**********", "********"},
    };
    Database db(server_->DatabasePath());
    // Takes the day's lowest ticket number. Its total is overwritten by each case and restored
    // afterwards.
    const std::string transNo =
        Text("SELECT trans_no FROM tickets WHERE sale_date = ?1 ORDER BY trans_no", "20240314");
    const std::int64_t total = Number("SELECT total FROM tickets WHERE trans_no = ?1", transNo);
    for (const Case& c : cases) {
        // Writes go through this test's own connection, while the server reads the same file.
        db.Prepare("UPDATE writers SET balance = ?1 WHERE code = '2002'").Bind(1, c.ticks).Run();
        db.Prepare("UPDATE tickets SET total = ?1 WHERE trans_no = ?2")
            .Bind(1, c.ticks)
            .Bind(2, transNo)
            .Run();
        const std::string listed = Listed("2002");
        // When no full record came back, the whole listing result is compared so the failure shows
        // it.
        EXPECT_EQ(
            listed.size() == kWriterRecord ? std::string(writer::kBalance.Of(listed)) : listed,
            c.balance)
            << c.ticks;
        std::string shown;
        for (const std::string& record :
             Records(Manager("TransactionReview", {{"From", "20240314"}, {"To", "20240314"}}),
                     kReviewRecord)) {
            if (review::kTransNo.Of(record) == transNo) shown = review::kDetail.Of(record);
        }
        EXPECT_EQ(shown, c.total) << c.ticks;
    }
    // Puts back the original total so later tests see the demo figures.
    db.Prepare("UPDATE tickets SET total = ?1 WHERE trans_no = ?2")
        .Bind(1, total)
        .Bind(2, transNo)
        .Run();
}

TEST_F(WritersAdminTest, TransactionReviewListsTheTicketsOfTheRange) {
    const std::string day = "20240314";
    const std::vector<std::string> records =
        Records(Manager("TransactionReview", {{"From", day}, {"To", day}}), kReviewRecord);
    // The day's review has exactly one record per ticket sold that day.
    ASSERT_EQ(static_cast<std::int64_t>(records.size()),
              Number("SELECT COUNT(*) FROM tickets WHERE sale_date = ?1", day));
    ASSERT_FALSE(records.empty());
    // Starts as blanks. A blank sorts before every digit, so the first comparison always passes.
    std::string previous(kReviewRecord, ' ');
    for (const std::string& record : records) {
        EXPECT_EQ(review::kDate.Of(record), day);
        const std::string transNo(review::kTransNo.Of(record));
        EXPECT_EQ(review::kWriter.Of(record),
                  PadRight(Text("SELECT writer FROM tickets WHERE trans_no = ?1", transNo),
                           review::kWriter.width));
        // Sold in date and time order.
        EXPECT_GE(std::make_pair(review::kDate.Of(record), review::kTime.Of(record)),
                  std::make_pair(review::kDate.Of(previous), review::kTime.Of(previous)));
        EXPECT_EQ(review::kDetail.Of(record),
                  vbUDF::FormatMoney(vbUDF::Money::FromTicks(Number(
                                         "SELECT total FROM tickets WHERE trans_no = ?1", transNo)),
                                     8));
        const bool voided = Number("SELECT voided FROM tickets WHERE trans_no = ?1", transNo) != 0;
        // Voided tickets carry "V" and live ones a blank.
        EXPECT_EQ(review::kStatus.Of(record), voided ? "V" : " ");
        previous = record;
    }

    // The whole demo history: every ticket once, voided ones marked.
    const std::vector<std::string> all = Records(
        Manager("TransactionReview", {{"From", "20240301"}, {"To", "20240315"}}), kReviewRecord);
    EXPECT_EQ(static_cast<std::int64_t>(all.size()), Number("SELECT COUNT(*) FROM tickets"));
    std::int64_t marked = 0;
    for (const std::string& record : all) marked += review::kStatus.Of(record) == "V" ? 1 : 0;
    EXPECT_EQ(marked, Number("SELECT COUNT(*) FROM tickets WHERE voided = 1"));
    // The demo history must hold at least one voided ticket, or the mark count would prove
    // nothing.
    EXPECT_GT(marked, 0);

    // A range whose end comes before its start is not an error; it answers with no records.
    EXPECT_EQ(Manager("TransactionReview", {{"From", "20240315"}, {"To", "20240301"}}), "ACK");
    // A calendar date that does not exist and a date written with dashes are both refused, each by
    // its field name.
    EXPECT_EQ(Manager("TransactionReview", {{"From", "20240230"}, {"To", "20240301"}}),
              "Invalid date: From");
    EXPECT_EQ(Manager("TransactionReview", {{"From", "20240301"}, {"To", "2024-03-01"}}),
              "Invalid date: To");
    EXPECT_EQ(Manager("TransactionReview", {{"From", "20240301"}}), "Missing field: To");
}

}  // namespace
}  // namespace kazserver
