// The sales activity's chart: the day's sales per game as the total list shows them, drawn
// without another request.
#include <gtest/gtest.h>

#include <QDateEdit>

#include "ChartWindow.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "fSalesActivityReport.h"
#include "vbUDF.h"

namespace {

// The window loads with an empty writer list, so the test only scripts the three display replies.
class SalesChart : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        UsePeer(peer);
        peer.Queue("ACK");
        window = ShowLoaded<fSalesActivityReport>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        // The chart window is reached through the report's Chart pointer, so it is deleted while
        // the report can still be read. Both deletes do nothing on null.
        if (window) delete window->Chart.data();
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fSalesActivityReport> window;
};

TEST_F(SalesChart, SalesPerGameEqualTheListedTotal) {
    // Before any display, the chart refuses with a message and nothing is drawn.
    Click(window->bChart);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"There is nothing to chart: display the report first."});
    messages.entries.clear();

    peer.Queue("ACK");
    // Only the totals reply has rows; the chart takes its categories and values from List2.
    peer.Queue("ACK2 Ball     10.25Borlette 1207.00Marriage    0.50");
    peer.Queue("ACK");
    Click(window->bDisplay);
    const std::size_t posted = peer.Posted().size();
    Click(window->bChart);
    EXPECT_EQ(peer.Posted().size(), posted) << "the chart asks nothing of the server";
    ASSERT_TRUE(window->Chart);
    EXPECT_EQ(window->Chart->windowTitle(), "Admin:Sales Activity Chart");
    EXPECT_EQ(window->Chart->Figures().title, "Sales for Mon 14-Dec-2026");
    EXPECT_EQ(window->Chart->Figures().categories,
              (std::vector<std::string>{"2 Ball", "Borlette", "Marriage"}));
    const std::vector<std::vector<double>> plotted = window->Chart->PlottedValues();
    ASSERT_EQ(plotted.size(), 1u);
    EXPECT_EQ(plotted[0], (std::vector<double>{10.25, 1207.00, 0.50}));
    // The list's total row, in whole units, is the sum of what is plotted.
    double sum = 0;
    for (const double value : plotted[0]) sum += value;
    const std::string total = window->List2->List(window->List2->ListCount() - 1);
    // The total row shows whole units: 10.25 + 1207.00 + 0.50 = 1217.75, shown as 1218.
    EXPECT_EQ(total, "******" + vbUDF::FormatCount(vbUDF::Money::FromWhole(1218), 10));
    EXPECT_DOUBLE_EQ(sum, 1217.75);

    // Only the shown rows are charted.
    window->List2->Filter([](std::string_view row) { return row.rfind("Borlette", 0) == 0; });
    Click(window->bChart);
    ASSERT_TRUE(window->Chart);
    EXPECT_EQ(window->Chart->PlottedValues(), (std::vector<std::vector<double>>{{1207.00}}));
    EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
