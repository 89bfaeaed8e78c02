// Cost of the core routines a row builder calls per record of a large reply.
#include <benchmark/benchmark.h>

#include <string>

#include "Record.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace {

std::string SampleReply(std::size_t records) {
    // 8 code, 40 name, 14 amount, 8 date: 70 characters per record.
    std::string reply = "ACK";
    reply.reserve(3 + records * 70);
    for (std::size_t i = 0; i < records; ++i) {
        reply += vbUDF::PadRight("W" + std::to_string(i % 10000), 8);
        reply += vbUDF::PadRight("WRITER NAME " + std::to_string(i), 40);
        reply += vbUDF::PadLeft(std::to_string(i % 100000) + "." + std::to_string(i % 100), 14);
        reply += "20120305";
    }
    return reply;
}

void BM_FormatMoney(benchmark::State& state) {
    const vbUDF::Money amount = vbUDF::Money::FromTicks(12345678901);
    for (auto _ : state) benchmark::DoNotOptimize(vbUDF::FormatMoney(amount, 14));
}
BENCHMARK(BM_FormatMoney);

void BM_ParseAmount(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vbUDF::ParseAmount("  1,234,567.8901 "));
}
BENCHMARK(BM_ParseAmount);

// Reply -> rows for a whole reply, as a report window does it.
void BM_ReplyToRows(benchmark::State& state) {
    const std::string reply = SampleReply(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string rows;
        rows.reserve(reply.size());
        record::WalkRecords(
            record::ReplyData(reply), 70, record::StopRule::WhileAnyLeft, [&](std::string_view r) {
                rows += record::Mid(r, 1, 8);
                rows += vbUDF::PadRight(vbUDF::Trim(record::Mid(r, 9, 40)), 30);
                rows += vbUDF::FormatMoney(vbUDF::ParseAmount(record::Mid(r, 49, 14)), 14);
                rows += ' ';
                rows += vbUDF::FormatShortDate(vbUDF::ParseYmdDate(record::Mid(r, 63, 8)));
                rows += '\n';
            });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ReplyToRows)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

// The transaction review's row of one record, written in place as the report does it.
void BM_TransReviewRow(benchmark::State& state) {
    const std::string record = "100110000042202403140930050  25.00V";
    std::string out;
    out.reserve(1 << 20);
    for (auto _ : state) {
        if (out.size() > (1 << 20) - 64) out.clear();
        writers::review::AppendRow(out, record);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TransReviewRow);

BENCHMARK_MAIN();
