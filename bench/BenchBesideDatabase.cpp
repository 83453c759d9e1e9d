/*
 * Starts this same program again as a child process limited to its page load group, reads the
 * figures it prints, and prints them next to the archive's opening time and memory, which the
 * caller has already measured. The separate process keeps the archive's memory out of the database
 * page's reading. Any failure prints a note to stderr and no figures.
 */
#include "bench/BenchBesideDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <map>

namespace {

// The figures a run of this program printed ("name: value unit" lines).
std::map<QString, double> Figures(const QByteArray& printed) {
    std::map<QString, double> figures;
    // "load: 1.5 s" splits into "load:", "1.5" and "s" and is kept as load = 1.5. A value that is
    // no number becomes 0.
    for (const QByteArray& line : printed.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 2 && parts[0].endsWith(':'))
            figures[QString::fromUtf8(parts[0].chopped(1))] = parts[1].toDouble();
    }
    return figures;
}

} // namespace

void PrintBesideDatabase(const BenchOptions& options, qint64 records, double openSeconds, double openRssMb) {
    QStringList args{QStringLiteral("--only"),      QStringLiteral("pageload"),   QStringLiteral("--runs"),
                     QString::number(options.runs), QStringLiteral("--work-dir"), options.workDir};
    if (!options.dbPath.isEmpty())
        args << QStringLiteral("--db") << options.dbPath;
    else
        args << QStringLiteral("--messages") << QString::number(records);
    QProcess child;
    // The child's messages go straight to this program's stderr, so only stdout is left to parse.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "archive: the database page's load could not be measured beside\n");
        return;
    }
    const std::map<QString, double> db = Figures(child.readAllStandardOutput());
    const auto load = db.find(QStringLiteral("load"));
    const auto rss = db.find(QStringLiteral("rss_after_load"));
    // Both values are divisors below, so zero counts as missing.
    if (load == db.end() || rss == db.end() || load->second <= 0 || rss->second <= 0) {
        std::fprintf(stderr, "archive: the database page printed no load\n");
        return;
    }
    PrintFigure("beside_archive_open", openSeconds, "s");
    PrintFigure("beside_db_load", load->second, "s");
    PrintFigure("beside_open_over_load", openSeconds / load->second, "x");
    PrintFigure("beside_archive_rss", openRssMb, "MB");
    PrintFigure("beside_db_rss", rss->second, "MB");
    PrintFigure("beside_rss_ratio", openRssMb / rss->second, "x");
    const auto rows = db.find(QStringLiteral("loaded_records"));
    PrintFigure("beside_db_records", rows == db.end() ? 0 : rows->second, "rows");
}
