// A million-record report from click to rows on screen, beside the bare transfer of the same
// bytes from the same loopback peer, in one run. The window is the real transaction review:
// Display, the status window's exchange, the walk into rows, the writer filter filled once.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "CommandLabel.h"
#include "Demo.h"
#include "FormCodec.h"
#include "Lookup.h"
#include "Recorders.h"
#include "ReportsRecords.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "Server.h"
#include "TestServer.h"
#include "WritersRecords.h"
#include "fAccountingReport.h"
#include "fCashierSalesReport.h"
#include "fCashierTimeReport.h"
#include "fGameSummary.h"
#include "fTopUpReport.h"
#include "fTransReview.h"
#include "fWinnings.h"

namespace {

namespace review = writers::review;

constexpr std::size_t kRecords = 1'000'000;

// Tickets in the order the server sends them, by day and time of sale: the writers'
// tickets interleave (each sale's writer drawn in turn from a fixed shuffle); a tenth voided.
std::string MakeReply(std::size_t records, int writers) {
    std::string reply = "ACK";
    reply.reserve(3 + records * review::Record().Length());
    const std::size_t perDay = records / 28 + 1;
    std::uint64_t draw = 88172645463325252ull;
    for (std::size_t i = 0; i < records; ++i) {
        draw ^= draw << 13;
        draw ^= draw >> 7;
        draw ^= draw << 17;
        const std::size_t writer = static_cast<std::size_t>(draw % static_cast<unsigned>(writers));
        const std::size_t second = (i % perDay) * 86400 / perDay;
        const std::size_t hhmmss = second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60;
        layout::RecordWriter(review::Record())
            .Set(review::kWriter, std::to_string(1000 + writer))
            .Set(review::kTransNo, std::to_string(10000000 + i))
            .Set(review::kDate, vbUDF::CivilDate{2024, 3, 1 + static_cast<int>(i / perDay)})
            .Set(review::kTime, std::to_string(hhmmss))
            .Set(review::kDetail,
                 vbUDF::FormatMoney(
                     vbUDF::Money::FromTicks(static_cast<std::int64_t>(i % 5000) * 10000), 8))
            .Set(review::kStatus, i % 10 == 0 ? "V" : " ")
            .AppendTo(reply);
    }
    return reply;
}

// What curl does: post the form, read the whole answer by its length. No parsing beyond that.
std::size_t BareTransfer(int port, const std::string& form) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return 0;
    }
    const std::string request =
        "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form;
    ::send(fd, request.data(), request.size(), 0);
    // Counted, not kept: curl -o /dev/null keeps nothing either.
    std::size_t received = 0;
    static char chunk[1 << 18];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        received += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return received;
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The highest resident size of the process while it runs, above where it started.
class ResidentPeak {
  public:
    ResidentPeak() : start_(ResidentBytes()), peak_(start_) {
        thread_ = std::thread([this] {
            while (!done_) {
                const long now = ResidentBytes();
                if (now > peak_) peak_ = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    double GrowthMB() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        const long now = ResidentBytes();
        if (now > peak_) peak_ = now;
        return static_cast<double>(peak_ - start_) / 1e6;
    }
    ~ResidentPeak() { GrowthMB(); }

  private:
    long start_;
    std::atomic<long> peak_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A keystroke's answer in a list of a million rows, each the worst case of its kind: Find of
// a text no row holds, in letters and in digits (every row read, amounts included), Find of a
// row near the end from the top, and type-ahead of a letter no row starts with and of the
// start of a row near the end.
struct KeyCase {
    const char* counter;
    bool typeAhead;
    // The text looked for, from the list.
    std::string (*text)(const RowList&);
};

// A row near the end, its trailing blanks dropped: what a user copies to look for.
std::string FarRow(const RowList& list) {
    std::string row = list.List(list.ListCount() - list.ListCount() / 10);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

const KeyCase kKeyCases[] = {
    {"find_ms", false, [](const RowList&) { return std::string("no row holds this"); }},
    {"find_digits_ms", false, [](const RowList&) { return std::string("98765432109"); }},
    {"find_far_ms", false, FarRow},
    {"typeahead_ms", true, [](const RowList&) { return std::string("~"); }},
    {"typeahead_far_ms", true, [](const RowList& list) { return FarRow(list).substr(0, 6); }},
};

// The whole process's CPU time: under load a keystroke's wall time is mostly waiting for a
// core, its CPU time is the work itself.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double KeyCaseMs(RowList& list, const KeyCase& key, double* cpuMs = nullptr) {
    using Clock = std::chrono::steady_clock;
    const std::string text = key.text(list);
    list.SetListIndex(0);
    QApplication::processEvents();
    // Type-ahead takes the letters as one quick burst, a fresh search.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(QApplication::keyboardInputInterval() + 10));
    const Clock::time_point start = Clock::now();
    const double cpuStart = ProcessCpuMs();
    if (key.typeAhead) {
        list.keyboardSearch(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    } else {
        list.FindNext(text);
    }
    if (cpuMs) *cpuMs = ProcessCpuMs() - cpuStart;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void KeyCounters(benchmark::State& state, RowList& list) {
    for (const KeyCase& key : kKeyCases) state.counters[key.counter] = KeyCaseMs(list, key);
}

int PortOf(const ScriptedPeer& peer) {
    return std::stoi(peer.Address().substr(peer.Address().rfind(':') + 1));
}

// The bundled server sends a long reply in chunks of its pieces' size.
constexpr std::size_t kServerPiece = 64 * 1024;

void BareTransferOfTheReply(benchmark::State& state) {
    const std::string reply = MakeReply(kRecords, static_cast<int>(state.range(0)));
    ScriptedPeer peer;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peer.QueueChunked(reply, kServerPiece);
        state.ResumeTiming();
        bytes = BareTransfer(PortOf(peer), "akShun=TransactionReview&From=20240301&To=20240331");
    }
    state.counters["reply_MB"] = static_cast<double>(reply.size()) / 1e6;
    state.counters["received_MB"] = static_cast<double>(bytes) / 1e6;
}

void TransReviewClickToRows(benchmark::State& state) {
    const std::string reply = MakeReply(kRecords, static_cast<int>(state.range(0)));
    ScriptedPeer peer;
    UsePeer(peer);
    fTransReview window;
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();
    double rowBytes = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peer.QueueChunked(reply, kServerPiece);
        std::unique_ptr<ResidentPeak> peak = std::make_unique<ResidentPeak>();
        state.ResumeTiming();
        Click(window.bDisplay);
        QApplication::processEvents();  // the rows painted
        state.PauseTiming();
        growth = std::max(growth, peak->GrowthMB());
        peak.reset();
        rowBytes = static_cast<double>(window.List1->Model().MemoryBytes());
        if (window.List1->ListCount() != static_cast<int>(kRecords))
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    KeyCounters(state, *window.List1);
    state.counters["rows_per_reply_byte"] = rowBytes / static_cast<double>(reply.size());
    state.counters["peak_growth_per_reply_byte"] = growth * 1e6 / static_cast<double>(reply.size());
    state.counters["writers"] = static_cast<double>(window.fRunna->count() - 1);
}

// ---- The reference server: the same reports built from stored tickets ----

// Set from the command line: --demo-scale N (demo tickets times N) and --db FILE (kept between
// runs: a large demo takes minutes to fill).
int gDemoScale = 1320;
std::string gDatabase = "/tmp/kaz-report-bench.db";

// Every demo day: the demo's history ends on the day its database was made.
constexpr const char* kAllFrom = "20000101";
constexpr const char* kAllTo = "29991231";

struct ReportRequest {
    const char* action;
    const char* user;
    const char* password;
    form::Fields fields;
    // The same rows read by the sqlite3 shell (the server's statement, dates written in).
    const char* sql;
    std::size_t recordLength;
};

// The bet commission of the server's reports, as SQL text.
#define KAZ_BENCH_COMMISSION_BASE                                                    \
    "(CASE WHEN w.commission_type = '0' THEN b.amount ELSE b.amount - b.won END) * " \
    "w.commission_rate"
#define KAZ_BENCH_COMMISSION                                                        \
    "CASE WHEN " KAZ_BENCH_COMMISSION_BASE " >= 0 THEN (" KAZ_BENCH_COMMISSION_BASE \
    " + 500000) / 1000000 ELSE (" KAZ_BENCH_COMMISSION_BASE " - 500000) / 1000000 END"

const std::vector<ReportRequest>& Reports() {
    static const std::vector<ReportRequest> reports = {
        {"TransactionReview",
         "MANAGER",
         "MGR123",
         {{"From", kAllFrom}, {"To", kAllTo}},
         "SELECT writer, trans_no, sale_date, sale_time, total, voided FROM tickets WHERE "
         "sale_date BETWEEN '20000101' AND '29991231' ORDER BY sale_date, sale_time, trans_no",
         35},
        {"DetailedWinnings3",
         "SYSTEM",
         "SYS123",
         {{"From", kAllFrom}, {"To", kAllTo}},
         "SELECT t.trans_no, b.house, b.game_type, b.number, t.sale_date, b.won, t.writer, "
         "COALESCE((SELECT SUM(p.amount) FROM ticket_payments p WHERE p.trans_no = t.trans_no), "
         "0), COALESCE((SELECT p.paid_by FROM ticket_payments p WHERE p.trans_no = t.trans_no "
         "ORDER BY p.paid_at DESC, p.id DESC LIMIT 1), '') FROM tickets t JOIN bets b ON "
         "b.trans_no = t.trans_no WHERE t.sale_date BETWEEN '20000101' AND '29991231' AND "
         "t.voided = 0 AND b.won > 0 ORDER BY t.sale_date, t.sale_time, t.trans_no, b.line_no",
         57},
        {"SecondChance3",
         "SYSTEM",
         "SYS123",
         {{"From", kAllFrom}, {"To", kAllTo}},
         "SELECT t.trans_no, b.house, b.game_type, b.number, t.sale_date, b.amount, t.writer "
         "FROM tickets t JOIN bets b ON b.trans_no = t.trans_no JOIN winning_numbers n ON "
         "n.house = b.house AND n.draw_date = b.draw_date WHERE t.sale_date BETWEEN '20000101' "
         "AND '29991231' AND t.voided = 0 AND b.won = 0 AND 20000 > 0 AND b.game_type IN ('2', "
         "'3', '4', 'B', 'M') AND length(b.number) >= 2 AND length(n.ball4) >= 2 AND "
         "substr(b.number, -2) = substr(n.ball4, -2) ORDER BY t.sale_date, t.sale_time, "
         "t.trans_no, b.line_no",
         57},
        {"GameSummary",
         "MANAGER",
         "MGR123",
         {{"From", kAllFrom}, {"To", kAllTo}},
         "WITH sold AS (SELECT b.house, b.game_type, b.amount, b.won, " KAZ_BENCH_COMMISSION
         " AS commission, CASE WHEN b.won > 0 THEN COALESCE((SELECT SUM(p.amount) FROM "
         "ticket_payments p WHERE p.trans_no = t.trans_no), 0) ELSE 0 END AS paid, "
         "COALESCE(SUM(b.won) OVER (PARTITION BY b.trans_no ORDER BY b.line_no ROWS BETWEEN "
         "UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS won_before FROM tickets t JOIN bets b ON "
         "b.trans_no = t.trans_no JOIN writers w ON w.code = t.writer WHERE t.sale_date BETWEEN "
         "'20000101' AND '29991231' AND t.voided = 0) SELECT house, game_type, SUM(amount), "
         "SUM(commission), SUM(won), SUM(MIN(won, MAX(0, paid - won_before))) FROM sold GROUP "
         "BY house, game_type ORDER BY house, game_type",
         59},
        {"CashierSalesReport2",
         "MANAGER",
         "MGR123",
         {{"TrxUser", "1001"}, {"From", kAllFrom}, {"To", kAllTo}},
         "SELECT t.sale_date AS day, '1' AS kind, SUM(b.amount), -SUM(" KAZ_BENCH_COMMISSION
         ") FROM tickets t JOIN bets b ON b.trans_no = t.trans_no JOIN writers w ON w.code = "
         "t.writer WHERE t.writer = '1001' AND t.sale_date BETWEEN '20000101' AND '29991231' "
         "AND t.voided = 0 GROUP BY t.sale_date UNION ALL SELECT trans_date, CASE type WHEN "
         "'C' THEN '2' WHEN 'P' THEN '3' WHEN 'W' THEN '5' ELSE '6' END, SUM(CASE WHEN type IN "
         "('C', 'P') THEN amount ELSE -amount END), 0 FROM account_transactions WHERE writer = "
         "'1001' AND trans_date BETWEEN '20000101' AND '29991231' AND type IN ('C', 'P', 'W', "
         "'D') GROUP BY trans_date, type UNION ALL SELECT substr(p.paid_at, 1, 8), '4', "
         "-SUM(p.amount), 0 FROM ticket_payments p JOIN tickets t ON t.trans_no = p.trans_no "
         "WHERE t.writer = '1001' AND p.paid_at BETWEEN '20000101000000' AND '29991231999999' "
         "GROUP BY substr(p.paid_at, 1, 8) ORDER BY 1, 2",
         29},
        {"CashierSalesReport",
         "MANAGER",
         "MGR123",
         {{"TrxUser", "1001"}, {"From", kAllFrom}, {"To", kAllTo}},
         "SELECT t.sale_date, SUM(b.amount), -SUM(" KAZ_BENCH_COMMISSION ") FROM tickets t "
         "JOIN bets b ON b.trans_no = t.trans_no JOIN writers w ON w.code = t.writer WHERE "
         "t.writer = '1001' AND t.sale_date BETWEEN '20000101' AND '29991231' AND t.voided = 0 "
         "GROUP BY t.sale_date ORDER BY t.sale_date",
         28},
        {"TopUpReport2",
         "MANAGER",
         "MGR123",
         {{"DateS", kAllFrom}, {"DateT", kAllTo}, {"Usr", "*ALL"}, {"Filta", "N"}},
         "SELECT trans_no, writer, phone, topup_at, amount FROM topups WHERE topup_at BETWEEN "
         "'20000101000000' AND '29991231999999' AND status = 'ok' AND ('' = '' OR writer = '') "
         "ORDER BY trans_no",
         45},
        {"ListTimes",
         "MANAGER",
         "MGR123",
         {{"From", kAllFrom}, {"To", kAllTo}},
         "SELECT writer, work_date, work_time FROM cashier_times WHERE work_date BETWEEN "
         "'20000101' AND '29991231' ORDER BY writer, work_date, work_time, id",
         18},
    };
    return reports;
}

std::string FormOf(const ReportRequest& report) {
    form::Fields fields = {{"akShun", report.action},
                           {"deVice", kazserver::kTestDevice},
                           {"userId", kazserver::WireCredential(report.user)},
                           {"passWord", kazserver::WireCredential(report.password)}};
    fields.insert(fields.end(), report.fields.begin(), report.fields.end());
    return form::Encode(fields);
}

// The server in this process on a loopback port, over the kept database (filled with the
// demo at the scale asked for when it does not exist yet).
class ReportServer {
  public:
    static ReportServer& Get() {
        static ReportServer server;
        return server;
    }
    int Port() const { return port_; }
    // The reply of each report, fetched once: the bytes the other measures move.
    const std::string& Reply(std::size_t report) {
        auto& reply = replies_[report];
        if (reply.empty()) reply = server_->Handle(FormOf(Reports()[report]));
        return reply;
    }

  private:
    ReportServer() {
        kazserver::ServerOptions options;
        options.dbPath = gDatabase;
        options.demo = true;
        options.demoScale = gDemoScale;
        options.hashStrength = kazserver::HashStrength::Fast;
        const auto started = std::chrono::steady_clock::now();
        server_ = std::make_unique<kazserver::Server>(std::move(options));
        if (server_->DemoFilled()) {
            std::fprintf(
                stderr, "demo at scale %d filled into %s in %.0f s\n", gDemoScale,
                gDatabase.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        port_ = server_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->Run(); });
        while (!server_->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        replies_.resize(Reports().size());
    }
    ~ReportServer() {
        server_->Stop();
        thread_.join();
    }

    std::unique_ptr<kazserver::Server> server_;
    std::thread thread_;
    int port_ = -1;
    std::vector<std::string> replies_;
};

// Posts the form and reads the whole answer, keeping nothing: what the server costs alone.
std::size_t DrainTransfer(int port, const std::string& form) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return 0;
    }
    const std::string request =
        "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form;
    ::send(fd, request.data(), request.size(), 0);
    std::size_t received = 0;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        received += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return received;
}

void ReplyCounters(benchmark::State& state, const ReportRequest& report, const std::string& reply) {
    state.SetLabel(report.action);
    state.counters["records"] =
        static_cast<double>(reply.size() > 3 ? (reply.size() - 3) / report.recordLength : 0);
    state.counters["reply_MB"] = static_cast<double>(reply.size()) / 1e6;
}

// The request posted to the server, the reply read from the store and written out as it is
// read, drained by the client; the growth of the process's memory meanwhile.
void ServerBuildsTheReply(benchmark::State& state) {
    const ReportRequest& report = Reports()[static_cast<std::size_t>(state.range(0))];
    ReportServer& server = ReportServer::Get();
    const std::string& reply = server.Reply(static_cast<std::size_t>(state.range(0)));
    const std::string form = FormOf(report);
    double growth = 0;
    for (auto _ : state) {
        ResidentPeak peak;
        if (DrainTransfer(server.Port(), form) < reply.size()) state.SkipWithError("short reply");
        growth = peak.GrowthMB();
    }
    ReplyCounters(state, report, reply);
    state.counters["memory_growth_MB"] = growth;
}

// The same bytes from a peer that holds them ready.
void BareTransferOfTheServerReply(benchmark::State& state) {
    const ReportRequest& report = Reports()[static_cast<std::size_t>(state.range(0))];
    const std::string& reply = ReportServer::Get().Reply(static_cast<std::size_t>(state.range(0)));
    const std::string form = FormOf(report);
    ScriptedPeer peer;
    for (auto _ : state) {
        state.PauseTiming();
        peer.Queue(reply);
        state.ResumeTiming();
        DrainTransfer(PortOf(peer), form);
    }
    ReplyCounters(state, report, reply);
}

// The same rows read by the sqlite3 shell from the same file, printed to nowhere.
void Sqlite3ShellReadsTheSameRows(benchmark::State& state) {
    const ReportRequest& report = Reports()[static_cast<std::size_t>(state.range(0))];
    const std::string& reply = ReportServer::Get().Reply(static_cast<std::size_t>(state.range(0)));
    const std::string script = gDatabase + ".bench.sql";
    std::ofstream(script) << report.sql << ";\n";
    const std::string command =
        "sqlite3 -readonly '" + gDatabase + "' < '" + script + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed (installed?)");
    }
    std::remove(script.c_str());
    ReplyCounters(state, report, reply);
}

// The real transaction review window turning the server's own reply into rows.
void TransReviewRowsOfTheServerReply(benchmark::State& state) {
    const std::string& reply = ReportServer::Get().Reply(0);
    ScriptedPeer peer;
    UsePeer(peer);
    fTransReview window;
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();
    double rowBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peer.Queue(reply);
        state.ResumeTiming();
        Click(window.bDisplay);
        QApplication::processEvents();
        state.PauseTiming();
        rowBytes = static_cast<double>(window.List1->Model().MemoryBytes());
        window.List1->Clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    ReplyCounters(state, Reports()[0], reply);
    state.counters["rows_per_reply_byte"] = rowBytes / static_cast<double>(reply.size());
}

// ---- The seven report windows over a million records each ----

using vbUDF::CivilDate;
using vbUDF::Money;

CivilDate DayOf(std::size_t i) { return CivilDate{2024, 1, 1}.AddDays(static_cast<int>(i % 700)); }
Money AmountOf(std::size_t i) {
    return Money::FromTicks(static_cast<std::int64_t>(i % 50000) * 100);
}

std::string WinningsReply(std::size_t records) {
    namespace w = reports::winnings;
    std::string reply = "ACK";
    reply.reserve(3 + records * w::Record().Length());
    const char* houses[] = {"MORNING", "MIDDAY", "EVENING", "WEEKEND"};
    const char* games = "234BM";
    for (std::size_t i = 0; i < records; ++i) {
        const Money won = AmountOf(i);
        const bool paid = i % 3 != 0;
        layout::RecordWriter(w::Record())
            .Set(w::kTransNo, std::to_string(10000000 + i))
            .Set(w::kHouse, houses[i % 4])
            .Set(w::kGame, std::string(1, games[i % 5]))
            .Set(w::kNumber, std::to_string(i % 10000))
            .Set(w::kDate, DayOf(i / 2000))
            .Set(w::kWon, won)
            .Set(w::kPaid, paid ? won : Money())
            .Set(w::kWriter, std::to_string(1001 + i % 12))
            .Set(w::kBy, paid ? std::to_string(1001 + i % 12) : std::string())
            .AppendTo(reply);
    }
    return reply;
}

// A house block of five games after another: many houses, so many subtotals.
std::string SummaryReply(std::size_t records) {
    namespace g = reports::summary;
    std::string reply = "ACK";
    reply.reserve(3 + records * g::Record().Length());
    const char* games = "234BM";
    for (std::size_t i = 0; i < records; ++i) {
        layout::RecordWriter(g::Record())
            .Set(g::kHouse, "H" + std::to_string(1000000 + i / 5))
            .Set(g::kGame, std::string(1, games[i % 5]))
            .Set(g::kSales, AmountOf(i * 7))
            .Set(g::kCommission, AmountOf(i))
            .Set(g::kWinnings, AmountOf(i * 3))
            .Set(g::kRecovery, -AmountOf(i * 11))
            .Set(g::kClaimed, AmountOf(i * 2))
            .AppendTo(reply);
    }
    return reply;
}

// Received newest first, so that the window's sort has work.
std::string CashierReply(std::size_t records) {
    namespace c = reports::cashier;
    std::string reply = "ACK";
    reply.reserve(3 + records * c::Record().Length());
    for (std::size_t i = records; i-- > 0;) {
        layout::RecordWriter(c::Record())
            .Set(c::kDay, CivilDate{2000, 1, 1}.AddDays(static_cast<int>(i / 6)))
            .Set(c::kType, std::to_string(1 + i % 6))
            .Set(c::kSales, AmountOf(i))
            .Set(c::kCommission, -AmountOf(i / 10))
            .AppendTo(reply);
    }
    return reply;
}

std::string AccountantReply(std::size_t records) {
    namespace a = reports::accountant;
    std::string reply = "ACK";
    reply.reserve(3 + records * a::Record().Length());
    for (std::size_t i = 0; i < records; ++i) {
        layout::RecordWriter(a::Record())
            .Set(a::kDay, CivilDate{2000, 1, 1}.AddDays(static_cast<int>(i)))
            .Set(a::kSales, AmountOf(i))
            .Set(a::kFurther, -AmountOf(i / 10))
            .AppendTo(reply);
    }
    return reply;
}

// Transaction numbers out of order, so that the window's sort has work.
std::string TopUpReply(std::size_t records) {
    namespace t = reports::topup;
    std::string reply = "ACK";
    reply.reserve(3 + records * t::Record().Length());
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t number = (i * 7919) % records;
        layout::RecordWriter(t::Record())
            .Set(t::kTransNo, std::to_string(50000000 + number))
            .Set(t::kWriter, std::to_string(1001 + i % 12))
            .Set(t::kPhone, "00509" + std::to_string(1000000 + i % 9000000))
            .Set(t::kStamp, DayOf(i).Ymd() + "093015")
            .Set(t::kAmount, Money::FromWhole(static_cast<std::int64_t>(50 + i % 450)))
            .AppendTo(reply);
    }
    return reply;
}

// One cashier's days, an In and an Out each.
std::string TimesReply(std::size_t records) {
    namespace t = reports::times;
    std::string reply = "ACK";
    reply.reserve(3 + records * t::Record().Length());
    for (std::size_t i = 0; i < records; ++i) {
        layout::RecordWriter(t::Record())
            .Set(t::kWriter, "1001")
            .Set(t::kDay, CivilDate{1000, 1, 1}.AddDays(static_cast<int>(i / 2)))
            .Set(t::kTime, i % 2 == 0 ? "073000" : "163000")
            .AppendTo(reply);
    }
    return reply;
}

std::string WriterList() {
    return "ACK" + layout::RecordWriter(lookup::writer::Record())
                       .Set(lookup::writer::kCode, "1001")
                       .Set(lookup::writer::kName, "Marie Celestin")
                       .Text();
}

void ChooseFirst(QComboBox* combo) {
    combo->setCurrentIndex(0);
    emit combo->activated(0);
}

struct WindowCase {
    const char* name;
    std::string (*reply)(std::size_t);
    // Opens the window loaded (its first activation answered) with its criteria set.
    std::function<ReportWindow*(ScriptedPeer&)> open;
    // What lists the rows after Display, when Display alone does not.
    std::function<void(ReportWindow&)> list;
};

template <typename Window>
Window* Loaded(ScriptedPeer& peer, const std::string& lookupReply) {
    if (!lookupReply.empty()) peer.Queue(lookupReply);
    QPointer<Window> window = ShowLoaded<Window>();
    return window.data();
}

const std::vector<WindowCase>& WindowCases() {
    static const std::vector<WindowCase> cases = {
        {"fDetailedWinnings",
         WinningsReply,
         [](ScriptedPeer& peer) { return Loaded<fDetailedWinnings>(peer, WriterList()); },
         {}},
        {"fSecondChance",
         WinningsReply,
         [](ScriptedPeer& peer) { return Loaded<fSecondChance>(peer, {}); },
         {}},
        {"fGameSummary",
         SummaryReply,
         [](ScriptedPeer& peer) { return Loaded<fGameSummary>(peer, "ACK"); },
         {}},
        {"fCashierSalesReport",
         CashierReply,
         [](ScriptedPeer& peer) {
             auto* window = Loaded<fCashierSalesReport>(peer, WriterList());
             if (window) ChooseFirst(window->fCode);
             return window;
         },
         {}},
        {"fAccountingReport",
         AccountantReply,
         [](ScriptedPeer& peer) {
             auto* window = Loaded<fAccountingReport>(peer, WriterList());
             if (window) window->fCode->setEditText(QStringLiteral("1001"));
             return window;
         },
         {}},
        {"fTopUpReport",
         TopUpReply,
         [](ScriptedPeer& peer) { return Loaded<fTopUpReport>(peer, WriterList()); },
         {}},
        {"fCashierTimeReport", TimesReply,
         [](ScriptedPeer& peer) { return Loaded<fCashierTimeReport>(peer, WriterList()); },
         [](ReportWindow& window) { ChooseFirst(static_cast<fCashierTimeReport&>(window).fCode); }},
    };
    return cases;
}

// The bare transfer of each window's million-record reply, as curl would read it.
void BareTransferOfAMillionRecords(benchmark::State& state) {
    const WindowCase& c = WindowCases()[static_cast<std::size_t>(state.range(0))];
    const std::string reply = c.reply(kRecords);
    ScriptedPeer peer;
    for (auto _ : state) {
        state.PauseTiming();
        peer.QueueChunked(reply, kServerPiece);
        state.ResumeTiming();
        BareTransfer(PortOf(peer), "akShun=Report&From=20240101&To=20251231");
    }
    state.SetLabel(c.name);
    state.counters["reply_MB"] = static_cast<double>(reply.size()) / 1e6;
}

// The case's window on the peer at the size the measures use; none (the run skipped) when it
// did not load.
ReportWindow* OpenSized(const WindowCase& c, ScriptedPeer& peer, benchmark::State& state) {
    UsePeer(peer);
    ReportWindow* window = c.open(peer);
    if (!window) {
        state.SkipWithError("the window did not load");
        return nullptr;
    }
    window->resize(1000, 700);
    return window;
}

// Display clicked to rows painted, totals included, over the same reply.
void WindowClickToRows(benchmark::State& state) {
    const WindowCase& c = WindowCases()[static_cast<std::size_t>(state.range(0))];
    const std::string reply = c.reply(kRecords);
    ScriptedPeer peer;
    ReportWindow* window = OpenSized(c, peer, state);
    if (!window) return;
    QApplication::processEvents();
    double rowBytes = 0;
    double keptBytes = 0;
    double rows = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peer.QueueChunked(reply, kServerPiece);
        std::unique_ptr<ResidentPeak> peak = std::make_unique<ResidentPeak>();
        state.ResumeTiming();
        Click(window->bDisplay);
        if (c.list) c.list(*window);
        QApplication::processEvents();  // the rows painted
        state.PauseTiming();
        growth = std::max(growth, peak->GrowthMB());
        peak.reset();
        rowBytes = static_cast<double>(window->List1->Model().MemoryBytes());
        keptBytes = static_cast<double>(window->KeptBytes());
        rows = window->List1->ListCount();
        state.ResumeTiming();
    }
    KeyCounters(state, *window->List1);
    state.counters["peak_growth_per_reply_byte"] = growth * 1e6 / static_cast<double>(reply.size());
    delete window;
    state.SetLabel(c.name);
    state.counters["rows"] = rows;
    state.counters["rows_per_reply_byte"] = rowBytes / static_cast<double>(reply.size());
    // The rows with the kept reply they may be written from: all the window holds.
    state.counters["window_per_reply_byte"] =
        (rowBytes + keptBytes) / static_cast<double>(reply.size());
}

// Each keystroke case of a window over a million records, timed alone: the window is loaded
// and displayed once per case, then each iteration is one Find or one type-ahead.
void KeysInAMillionRows(benchmark::State& state) {
    const WindowCase& c = WindowCases()[static_cast<std::size_t>(state.range(0))];
    const KeyCase& key = kKeyCases[state.range(1)];
    ScriptedPeer peer;
    ReportWindow* window = OpenSized(c, peer, state);
    if (!window) return;
    peer.QueueChunked(c.reply(kRecords), kServerPiece);
    Click(window->bDisplay);
    if (c.list) c.list(*window);
    QApplication::processEvents();
    std::vector<double> times;
    std::vector<double> cpu;
    for (auto _ : state) {
        state.PauseTiming();
        double cpuMs = 0;
        times.push_back(KeyCaseMs(*window->List1, key, &cpuMs));
        cpu.push_back(cpuMs);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["cpu_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    state.SetLabel(std::string(c.name) + " " + key.counter);
    delete window;
}

BENCHMARK(BareTransferOfAMillionRecords)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(WindowClickToRows)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(3);
#ifndef KAZ_KEY_ITER
#define KAZ_KEY_ITER 3
#endif
BENCHMARK(KeysInAMillionRows)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), benchmark::CreateDenseRange(0, 4, 1)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(KAZ_KEY_ITER);

constexpr int kLastReport = 7;
BENCHMARK(ServerBuildsTheReply)
    ->DenseRange(0, kLastReport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BareTransferOfTheServerReply)
    ->DenseRange(0, kLastReport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(Sqlite3ShellReadsTheSameRows)
    ->DenseRange(0, kLastReport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(TransReviewRowsOfTheServerReply)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BareTransferOfTheReply)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TransReviewClickToRows)->Arg(13)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Our own options first; the rest are the benchmark library's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo-scale") == 0 && i + 1 < argc) {
            gDemoScale = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--db") == 0 && i + 1 < argc) {
            gDatabase = argv[++i];
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
