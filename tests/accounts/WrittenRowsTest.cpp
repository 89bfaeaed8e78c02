// The account listings write their rows when read, from the kept reply: every row, the copy
// and Find read the texts the record layouts make, for a short last record too, and again
// after a second reply of the same size.
#include <gtest/gtest.h>

#include <QPointer>

#include "AccountsRecords.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Reconcile.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "WrittenRows.h"
#include "fAccountListing.h"
#include "fListAuths.h"
#include "fListBalances.h"
#include "fListTrans.h"
#include "vbUDF.h"

namespace {

using RowsOf = std::function<std::vector<std::string>(std::string_view)>;

template <class Row>
RowsOf OneRow(Row row) {
    return [row](std::string_view record) { return std::vector<std::string>{row(record)}; };
}

class WrittenRows : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0)));
        UsePeer(peer);
    }
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    // Opens the window (its writer list first where it asks for one) and lists two replies of
    // the same size, each checked against the rows its records make.
    template <class Window>
    void Check(const char* what, const layout::Layout& layout, std::size_t headingRows,
               const RowsOf& rows, bool asksForWriters = false) {
        if (asksForWriters) peer.Queue("ACK" + vbUDF::PadRight("1001Marie Celestin", 55));
        QPointer<Window> window = ShowLoaded<Window>();
        ASSERT_TRUE(window) << what;
        const auto display = [&](const std::string& reply) {
            peer.Queue(reply);
            Click(window->bDisplay);
        };
        for (const int seed : {1, 500}) {
            writtenRows::ExpectRowsAsMade(window->List1, display,
                                          writtenRows::Records(layout, 40, seed), headingRows, rows,
                                          std::string(what) + " " + std::to_string(seed));
        }
        EXPECT_TRUE(messages.entries.empty()) << what;
        delete window.data();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(WrittenRows, EveryAccountListingShowsTheRowsItsRecordsMake) {
    Check<fListTrans>("transactions", accounts::trans::Record(), 6, OneRow(accounts::trans::Row),
                      true);
    Check<Reconcile>("deposits", accounts::deposit::Record(), 6, OneRow(accounts::deposit::Row),
                     true);
    Check<fListAuths>("authorizations", accounts::auth::Record(), 6, OneRow(accounts::auth::Row));
    Check<fAccountListing>("accounts", accounts::balance::Record(), 2,
                           OneRow(accounts::balance::Row));
    Check<fListBalances>("writers", accounts::credit::Record(), 4,
                         OneRow([](std::string_view record) { return std::string(record); }));
}

}  // namespace
