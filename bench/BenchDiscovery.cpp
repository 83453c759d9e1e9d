#include "account_history/AccountHistoryPage.h"
#include "bench/Bench.h"
#include "platform/Prompts.h"

#include <cstdio>

namespace {

// Start-up of the Account History page on two large profiles: opening both databases, reading their authors
// and looking up every contact's display name.
void RunDiscovery(const BenchOptions& options) {
    if (!options.dbPath.isEmpty()) {
        std::fprintf(stderr, "discovery: needs generated profiles, skipped with --db\n");
        return;
    }
    const BenchProfile profile = PrepareProfile(options, 2);
    std::vector<double> seconds;
    size_t contacts = 0;
    const bool found = WithDataFolder("discovery", profile.appDataPath, [&] {
        for (int run = 0; run < options.runs; ++run) {
            ScriptedPrompts prompts;
            AccountHistoryPage page(prompts);
            seconds.push_back(SecondsOf([&] { page.DiscoverAccounts(); }));
            contacts = page.Contacts().size();
        }
    });
    if (!found)
        return;
    PrintFigure("discovery", Median(seconds), "s");
    PrintFigure("discovery_contacts", static_cast<double>(contacts), "records");
}

const BenchRegistration registration(20, "discovery", RunDiscovery);

} // namespace
