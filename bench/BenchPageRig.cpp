#include "bench/BenchPageRig.h"

#include "controls/MessageListView.h"
#include "platform/JobRunner.h"
#include "single_entries/Loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

LoopGapProbe::LoopGapProbe() {
    // Every millisecond rather than on every pass: a 0 ms timer keeps the loop spinning and takes a core from the
    // work it watches (on two shared cores it made a load half as slow again). A stretch is seen to within 1 ms.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] { Pass(NowNs()); });
}

void LoopGapProbe::Pass(qint64 now) {
    const qint64 cpu = ThreadCpuNs();
    longestNs = std::max(longestNs, now - last);
    longestCpuNs = std::max(longestCpuNs, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
}

void LoopGapProbe::Start() {
    longestNs = 0;
    longestCpuNs = 0;
    last = NowNs();
    lastCpu = ThreadCpuNs();
    timer.start();
}

double LoopGapProbe::MarkMs() {
    const double ms = double(longestNs) / 1e6;
    markedCpuMs = double(longestCpuNs) / 1e6;
    longestNs = 0;
    longestCpuNs = 0;
    return ms;
}

double LoopGapProbe::StopMs() {
    // The pass that handled the completion ended only now.
    Pass(NowNs());
    timer.stop();
    return double(longestNs) / 1e6;
}

void StallRuns::Print(const QString& name) const {
    PrintFigure(name, Median(wall), "ms");
    PrintFigure(name + "_cpu", Median(cpu), "ms");
}

void Settle() {
    // What the last step left queued (layout, repaints: an update request waits a few milliseconds) is done before
    // a measurement starts, so that it is not counted against the next action.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    // Completions are posted, which wakes the wait; the slow timer only guards against a wake-up that never comes.
    QTimer guard;
    guard.start(50);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

JobWatch::JobWatch(JobRunner& runner, const LoopGapProbe& probe) : context(std::make_unique<QObject>()) {
    QObject::connect(&runner, &JobRunner::started, context.get(), [this] {
        jobs.push_back(Job{NowNs(), 0, 0});
        if (onStarted)
            onStarted();
    });
    // A job started from another's completion handler starts before that one has ended: ends come in start order.
    QObject::connect(&runner, &JobRunner::ended, context.get(), [this, &probe] {
        const auto open = std::find_if(jobs.begin(), jobs.end(), [](const Job& job) { return job.endedNs == 0; });
        if (open == jobs.end())
            return;
        open->endedNs = NowNs();
        open->lastPassNs = std::clamp(probe.LastPassNs(), open->startedNs, open->endedNs);
    });
}

PageRig::PageRig(const BenchOptions& options, const char* group) : profile(PrepareProfile(options, 1)) {
    // Copies of the database go beside the profile, where there is room for them.
    scratch = std::make_unique<QTemporaryDir>(QDir(options.workDir).filePath("scratch-XXXXXX"));
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>();

    // With --db there is no profile folder: make one around the given file so that discovery finds it.
    QString appData = profile.appDataPath;
    if (appData.isEmpty()) {
        appData = scratch->filePath("appdata");
        QDir().mkpath(appData + "/Skype/bench");
        const QString given = QFileInfo(profile.dbPath).absoluteFilePath();
#ifdef _WIN32
        // A link is a shell shortcut here, which SQLite cannot open.
        QFile::copy(given, appData + "/Skype/bench/main.db");
#else
        QFile::link(given, appData + "/Skype/bench/main.db");
#endif
    }

    window = std::make_unique<MainWindow>(prompts);
    // The pages find their account when they open; afterwards the lookup goes back to the user's own folder.
    bool created = false;
    const bool redirected = WithDataFolder(group, appData, [&] { created = window->CreatePages(); });
    if (!redirected)
        return;
    main = window->AccountHistory();
    page = window->SingleEntries();
    if (!created || main == nullptr || page == nullptr) {
        std::fprintf(stderr, "%s: the main window made no pages\n", group);
        return;
    }
    const int account = main->SelectedAccount();
    if (account < 0) {
        std::fprintf(stderr, "%s: no account discovered under %s\n", group, qPrintable(appData));
        return;
    }
    original = main->Accounts()[size_t(account)].databasePath;
    // Shown, so that what a change of the list repaints is part of what is measured. The Single Entries page is
    // brought to the front as its switcher item does, except that its first load is left to Load.
    window->show();
    main->hide();
    page->show();
    ready = true;
}

void PageRig::ShowAccountHistoryPage() {
    page->hide();
    main->show();
}

PageRig::~PageRig() = default;

double PageRig::Load(LoopGapProbe& probe, StallRuns& stalls, double& handOverMs) {
    AccountHistoryPageAccess::MarkHistoryChanged(*main); // makes the hand-over reload
    probe.Start();
    const double seconds = SecondsOf([&] {
        handOverMs = MillisecondsOf([&] { page->ShowAccount(main); });
        WaitPageIdle();
    });
    stalls.Stop(probe);
    return seconds;
}

bool PageRig::LoadNow() {
    AccountHistoryPageAccess::MarkHistoryChanged(*main);
    page->ShowAccount(main);
    WaitPageIdle();
    return page->Messages().Count() > 0;
}

void PageRig::KeepLoadOrder() {
    loadOrder = page->Messages().SharedRecords();
    loadContacts = page->Messages().SharedContacts();
    loadContactIndex = page->Messages().ContactIndex();
}

void PageRig::DropLoadOrder() {
    loadOrder.reset();
    loadContacts.reset();
    loadContactIndex.clear();
}

void PageRig::ResetToLoadOrder() {
    LoadResult result;
    result.records = *loadOrder;
    result.contactsByIndex = *loadContacts;
    result.contactIndexByName = loadContactIndex;
    page->TakeLoadResult(std::move(result));
}

QString PageRig::CopyDatabase(const QString& name) {
    const QString copy = scratch->filePath(name);
    QFile::remove(copy);
    if (!QFile::copy(original, copy)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(original), qPrintable(copy));
        return QString();
    }
    return copy;
}

void PageRig::UseDatabase(const QString& path) {
    AccountHistoryPageAccess::Accounts(*main)[size_t(main->SelectedAccount())].databasePath = path;
}

void ClickButton(QWidget& page, const char* name) {
    if (QPushButton* button = page.findChild<QPushButton*>(QLatin1String(name)))
        button->click();
    else
        std::fprintf(stderr, "no button %s\n", name);
}

void SelectListRows(SingleEntriesPage& page, int first, int last) {
    MessageListView* list = page.List();
    const QAbstractItemModel* model = list->model();
    const QItemSelection range(model->index(first, 0), model->index(last, model->columnCount() - 1));
    list->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

void SelectEveryTenthRow(SingleEntriesPage& page) {
    MessageListView* list = page.List();
    const QAbstractItemModel* model = list->model();
    QItemSelection rows;
    for (int row = 0; row < model->rowCount(); row += 10)
        rows.append(QItemSelectionRange(model->index(row, 0), model->index(row, model->columnCount() - 1)));
    list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

std::vector<SearchNeedle> SearchNeedles() {
    return {
        {"rare", QStringLiteral("deadline")}, {"common", QStringLiteral("the")},
        {"letter", QStringLiteral("e")},      {"nonascii", QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442")},
        {"words", QStringLiteral("see you")},
    };
}
