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

#include "CommandLabel.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "WritersRecords.h"
#include "fTransReview.h"

namespace {

namespace review = writers::review;

constexpr std::size_t kRecords = 1'000'000;

// Tickets grouped by writer as the server sends them; a tenth voided.
std::string MakeReply(std::size_t records, int writers) {
    std::string reply = "ACK";
    reply.reserve(3 + records * review::Record().Length());
    const std::size_t perWriter = records / static_cast<std::size_t>(writers) + 1;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t writer = i / perWriter;
        layout::RecordWriter(review::Record())
            .Set(review::kWriter, std::to_string(1000 + writer))
            .Set(review::kTransNo, std::to_string(10000000 + i))
            .Set(review::kDate, vbUDF::CivilDate{2024, 3, 1 + static_cast<int>(i % 28)})
            .Set(review::kTime, std::to_string(100000 + i % 130000))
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
    std::string received;
    received.reserve(64u << 20);
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        received.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return received.size();
}

int PortOf(const ScriptedPeer& peer) {
    return std::stoi(peer.Address().substr(peer.Address().rfind(':') + 1));
}

void BareTransferOfTheReply(benchmark::State& state) {
    const std::string reply = MakeReply(kRecords, static_cast<int>(state.range(0)));
    ScriptedPeer peer;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peer.Queue(reply);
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
    for (auto _ : state) {
        state.PauseTiming();
        peer.Queue(reply);
        state.ResumeTiming();
        Click(window.bDisplay);
        QApplication::processEvents();  // the rows painted
        state.PauseTiming();
        rowBytes = static_cast<double>(window.List1->Model().MemoryBytes());
        if (window.List1->ListCount() != static_cast<int>(kRecords))
            state.SkipWithError("rows missing");
        window.List1->Clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows_per_reply_byte"] = rowBytes / static_cast<double>(reply.size());
    state.counters["writers"] = static_cast<double>(window.fRunna->count() - 1);
}

BENCHMARK(BareTransferOfTheReply)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TransReviewClickToRows)->Arg(13)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
