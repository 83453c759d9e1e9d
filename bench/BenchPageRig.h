#pragma once

#include "account_history/AccountHistoryPage.h"
#include "app/MainWindow.h"
#include "bench/Bench.h"
#include "platform/Prompts.h"
#include "single_entries/MessageSet.h"
#include "single_entries/SingleEntriesPage.h"
#include "tests/support/AccountHistoryPageAccess.h"

#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class JobRunner;
struct LoadResult;

// Nanoseconds on the steady clock; every time the page and jobs groups take is on it.
qint64 NowNs();

template <class F> double MillisecondsOf(F&& f) {
    return SecondsOf(std::forward<F>(f)) * 1000.0;
}

// Processor time of the whole process, all threads: beside the wall time it shows what other load on the machine did.
double ProcessCpuMs();

// The longest stretch the interface thread spent away from its event loop, seen by a timer that fires whenever the
// loop comes round, at most every millisecond (so a stretch is seen to within 1 ms, and the probe itself costs no
// core). It only watches.
class LoopGapProbe {
public:
    LoopGapProbe();
    // From now on; the code that runs before the loop next comes round counts as the first stretch.
    void Start();
    // The longest stretch so far, and a new measurement from here; the stretch under way counts toward the new one.
    double MarkMs();
    // The longest stretch, the one that ends now included.
    double StopMs();
    // When the loop last came round.
    qint64 LastPassNs() const { return last; }
    // The most processor time the interface thread spent in one stretch (up to StopMs, or MarkMs for
    // MarkedCpuMs): the stall its own work makes, without the time it waited for a core the machine's other work held.
    double LongestCpuMs() const { return double(longestCpuNs) / 1e6; }
    double MarkedCpuMs() const { return markedCpuMs; }

private:
    void Pass(qint64 now);

    QTimer timer;
    qint64 last = 0;
    qint64 lastCpu = 0;
    qint64 longestNs = 0;
    qint64 longestCpuNs = 0;
    double markedCpuMs = 0;
};

// The longest stalls of several runs: wall time, and the interface thread's own processor time in its longest
// stretch. Print gives name and name_cpu, in ms.
struct StallRuns {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Stop(LoopGapProbe& probe) {
        wall.push_back(probe.StopMs());
        cpu.push_back(probe.LongestCpuMs());
    }
    void Print(const QString& name) const;
};

// Runs the event loop for a while, so that nothing an earlier step queued is left.
void Settle();

// Runs the event loop, waiting for events, until done() holds; false after timeoutMs.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 3600000);

// When a runner's jobs started and when their completions had been handled, with the loop's last pass before each
// end: the job's own time runs from its start to that pass, its completion handler from that pass to the end.
class JobWatch {
public:
    JobWatch(JobRunner& runner, const LoopGapProbe& probe);
    struct Job {
        qint64 startedNs = 0;
        qint64 lastPassNs = 0; // before the completion was handled
        qint64 endedNs = 0;
        double OwnMs() const { return double(lastPassNs - startedNs) / 1e6; }
        double CompletionMs() const { return double(endedNs - lastPassNs) / 1e6; }
    };
    std::vector<Job> jobs;
    std::function<void()> onStarted; // called on each start

private:
    std::unique_ptr<QObject> context; // disconnects on destruction
};

// The program's main window over the benchmark's account, shown offscreen as the user has it with the Single Entries
// page in front, answered by scripted prompts.
class PageRig {
public:
    // group names the benchmark group in what is printed when no account is found.
    PageRig(const BenchOptions& options, const char* group);
    ~PageRig();

    // An account was discovered (else a reason was printed).
    bool Ready() const { return ready; }
    AccountHistoryPage& Main() { return *main; }
    // Brings the Account History page to the front, as its switcher item does (the Single Entries page is idle).
    void ShowAccountHistoryPage();
    SingleEntriesPage& Page() { return *page; }
    const BenchProfile& Profile() const { return profile; }
    ScriptedPrompts prompts;

    // The hand-over and the load it starts, until the page has taken the records; seconds. The probe runs from the
    // hand-over on; handOverMs is ShowAccount alone.
    double Load(LoopGapProbe& probe, StallRuns& stalls, double& handOverMs);
    // Load, unmeasured; false when it failed.
    bool LoadNow();
    bool WaitPageIdle() {
        return RunLoopUntil([this] { return !page->IsBusy(); });
    }
    bool WaitMainIdle() {
        return RunLoopUntil([this] { return !main->IsBusy(); });
    }

    // Keeps the records now shown, in load order, so that later runs can start from them again.
    void KeepLoadOrder();
    void DropLoadOrder();
    // The kept records handed to the page as a finished load hands them over: no search, sort or selection.
    void ResetToLoadOrder();

    // A fresh copy of the account's database in a scratch folder beside the profile; empty (and said) on failure.
    QString CopyDatabase(const QString& name);
    // Points the chosen account at another file; the next hand-over loads it.
    void UseDatabase(const QString& path);
    const QString& OriginalDatabase() const { return original; }
    QString ScratchPath(const QString& name) const { return scratch->filePath(name); }

private:
    BenchProfile profile;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<MainWindow> window;
    // The window's pages.
    AccountHistoryPage* main = nullptr;
    SingleEntriesPage* page = nullptr;
    QString original;
    bool ready = false;
    MessageSet::RecordsPtr loadOrder;
    MessageSet::ContactsPtr loadContacts;
    ContactIndexByName loadContactIndex;
};

// Clicks the page's button of that object name.
void ClickButton(QWidget& page, const char* name);
// Selects rows first..last (inclusive), all columns, as one range in the page's list.
void SelectListRows(SingleEntriesPage& page, int first, int last);
// The texts both search figures look for: rare, common, one letter, non-ASCII, two words.
struct SearchNeedle {
    const char* name;
    QString text;
};
std::vector<SearchNeedle> SearchNeedles();

// Rows 0, 10, 20, …: a tenth of the list, spread over the whole file.
void SelectEveryTenthRow(SingleEntriesPage& page);
