/*
 * Holds what the benchmark groups share: their registry, the generated profile, and the timing and
 * memory figures. Static BenchRegistration objects fill the registry, and RegisteredGroups hands
 * out a sorted copy. PrepareProfile keeps generated data between runs under a folder named after
 * its parameters. Memory is read from the process counters on Windows and from /proc elsewhere.
 */
#include "bench/Bench.h"

#include "bench/BenchRegistry.h"
#include "platform/redirect/RoamingRedirect.h"
#include "tools/SampleProfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#endif

namespace {

constexpr int kContactsPerAccount = 800;
constexpr quint64 kSeed = 1;
// Bump when the generator changes, so that old profiles are not measured by mistake.
constexpr int kProfileVersion = 1;

// Filled by static objects before main; a function-local static avoids the initialisation-order problem.
std::vector<BenchGroup>& Registry() {
    static std::vector<BenchGroup> groups;
    return groups;
}

#ifdef _WIN32
// field picks the counter to read; a failed query gives 0.
double MemoryMb(SIZE_T PROCESS_MEMORY_COUNTERS::*field) {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return double(counters.*field) / (1024.0 * 1024.0);
}
#else
// For VmRSS, a line holding 51200 kB is cut after the colon, trimmed and split at the space, which
// gives 51200 / 1024 = 50. An unreadable file or an absent field gives 0.
double StatusMb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0; // kB
    }
    return 0;
}
#endif

} // namespace

BenchRegistration::BenchRegistration(int order, const char* group, BenchFunction run, bool onlyWhenAsked) {
    Registry().push_back({order, QString::fromUtf8(group), std::move(run), onlyWhenAsked});
}

std::vector<BenchGroup> RegisteredGroups() {
    std::vector<BenchGroup> groups = Registry();
    // A stable sort keeps groups of equal order as they were registered.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const BenchGroup& a, const BenchGroup& b) { return a.order < b.order; });
    return groups;
}

BenchProfile PrepareProfile(const BenchOptions& options, int accounts) {
    if (!options.dbPath.isEmpty())
        return {QString(), options.dbPath};
    // Each value that shapes the data is in the key, so a changed option gets its own folder: a
    // million messages and 2 accounts give v1-m1000000-a2-c800-s1.
    const QString key = QString("v%1-m%2-a%3-c%4-s%5")
                            .arg(kProfileVersion)
                            .arg(options.messages)
                            .arg(accounts)
                            .arg(kContactsPerAccount)
                            .arg(kSeed);
    const QString root = QDir(options.workDir).filePath(key);
    // The marker sits beside the Skype folder, where profile discovery does not look.
    const QString marker = root + "/complete";
    QStringList names;
    QFile list(marker);
    if (list.open(QIODevice::ReadOnly)) {
        names = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
        list.close();
    }
    // A missing or empty marker means not ready, and so does one account whose main.db is gone.
    bool ready = !names.isEmpty();
    for (const QString& name : names)
        ready = ready && QFileInfo::exists(root + "/Skype/" + name + "/main.db");
    if (!ready) {
        // Remains of an earlier or interrupted generation go first, so that they don't mix with
        // the new files.
        QDir(root).removeRecursively();
        SampleOptions sample;
        sample.outDir = root;
        sample.accounts = accounts;
        sample.messages = options.messages;
        sample.contacts = kContactsPerAccount;
        sample.seed = kSeed;
        QElapsedTimer timer;
        timer.start();
        names = WriteSampleProfiles(sample);
        std::fprintf(stderr, "generated %d account(s) of %d messages in %.2f s: %s\n", accounts, options.messages,
                     timer.elapsed() / 1000.0, qPrintable(root));
        // The marker is written last: a run broken off during generation leaves none, and the next
        // run starts again. It lists the account folders, one per line, as they are read back
        // above.
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) || list.write(names.join('\n').toUtf8()) < 0)
            std::fprintf(stderr, "cannot write %s; the profile will be generated again next time\n",
                         qPrintable(marker));
        list.close();
    }
    return {root, root + "/Skype/" + names.value(0) + "/main.db"};
}

void PrintFigure(const QString& name, double value, const char* unit) {
    // Fewer decimals as the value grows: 3.14159 prints as 3.142, 52.5 as 52.50 and 1234.6 as
    // 1235.
    std::printf("%s: %.*f %s\n", qPrintable(name), value < 10 ? 3 : value < 1000 ? 2 : 0, value, unit);
    std::fflush(stdout);
}

// Sorts its own copy. With an even count it takes the mean of the middle two: 1, 3, 5, 9 gives 4.
// No values give 0.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

bool WithDataFolder(const char* group, const QString& folder, const std::function<void()>& discover) {
    // redirect lives until this function returns, so it spans the whole of discover().
    const RoamingRedirect redirect(folder);
    if (redirect.result() != RoamingRedirect::Result::Redirected) {
        std::fprintf(stderr, "%s: skipped: finding the account %s\n", group, qPrintable(redirect.reason()));
        return false;
    }
    discover();
    return true;
}

#ifdef _WIN32
double PeakRssMb() {
    return MemoryMb(&PROCESS_MEMORY_COUNTERS::PeakWorkingSetSize);
}

double CurrentRssMb() {
    return MemoryMb(&PROCESS_MEMORY_COUNTERS::WorkingSetSize);
}

void ResetPeakRss() {}
#else
double PeakRssMb() {
    return StatusMb("VmHWM");
}

double CurrentRssMb() {
    return StatusMb("VmRSS");
}

void ResetPeakRss() {
    QFile clear("/proc/self/clear_refs");
    // On Linux this write sets VmHWM back to the present VmRSS. If the file can't be opened, the
    // peak simply stays.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
#endif
