#include "bench/Bench.h"

#include "account_history/CDlgMain.h"
#include "platform/Prompts.h"
#include "single_entries/CDlgSingle.h"
#include "store/CppSQLite3.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The longest stretch the interface thread spent away from its event loop, seen by a timer that fires on every pass.
class LoopGapProbe {
public:
    LoopGapProbe() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                longestNs = std::max(longestNs, now - last);
            last = now;
        });
    }
    void Start() {
        longestNs = 0;
        last = 0; // the hand-over itself counts: it runs before the first tick
        clock.start();
        timer.start();
    }
    double StopMs() {
        // The pass that handled the completion ended only now.
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            longestNs = std::max(longestNs, now - last);
        timer.stop();
        return double(longestNs) / 1e6;
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longestNs = 0;
};

// One hand-over and the event loop until the page has taken the loaded records; returns the seconds it took.
double LoadOnce(CDlgMain& main, CDlgSingle& page, LoopGapProbe& probe, double& blockMs, double& handOverMs) {
    main.historyChanged = 1; // makes the hand-over reload
    probe.Start();
    const double seconds = SecondsOf([&] {
        handOverMs = SecondsOf([&] { page.ShowAccount(&main); }) * 1000.0;
        while (page.loading)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    });
    blockMs = probe.StopMs();
    return seconds;
}

template <class F> double MillisecondsOf(F&& f) {
    return SecondsOf(std::forward<F>(f)) * 1000.0;
}

// Processor time of the whole process, all threads: beside the wall time it shows what other load on the machine did.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void RunPage(const BenchOptions& options) {
    const BenchProfile profile = PrepareProfile(options, 1);

    // With --db there is no profile folder: make one around the given file so that discovery finds it.
    QTemporaryDir scratch;
    QString appData = profile.appDataPath;
    if (appData.isEmpty()) {
        appData = scratch.filePath("appdata");
        QDir().mkpath(appData + "/Skype/bench");
        QFile::link(QFileInfo(profile.dbPath).absoluteFilePath(), appData + "/Skype/bench/main.db");
    }
    qputenv("APPDATA", appData.toLocal8Bit());

    ScriptedPrompts prompts;
    CDlgMain main(prompts);
    main.OnInitDialog();
    CDlgSingle page(prompts);
    page.OnInitDialog();
    if (main.SelectedAccount() < 0) {
        std::fprintf(stderr, "page: no account discovered under %s\n", qPrintable(appData));
        return;
    }

    std::vector<double> bare, load, rss, block, handOver;
    for (int run = 0; run < options.runs; ++run) {
        bare.push_back(SecondsOf([&] { BareScan(profile.dbPath); }));
        LoopGapProbe probe;
        double blockMs = 0, handOverMs = 0;
        load.push_back(LoadOnce(main, page, probe, blockMs, handOverMs));
        block.push_back(blockMs);
        handOver.push_back(handOverMs);
        rss.push_back(CurrentRssMb());
    }
    const double loadSeconds = Median(load);
    PrintFigure("page_bare_scan", Median(bare), "s");
    PrintFigure("load", loadSeconds, "s");
    PrintFigure("load_ratio", loadSeconds / Median(bare), "x");
    PrintFigure("rss_after_load", Median(rss), "MB");
    PrintFigure("ui_block_max", Median(block), "ms");
    PrintFigure("ui_block_handover", Median(handOver), "ms"); // part of it: ShowAccount itself
    PrintFigure("loaded_records", double(page.records.size()), "rows");

    // Sorts start from the load order each run, on the unfiltered view.
    const std::vector<MessageData> loadOrder = page.records;
    const char* const columnNames[] = {"0", "1", "2", "3", "4"};
    for (int column = 0; column <= 4; ++column) {
        for (const bool ascending : {true, false}) {
            std::vector<double> ms, cpu;
            for (int run = 0; run < options.runs; ++run) {
                page.records = loadOrder;
                const double cpuStart = ProcessCpuMs();
                ms.push_back(MillisecondsOf([&] { page.OnSortColumn(quintptr(column), ascending ? 1 : 0); }));
                cpu.push_back(ProcessCpuMs() - cpuStart);
            }
            const QString name = QString("sort_%1_%2").arg(columnNames[column], ascending ? "asc" : "desc");
            PrintFigure(name, Median(ms), "ms");
            PrintFigure(name + "_cpu", Median(cpu), "ms");
        }
    }
    page.records = loadOrder;

    struct Needle {
        const char* name;
        QString text;
    } const needles[] = {
        {"rare", QStringLiteral("deadline")}, {"common", QStringLiteral("the")},
        {"letter", QStringLiteral("e")},      {"nonascii", QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442")},
        {"words", QStringLiteral("see you")},
    };
    for (const Needle& needle : needles) {
        std::vector<double> ms, cpu;
        int found = 0;
        for (int run = 0; run < options.runs; ++run) {
            const double cpuStart = ProcessCpuMs();
            ms.push_back(MillisecondsOf([&] { found = page.RunSearch(needle.text); }));
            cpu.push_back(ProcessCpuMs() - cpuStart);
        }
        PrintFigure(QString("search_%1").arg(needle.name), Median(ms), "ms");
        PrintFigure(QString("search_%1_cpu").arg(needle.name), Median(cpu), "ms");
        PrintFigure(QString("search_%1_found").arg(needle.name), found, "rows");
    }
    if (QLineEdit* box = page.findChild<QLineEdit*>(QStringLiteral("searchBox")))
        box->clear(); // back to the unfiltered view
    page.filtered = 0;

    // Deleting every tenth row (100,000 of 1,000,000) from a fresh copy of the database each run.
    const QString original = page.databasePath;
    std::vector<int> rows;
    for (int row = 0; row < int(page.records.size()); row += 10)
        rows.push_back(row);
    std::vector<double> dbMs, memoryMs;
    int deleted = 0;
    for (int run = 0; run < options.runs; ++run) {
        const QString copy = scratch.filePath(QString("delete-%1.db").arg(run));
        QFile::remove(copy);
        if (!QFile::copy(original, copy)) {
            std::fprintf(stderr, "page: cannot copy %s\n", qPrintable(original));
            return;
        }
        page.records = loadOrder;
        page.viewIndex.assign(page.records.size(), 0);
        page.databasePath = copy;
        const CDlgSingle::ChosenMessages chosen = page.ChooseRows(rows);
        CDlgSingle::DeletionOutcome outcome;
        dbMs.push_back(MillisecondsOf([&] { outcome = page.DeleteFromDatabase(chosen.ids); }));
        std::vector<int> positions;
        positions.reserve(outcome.deleted.size());
        for (const int index : outcome.deleted)
            positions.push_back(chosen.positions[size_t(index)]);
        memoryMs.push_back(MillisecondsOf([&] { page.RemoveRecords(std::move(positions)); }));
        deleted = int(outcome.deleted.size());
        QFile::remove(copy);
    }
    page.databasePath = original;
    page.records = loadOrder;
    page.viewIndex.assign(page.records.size(), 0);
    PrintFigure("delete_db", Median(dbMs), "ms");
    PrintFigure("delete_memory", Median(memoryMs), "ms");
    PrintFigure("delete_rows", deleted, "rows");
}

const BenchRegistration registration(30, "page", RunPage);

} // namespace
