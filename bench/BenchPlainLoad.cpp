#include "bench/Bench.h"

#include "account_history/ContactReading.h"
#include "single_entries/Loader.h"
#include "store/DatabaseClasses.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cstdio>

// The message loader alone, on the calling thread, with nothing of the page around it: the memory a load needs at the
// least. Run it on its own (--only plainload) beside --only page: rss_after_load over rss_plain_load is what the
// page, its threads and its list add; the two rss_before_* figures tell the shown window's own share.
namespace {

void RunPlainLoad(const BenchOptions& options) {
    const BenchProfile profile = PrepareProfile(options, 1);
    LoadSnapshot snapshot;
    snapshot.databasePath = profile.dbPath;
    snapshot.accountName = QFileInfo(profile.dbPath).dir().dirName();
    snapshot.accountIndex = 0;
    {
        Database db;
        db.Open(profile.dbPath);
        snapshot.contacts = ReadContacts(db, 0);
    }
    PrintFigure("rss_before_plain_load", CurrentRssMb(), "MB");
    MessageLoader loader(std::move(snapshot));
    const std::atomic<bool> stop{false};
    const double seconds = SecondsOf([&] { loader.LoadMessages(stop, [](int) {}); });
    PrintFigure("plain_load", seconds, "s");
    PrintFigure("rss_plain_load", CurrentRssMb(), "MB");
    PrintFigure("plain_loaded_records", double(loader.result.records.size()), "rows");
}

const BenchRegistration registration(90, "plainload", RunPlainLoad);

} // namespace
