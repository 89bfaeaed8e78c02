// The audit trail's rows: a row per change and its detail wrapped at whole items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuditRecords.h"

namespace {

// Builds one audit record in its fixed layout with the same user, device, action and key each
// time; only the time stamp, the changes and the address vary.
std::string Record(const std::string& at, const std::string& changes,
                   const std::string& address = "10.0.0.7") {
    return layout::RecordWriter(audit::Record())
        .Set(audit::kAt, at)
        .Set(audit::kUser, "MANAGER")
        .Set(audit::kDevice, "BRENLOW1")
        .Set(audit::kAddress, address)
        .Set(audit::kAction, "PutLimits")
        .Set(audit::kKey, "2/*SYSTEM*/MORNING/45")
        .Set(audit::kChanges, changes)
        .Text();
}

// The first row holds the time stamp made readable, or shown as sent when it is no time, then
// user, device, action and key in padded columns; the detail row starts with the address. With
// item40 the first detail row is 19 + 41 = 60 characters, so the next item with its space would
// make 102, and it starts the next row instead. A run of 150 x's fills a row of 4 + 96 = 100 and
// leaves 54 for the next.
TEST(AuditRows, ARowPerChangeAndItsDetailWrappedAtWholeItems) {
    const std::string item40 = "name=" + std::string(35, 'n');  // 40 characters
    struct Case {
        const char* name;
        std::string record;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"one change",
         Record("20240312143005", "amount=10000>90000"),
         {"12-Mar-2024 14:30:05 MANAGER  BRENLOW1 PutLimits            2/*SYSTEM*/MORNING/45",
          "    from 10.0.0.7: amount=10000>90000"}},
        {"no changes, no address",
         Record("20240312143005", "", ""),
         {"12-Mar-2024 14:30:05 MANAGER  BRENLOW1 PutLimits            2/*SYSTEM*/MORNING/45",
          "    from (no address):"}},
        {"items go on the next row whole",
         Record("20240312143005", item40 + "; " + item40 + "; cutoff=1200>1300"),
         {"12-Mar-2024 14:30:05 MANAGER  BRENLOW1 PutLimits            2/*SYSTEM*/MORNING/45",
          "    from 10.0.0.7: " + item40 + ";", "    " + item40 + "; cutoff=1200>1300"}},
        {"an item longer than a row goes on across rows",
         Record("20240312143005", std::string(150, 'x')),
         {"12-Mar-2024 14:30:05 MANAGER  BRENLOW1 PutLimits            2/*SYSTEM*/MORNING/45",
          "    from 10.0.0.7:", "    " + std::string(96, 'x'), "    " + std::string(54, 'x')}},
        {"a time stamp that is no time is shown as sent",
         Record("2024031214xx05", "deleted"),
         {"2024031214xx05       MANAGER  BRENLOW1 PutLimits            2/*SYSTEM*/MORNING/45",
          "    from 10.0.0.7: deleted"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> rows = audit::Rows(c.record);
        EXPECT_EQ(rows, c.rows) << c.name;
        for (const std::string& row : rows) EXPECT_LE(row.size(), audit::kRowLength) << c.name;
    }
}

// Eight characters give only the stamp, left as sent, and a detail row with no address.
TEST(AuditRows, AShortRecordIsReadAsFarAsItGoes) {
    const std::vector<std::string> rows = audit::Rows("20240312");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "20240312");
    EXPECT_EQ(rows[1], "    from (no address):");
}

// Changes up to the field's width are kept as they are. One character more cuts the text to the
// width, with its last three characters replaced by dots.
TEST(AuditRows, ChangesTooLongForTheRecordEndInAMark) {
    EXPECT_EQ(audit::FitChanges("a=1>2"), "a=1>2");
    const std::string exact(audit::kChanges.width, 'x');
    EXPECT_EQ(audit::FitChanges(exact), exact);
    const std::string cut = audit::FitChanges(exact + "y");
    EXPECT_EQ(cut.size(), audit::kChanges.width);
    EXPECT_EQ(cut.substr(cut.size() - 4), "x...");
}

}  // namespace
