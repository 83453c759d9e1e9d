#include "bench/Bench.h"

#include "store/DatabaseClasses.h"
#include "store/Statements.h"

#include <ctime>

namespace {

// The message loader's query, without the loader: the floor under every load figure.
volatile quintptr scanSink = 0;

} // namespace

qint64 BareScan(const QString& path) {
    Database db;
    db.Open(path);
    Query q = db.OpenQuery(Statements::kSelectMessages);
    const int columns = q.ColumnCount();
    qint64 rows = 0;
    quintptr sink = 0; // keeps the column reads from being optimised away
    while (!q.AtEnd()) {
        for (int i = 0; i < columns; ++i)
            sink += reinterpret_cast<quintptr>(q.ColumnText(i));
        ++rows;
        q.Advance();
    }
    scanSink = sink;
    return rows;
}

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void RunScan(const BenchOptions& options) {
    const BenchProfile profile = PrepareProfile(options, 1);
    std::vector<double> seconds, cpu;
    qint64 rows = 0;
    for (int run = 0; run < options.runs; ++run) {
        const double cpuStart = CpuSeconds();
        seconds.push_back(SecondsOf([&] { rows = BareScan(profile.dbPath); }));
        cpu.push_back(CpuSeconds() - cpuStart);
    }
    PrintFigure("bare_scan", Median(seconds), "s");
    // Processor time alone: steadier than the wall clock on a busy machine.
    PrintFigure("bare_scan_cpu", Median(cpu), "s");
    PrintFigure("bare_scan_rows", static_cast<double>(rows), "rows");
}

const BenchRegistration registration(10, "scan", RunScan);

} // namespace
