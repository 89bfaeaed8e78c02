// A 1,000,000-record reply turned into list rows, as a report's Display does it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "Record.h"
#include "RowList.h"
#include "vbUDF.h"

namespace {

// Eight code characters, forty name characters and fourteen amount characters, as MakeReply
// appends them; the 1-based Mid offsets 1, 9 and 49 below depend on each field being exactly its
// width.
constexpr std::size_t kRecordLength = 62;

std::string MakeReply(std::size_t records) {
    std::string reply = "ACK";
    reply.reserve(3 + records * kRecordLength);
    for (std::size_t i = 0; i < records; ++i) {
        // Numbers from 10000000 stay eight digits for the million records, so the padding never
        // has to widen.
        reply += vbUDF::PadRight(std::to_string(10000000 + i), 8);
        reply += vbUDF::PadRight("Writer " + std::to_string(i % 1000), 40);
        reply +=
            vbUDF::FormatMoney(vbUDF::Money::FromTicks(static_cast<std::int64_t>(i) * 12345), 14);
    }
    return reply;
}

void ReplyToRows(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::string reply = MakeReply(records);
    RowList list;
    list.resize(800, 600);
    list.show();
    // Each iteration clears and refills the same shown list, so every pass starts from empty rows.
    for (auto _ : state) {
        list.Clear();
        RowList::Filler filler(list);
        record::WalkRecords(record::ReplyData(reply), kRecordLength, record::StopRule::WhileAnyLeft,
                            [&](std::string_view rec) {
                                filler.Add(std::string(record::Mid(rec, 1, 8)) + "  " +
                                           std::string(record::Mid(rec, 9, 40)) +
                                           std::string(record::Mid(rec, 49, 14)));
                                // Pump runs inside the walk, between adds, not only after it.
                                filler.Pump();
                            });
        // Flush after the walk, or the last added rows may not reach the list before the count.
        filler.Flush();
        QCoreApplication::processEvents();  // the first paint of the filled list
        benchmark::DoNotOptimize(list.ListCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    // Memory of the last iteration's rows for each reply byte; for example 124 MB of rows over 62
    // MB of reply gives 2.
    state.counters["rows_bytes_per_reply_byte"] =
        static_cast<double>(list.Model().MemoryBytes()) / static_cast<double>(reply.size());
}
BENCHMARK(ReplyToRows)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
