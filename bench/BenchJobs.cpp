#include "bench/Bench.h"
#include "bench/BenchPageRig.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <unordered_map>

// The long work of both pages as the user starts it: how long the interface thread stalls from the action until
// the page is idle again (ui_block_*, the longest stretch between two passes of its event loop), and how long the
// work takes. Every run waits in the event loop, so the probe sees each pass, and ends once the job's completion
// has been handled.
namespace {

void PrintRuns(const QString& name, const std::vector<double>& values, const char* unit) {
    PrintFigure(name, Median(values), unit);
}

// A header click on a column of the whole list, from the load order each run.
void SortStalls(PageRig& rig, int runs) {
    SingleEntriesPage& page = rig.Page();
    for (int column = 0; column <= 4; ++column) {
        StallRuns stalls;
        for (int run = 0; run < runs; ++run) {
            rig.ResetToLoadOrder();
            Settle();
            LoopGapProbe probe;
            probe.Start();
            page.SortByColumn(column, true); // the first click sorts descending
            rig.WaitPageIdle();
            stalls.Stop(probe);
        }
        stalls.Print(QString("ui_block_sort_%1").arg(column));
    }
}

// Typing into the box: the search waits for a pause in typing, then runs as a job. The pause passes in the event
// loop (idle passes, no stall); the stall is measured from the timer's search start on, the typing before it apart.
void SearchStalls(PageRig& rig, int runs) {
    SingleEntriesPage& page = rig.Page();
    QLineEdit* box = page.findChild<QLineEdit*>(QStringLiteral("searchBox"));
    if (box == nullptr) {
        std::fprintf(stderr, "jobs: no search box\n");
        return;
    }
    const std::vector<SearchNeedle> needles = SearchNeedles();
    // The worst needle's median stalls, wall and processor time: after the timer's search start, and before it.
    double worst[2] = {0, 0}, worstTyping[2] = {0, 0};
    for (const SearchNeedle& needle : needles) {
        StallRuns search, typing;
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
            rig.ResetToLoadOrder();
            Settle();
            LoopGapProbe probe;
            JobWatch watch(page.Jobs(), probe);
            watch.onStarted = [&] {
                typing.wall.push_back(probe.MarkMs());
                typing.cpu.push_back(probe.MarkedCpuMs());
            };
            probe.Start();
            const qint64 typedNs = NowNs();
            box->setText(needle.text);
            page.WaitForTypingPause();
            RunLoopUntil([&] { return !page.SearchPending() && !page.IsBusy(); });
            search.Stop(probe);
            // A set within the instant-search limit is searched as the text changes, without a job.
            if (watch.jobs.empty()) {
                ms.push_back(double(NowNs() - typedNs) / 1e6);
                typing.wall.push_back(0);
                typing.cpu.push_back(0);
            } else {
                ms.push_back(double(watch.jobs[0].endedNs - watch.jobs[0].startedNs) / 1e6);
            }
        }
        worst[0] = std::max(worst[0], Median(search.wall));
        worst[1] = std::max(worst[1], Median(search.cpu));
        worstTyping[0] = std::max(worstTyping[0], Median(typing.wall));
        worstTyping[1] = std::max(worstTyping[1], Median(typing.cpu));
        PrintRuns(QString("page_search_%1").arg(needle.name), ms, "ms");
    }
    PrintFigure("ui_block_search", worst[0], "ms");
    PrintFigure("ui_block_search_cpu", worst[1], "ms");
    PrintFigure("ui_block_search_typing", worstTyping[0], "ms");
    PrintFigure("ui_block_search_typing_cpu", worstTyping[1], "ms");
    rig.ResetToLoadOrder();
}

// Export All of the whole list through the page, into a file the scripted save dialog names.
void ExportStalls(PageRig& rig, int runs) {
    SingleEntriesPage& page = rig.Page();
    for (const char* format : {"txt", "csv", "html"}) {
        StallRuns stalls;
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run) {
            const QString path = rig.ScratchPath(QString("export-%1.%2").arg(run).arg(format));
            rig.prompts.paths = {path};
            Settle();
            LoopGapProbe probe;
            probe.Start();
            seconds.push_back(SecondsOf([&] {
                page.ExportAll();
                rig.WaitPageIdle();
            }));
            stalls.Stop(probe);
            if (QFileInfo(path).size() <= 0)
                std::fprintf(stderr, "jobs: the export to %s wrote nothing\n", qPrintable(path));
            QFile::remove(path);
        }
        stalls.Print(QString("ui_block_export_%1").arg(format));
        PrintRuns(QString("page_export_%1").arg(format), seconds, "s");
    }
}

void ReportQuestions(const ScriptedPrompts& prompts, size_t from) {
    for (size_t i = from; i < prompts.asked.size(); ++i)
        std::fprintf(stderr, "  asked: %s\n", qPrintable(prompts.asked[i].text.simplified()));
}

// Delete Selected on a fresh copy of the database each run, loaded through the hand-over: every tenth row of the
// list, or everything through Select All. The job's own time runs from its start to the loop
// pass that handles its completion; the completion (removal from the set, the list refreshed) is timed apart.
void DeletionStalls(PageRig& rig, int runs, bool all) {
    SingleEntriesPage& page = rig.Page();
    StallRuns stalls;
    std::vector<double> wall, own, completion;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        const QString copy = rig.CopyDatabase(QString("delete-%1.db").arg(run));
        if (copy.isEmpty())
            return;
        rig.UseDatabase(copy);
        if (!rig.LoadNow()) {
            std::fprintf(stderr, "jobs: %s loaded no messages\n", qPrintable(copy));
            return;
        }
        const int before = page.Messages().Count();
        if (all)
            ClickButton(page, "selectAllButton");
        else
            SelectEveryTenthRow(page);
        const int chosen = page.Messages().SelectedCount();
        rig.prompts.answers = {PromptAnswer::Ok};
        const size_t askedBefore = rig.prompts.asked.size();

        Settle();
        LoopGapProbe probe;
        JobWatch watch(page.Jobs(), probe);
        probe.Start();
        wall.push_back(MillisecondsOf([&] {
            ClickButton(page, "deleteButton");
            rig.WaitPageIdle();
        }));
        stalls.Stop(probe);
        rows = before - page.Messages().Count();
        if (rows != chosen || watch.jobs.size() != 1 || rig.prompts.asked.size() != askedBefore + 1) {
            std::fprintf(stderr, "jobs: deleted %d of %d chosen rows in %d jobs\n", rows, chosen,
                         int(watch.jobs.size()));
            ReportQuestions(rig.prompts, askedBefore);
        }
        if (!watch.jobs.empty()) {
            own.push_back(watch.jobs[0].OwnMs());
            completion.push_back(watch.jobs[0].CompletionMs());
        }
        QFile::remove(copy);
    }
    rig.UseDatabase(rig.OriginalDatabase());
    const QString name = all ? "delete_all" : "delete_10pct";
    stalls.Print("ui_block_" + name);
    PrintRuns(name, wall, "ms");
    PrintRuns(all ? "delete_all_db" : "delete_db", own, "ms");
    PrintRuns(all ? "delete_all_memory" : "delete_memory", completion, "ms");
    PrintFigure(all ? "delete_all_rows" : "delete_rows", rows, "rows");
}

// The contact of the chosen account with the most messages the page shows (written by them, or sent to them).
QString BusiestContact(PageRig& rig) {
    std::unordered_map<qint32, qint64> counts;
    for (const MessageData& record : *rig.Page().Messages().SharedRecords()) {
        if (record.authorContact >= 0)
            ++counts[record.authorContact];
        if (record.partnerContact >= 0 && record.partnerContact != record.authorContact)
            ++counts[record.partnerContact];
    }
    const AccountHistoryPage& main = rig.Main();
    const int account = main.Accounts()[size_t(main.SelectedAccount())].listIndex;
    QString busiest;
    qint64 most = 0;
    for (const auto& [position, count] : counts) {
        if (position >= qint32(main.Contacts().size()))
            continue;
        const ContactRecord& contact = main.Contacts()[size_t(position)];
        // The account's owner is not in the contact list.
        if (contact.accountIndex == account && contact.listIndex >= 0 && count > most) {
            most = count;
            busiest = contact.name;
        }
    }
    return busiest;
}

// Delete History on the Account History page for one contact, on a fresh copy each run: the count job, the
// question (answered Ok) and the deletion job.
void HistoryDeletion(PageRig& rig, int runs, const QString& name) {
    rig.ShowAccountHistoryPage();
    AccountHistoryPage& main = rig.Main();
    QComboBox* list = main.findChild<QComboBox*>(QStringLiteral("contactList"));
    if (list == nullptr || name.isEmpty()) {
        std::fprintf(stderr, "jobs: no contact to delete the history of\n");
        return;
    }
    const std::vector<ContactRecord> contacts = main.Contacts();
    const int account = main.Accounts()[size_t(main.SelectedAccount())].listIndex;
    StallRuns stalls;
    std::vector<double> wall, count, deletion;
    qint64 rows = -1;
    for (int run = 0; run < runs; ++run) {
        // The deletion takes the contact off the list: each run starts from the list as discovered.
        AccountHistoryPageAccess::Contacts(main) = contacts;
        main.ListContacts();
        const auto contact = std::find_if(main.Contacts().begin(), main.Contacts().end(), [&](const ContactRecord& c) {
            return c.name == name && c.accountIndex == account;
        });
        if (contact == main.Contacts().end() || contact->listIndex < 0) {
            std::fprintf(stderr, "jobs: %s is not in the contact list\n", qPrintable(name));
            return;
        }
        list->setCurrentIndex(contact->listIndex);
        const QString copy = rig.CopyDatabase(QString("history-%1.db").arg(run));
        if (copy.isEmpty())
            return;
        rig.UseDatabase(copy);
        rig.prompts.answers = {PromptAnswer::Ok};
        const size_t askedBefore = rig.prompts.asked.size();

        Settle();
        LoopGapProbe probe;
        JobWatch watch(AccountHistoryPageAccess::Jobs(main), probe);
        probe.Start();
        wall.push_back(MillisecondsOf([&] {
            main.DeleteChosenHistory();
            rig.WaitMainIdle();
        }));
        stalls.Stop(probe);
        if (watch.jobs.size() != 2 || rig.prompts.asked.size() != askedBefore + 1) {
            std::fprintf(stderr, "jobs: the history deletion ran %d jobs\n", int(watch.jobs.size()));
            ReportQuestions(rig.prompts, askedBefore);
        }
        if (watch.jobs.size() == 2) {
            count.push_back(watch.jobs[0].OwnMs());
            deletion.push_back(watch.jobs[1].OwnMs());
        }
        // "…\nN message(s) with X will be deleted."
        if (rig.prompts.asked.size() > askedBefore) {
            static const QRegularExpression counted(QStringLiteral("\n([^ ]+) message\\(s\\)"));
            const QRegularExpressionMatch match = counted.match(rig.prompts.asked[askedBefore].text);
            if (match.hasMatch())
                rows = match.captured(1).remove(QRegularExpression(QStringLiteral("\\D"))).toLongLong();
        }
        QFile::remove(copy);
    }
    AccountHistoryPageAccess::Contacts(main) = contacts;
    main.ListContacts();
    rig.UseDatabase(rig.OriginalDatabase());
    stalls.Print("ui_block_history_delete");
    PrintRuns("history_delete", wall, "ms");
    PrintRuns("history_count_db", count, "ms");
    PrintRuns("history_delete_db", deletion, "ms");
    PrintFigure("history_delete_rows", double(rows), "rows");
}

void RunJobs(const BenchOptions& options) {
    PageRig rig(options, "jobs");
    if (!rig.Ready())
        return;
    if (!rig.LoadNow()) {
        std::fprintf(stderr, "jobs: the account loaded no messages\n");
        return;
    }
    rig.KeepLoadOrder();
    const QString busiest = BusiestContact(rig);

    SortStalls(rig, options.runs);
    SearchStalls(rig, options.runs);
    ExportStalls(rig, options.runs);
    // Deletions load copies of their own.
    rig.DropLoadOrder();
    DeletionStalls(rig, options.runs, false);
    DeletionStalls(rig, options.runs, true);
    HistoryDeletion(rig, options.runs, busiest);
}

const BenchRegistration registration(35, "jobs", RunJobs);

} // namespace
