/*
 * Runs the archive group on one export, either the given file or a generated one that is kept for
 * later runs. Figures on the file itself and Python's time come first, then the timed opening,
 * repeated options.runs times with the median printed. The comparison with the database and the
 * deletions come last and take the same options.
 */
#include "bench/Bench.h"
#include "bench/BenchArchiveDelete.h"
#include "bench/BenchBesideDatabase.h"
#include "bench/BenchPageRig.h"

#include "archive/ExportFile.h"
#include "tools/SampleExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// A chat export opened as the user opens one: Browse, the export read as a job, then the Single Entries page's load,
// until the list is ready. Beside it, Python's json.load over the same messages.json alone.
namespace {

QString ExportPath(const BenchOptions& options) {
    if (!options.archivePath.isEmpty())
        return options.archivePath;
    // Its messages show pictures, videos and files, which a deletion takes with them.
    const QString path = QDir(options.workDir).filePath(QStringLiteral("export-media-m%1.tar").arg(options.messages));
    // The name holds only the message count, so an existing file of that count is used as it is.
    // Delete it after changing the other sample settings below, or the old one is measured.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(options.workDir);
        SampleExportOptions sample;
        sample.path = path;
        sample.messages = options.messages;
        sample.contacts = 800;
        sample.media = true;
        std::fprintf(stderr, "archive: writing %s\n", qPrintable(path));
        WriteSampleExport(sample);
    }
    return path;
}

// A failure here is printed and costs only the figures not yet printed; RunArchive goes on with
// the rest.
void RunPythonBeside(const QString& path) {
    QTemporaryDir scratch;
    const QString json = scratch.filePath(QStringLiteral("messages.json"));
    {
        // The inner scope ends before Python starts: it closes file, so that all bytes are written
        // out, and frees the JSON text held in memory.
        const ExportFileRead read = ReadExportJson(path);
        QFile file(json);
        if (read.result != ExportFileRead::Result::Read || !file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "archive: messages.json could not be taken out: %s\n", qPrintable(read.error));
            return;
        }
        file.write(read.json.data(), qint64(read.json.size()));
        PrintFigure("archive_json_mb", double(read.json.size()) / 1e6, "MB");
    }
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import json, sys, time\n"
                                                            "start = time.perf_counter()\n"
                                                            "json.load(open(sys.argv[1], 'rb'))\n"
                                                            "print(time.perf_counter() - start)\n"),
                                             json});
    // Waits without a time limit. If python3 can't be started the wait returns false. The script
    // times the load itself, so the interpreter's own start is not counted.
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "archive: python3's json.load could not be timed\n");
        return;
    }
    PrintFigure("archive_python_json_load", python.readAllStandardOutput().trimmed().toDouble(), "s");
}

void RunArchive(const BenchOptions& options) {
    const QString path = ExportPath(options);
    PrintFigure("archive_file_mb", double(QFileInfo(path).size()) / 1e6, "MB");
    RunPythonBeside(path);

    // Both pages are given prompts, so it is declared before them and destroyed after them. They
    // are made once, outside the timed part.
    ScriptedPrompts prompts;
    AccountHistoryPage main(prompts);
    SingleEntriesPage page(prompts);
    page.Initialize();
    std::vector<double> open;
    StallRuns stalls;
    for (int run = 0; run < options.runs; ++run) {
        // One path is queued for each run's click on Browse.
        prompts.paths.push_back(path);
        Settle();
        LoopGapProbe probe;
        probe.Start();
        open.push_back(SecondsOf([&] {
            ClickButton(main, "browseButton");
            // The first wait lets the export finish reading before the second page is asked to
            // show it; both waits are inside the measured time.
            RunLoopUntil([&] { return !main.IsBusy(); });
            page.ShowAccount(&main);
            RunLoopUntil([&] { return !page.IsBusy(); });
        }));
        stalls.Stop(probe);
    }
    PrintFigure("archive_open", Median(open), "s");
    stalls.Print("ui_block_archive_open");
    // Read while the pages still exist and before the database comparison and deletions, so that
    // their memory is not counted.
    const double rss = CurrentRssMb();
    PrintFigure("archive_rss_mb", rss, "MB");
    PrintFigure("archive_records", page.Messages().Count(), "rows");
    PrintBesideDatabase(options, page.Messages().Count(), Median(open), rss);
    RunArchiveDeletes(options, path);
}

// Constructing this static object adds the group to the registry. onlyWhenAsked keeps its default,
// so a run of every group includes it.
const BenchRegistration registration(70, "archive", RunArchive);

} // namespace
