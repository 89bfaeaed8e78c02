// Exporting a million-row report to CSV: the time, beside writing the same bytes' worth of
// rows as plain lines, and the memory the export adds (it should not grow with the rows).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <vector>

#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "WritersRecords.h"
#include "fTransReview.h"

extern char** environ;

namespace {

namespace review = writers::review;

constexpr std::size_t kRecords = 1'000'000;

std::string MakeReply() {
    std::string reply = "ACK";
    reply.reserve(3 + kRecords * review::Record().Length());
    for (std::size_t i = 0; i < kRecords; ++i) {
        layout::RecordWriter(review::Record())
            .Set(review::kWriter, std::to_string(1000 + i % 13))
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

long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    }
    return 0;
}

// Starts a new peak: the kernel's high-water mark drops to the present size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Shown {
    Shown() {
        UsePeer(peer);
        window.show();
        peer.Queue(MakeReply());
        window.Display();
        QApplication::processEvents();
    }
    ScriptedPeer peer;
    MessageRecorder messages;
    fTransReview window;
    QTemporaryDir folder;  // the export and dd's copy of it, on the same disk
};

// Made at its first use, ended before the application is (a window outliving it crashed the
// benchmark on its way out).
std::unique_ptr<Shown> g_shown;

Shown& Report() {
    if (!g_shown) g_shown = std::make_unique<Shown>();
    return *g_shown;
}

// The floor: the shown rows written out as they are, one write per megabyte.
void WriteShownRowsAsText(benchmark::State& state) {
    Shown& shown = Report();
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("rows.txt");
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        std::string chunk;
        const RowList& list = *shown.window.List1;
        for (int i = 0; i < list.ListCount(); ++i) {
            const std::string_view row = list.ListView(i);
            chunk.append(row.data(), row.size());
            chunk += '\n';
            if (chunk.size() >= (1u << 20)) {
                file.write(chunk.data(), static_cast<qint64>(chunk.size()));
                chunk.clear();
            }
        }
        file.write(chunk.data(), static_cast<qint64>(chunk.size()));
    }
}

void ExportCsvOfAMillionRows(benchmark::State& state) {
    Shown& shown = Report();
    const QString path = QDir(shown.folder.path()).filePath("report.csv");
    long added = 0;
    for (auto _ : state) {
        ResetPeak();
        const long before = StatusKiB("VmRSS:");
        if (!shown.window.ExportCsv(path)) state.SkipWithError("export failed");
        added = std::max(added, StatusKiB("VmHWM:") - before);
    }
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1e6;
    state.counters["peak_added_MB"] = static_cast<double>(added) / 1024.0;
}

// The yardstick: the exported file's bytes copied by dd, a megabyte a write, synced to disk at
// the end (the export's own reading of them from the page cache is nothing beside the disk).
void DdOfTheSameBytes(benchmark::State& state) {
    Shown& shown = Report();
    const QDir folder(shown.folder.path());
    const std::string in = folder.filePath("report.csv").toStdString();
    const std::string out = folder.filePath("dd.out").toStdString();
    if (!QFile::exists(QString::fromStdString(in))) {
        state.SkipWithError("run ExportCsvOfAMillionRows first");
        return;
    }
    std::string arguments[] = {"dd", "if=" + in, "of=" + out, "bs=1M", "conv=fsync", "status=none"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, "/bin/dd", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("dd failed");
        }
    }
    QFile::remove(QString::fromStdString(out));
}

BENCHMARK(WriteShownRowsAsText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportCsvOfAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DdOfTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shown.reset();
    return 0;
}
