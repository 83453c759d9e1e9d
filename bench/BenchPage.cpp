#include "bench/Bench.h"
#include "bench/BenchPageRig.h"
#include "single_entries/search_sort/Sorting.h"

#include <cstdio>

// The Single Entries page over one account: loading, sorting and searching the whole list. What runs as a job
// (large sorts) is timed from the request until the page is idle again, its completion handled.
namespace {

void RunPage(const BenchOptions& options) {
    PageRig rig(options, "page");
    if (!rig.Ready())
        return;
    SingleEntriesPage& page = rig.Page();

    std::vector<double> bare, load, rss, handOver;
    // The shown page before any load: what the window itself holds, beside the plain loader's process.
    PrintFigure("rss_before_load", CurrentRssMb(), "MB");
    StallRuns stalls;
    for (int run = 0; run < options.runs; ++run) {
        bare.push_back(SecondsOf([&] { BareScan(rig.Profile().dbPath); }));
        LoopGapProbe probe;
        double handOverMs = 0;
        Settle();
        load.push_back(rig.Load(probe, stalls, handOverMs));
        handOver.push_back(handOverMs);
        rss.push_back(CurrentRssMb());
    }
    const double loadSeconds = Median(load);
    PrintFigure("page_bare_scan", Median(bare), "s");
    PrintFigure("load", loadSeconds, "s");
    PrintFigure("load_ratio", loadSeconds / Median(bare), "x");
    PrintFigure("rss_after_load", Median(rss), "MB");
    PrintFigure("ui_block_max", Median(stalls.wall), "ms"); // the load's, as ui_block_load
    stalls.Print("ui_block_load");
    PrintFigure("ui_block_handover", Median(handOver), "ms"); // part of it: ShowAccount itself
    PrintFigure("loaded_records", page.Messages().Count(), "rows");
    rig.KeepLoadOrder();

    // The text sort's speed depends on the collation: the C locale's folded keys, or the locale's collation keys.
    std::fprintf(stderr, "page: sorting text by the %s collation\n", qPrintable(SortLocale().name()));

    // Each sort starts from the load order, as the first click after a load does; it runs as a job above the
    // page's background limit and ends once its result is shown.
    for (int column = 0; column <= 4; ++column) {
        for (const bool ascending : {true, false}) {
            std::vector<double> ms, cpu;
            for (int run = 0; run < options.runs; ++run) {
                rig.ResetToLoadOrder();
                const double cpuStart = ProcessCpuMs();
                ms.push_back(MillisecondsOf([&] {
                    page.SortByColumn(column, !ascending);
                    rig.WaitPageIdle();
                }));
                cpu.push_back(ProcessCpuMs() - cpuStart);
                if (page.Messages().SortColumn() != column || page.Messages().SortDescending() == ascending)
                    std::fprintf(stderr, "page: the sort by column %d was not applied\n", column);
            }
            const QString name = QString("sort_%1_%2").arg(column).arg(ascending ? "asc" : "desc");
            PrintFigure(name, Median(ms), "ms");
            PrintFigure(name + "_cpu", Median(cpu), "ms");
        }
    }
    rig.ResetToLoadOrder();

    // The search itself, at once on the interface thread; the delayed search through the box is in the jobs group.
    const std::vector<SearchNeedle> needles = SearchNeedles();
    for (const SearchNeedle& needle : needles) {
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
    rig.ResetToLoadOrder(); // the list shows the whole set again
}

const BenchRegistration registration(30, "page", RunPage);

} // namespace
