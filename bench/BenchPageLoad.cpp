#include "bench/Bench.h"
#include "bench/BenchPageRig.h"

// The Single Entries page's load alone, with the memory it leaves: what a chat export's opening is measured beside,
// in a process of its own so that neither holds the other's memory. Run only when asked (--only pageload).
namespace {

void RunPageLoad(const BenchOptions& options) {
    PageRig rig(options, "pageload");
    if (!rig.Ready())
        return;
    std::vector<double> load, rss;
    StallRuns stalls;
    for (int run = 0; run < options.runs; ++run) {
        LoopGapProbe probe;
        double handOverMs = 0;
        Settle();
        load.push_back(rig.Load(probe, stalls, handOverMs));
        rss.push_back(CurrentRssMb());
    }
    PrintFigure("load", Median(load), "s");
    PrintFigure("rss_after_load", Median(rss), "MB");
    PrintFigure("loaded_records", rig.Page().Messages().Count(), "rows");
}

const BenchRegistration registration(31, "pageload", RunPageLoad, true);

} // namespace
