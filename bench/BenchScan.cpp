#include "bench/Bench.h"

#include "store/CppSQLite3.h"

namespace {

// The message loader's query, without the loader: the floor under every load figure.
const QString kSelectMessages =
    QStringLiteral("select id,body_xml,author,from_dispname,dialog_partner,timestamp,chatname from Messages");

volatile quintptr scanSink = 0;

qint64 ScanOnce(const QString& path) {
    CppSQLite3DB db;
    db.Open(path);
    CppSQLite3Query q = db.OpenQuery(kSelectMessages);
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

void RunScan(const BenchOptions& options) {
    const BenchProfile profile = PrepareProfile(options, 1);
    std::vector<double> seconds;
    qint64 rows = 0;
    for (int run = 0; run < options.runs; ++run)
        seconds.push_back(SecondsOf([&] { rows = ScanOnce(profile.dbPath); }));
    PrintFigure("bare_scan", Median(seconds), "s");
    PrintFigure("bare_scan_rows", static_cast<double>(rows), "rows");
}

const BenchRegistration registration(10, "scan", RunScan);

} // namespace
