#include "bench/BenchArchiveDelete.h"

#include "bench/BenchPageRig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// Deleting from a chat export as the user does, on a fresh copy of it each run (never the file given): a contact's
// whole history on the Account History page, and every tenth message through Delete Selected. Each writes the
// export anew without them and the media only they showed, and overwrites the old file's bytes; archive_rewrite is the
// contact deletion's job alone. Beside them, cp and sync of the same file.
namespace {

// cp and sync of the export into scratch, in seconds.
double CopyAndSync(const QString& path, const QString& scratch) {
    const QString target = QDir(scratch).filePath(QStringLiteral("copy-") + QFileInfo(path).fileName());
    const double seconds = SecondsOf([&] {
        QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync"), path, target});
    });
    QFile::remove(target);
    return seconds;
}

// Opens the copy through Browse and shows its messages; false when nothing was listed.
bool Open(AccountHistoryPage& main, SingleEntriesPage& page, ScriptedPrompts& prompts, const QString& copy) {
    prompts.paths.push_back(copy);
    ClickButton(main, "browseButton");
    RunLoopUntil([&] { return !main.IsBusy(); });
    page.ShowAccount(&main);
    RunLoopUntil([&] { return !page.IsBusy(); });
    return page.Messages().Count() > 0;
}

// The told result: "N messages and M files were removed from <file>.", or whatever came instead; on the first run
// also what was asked and told, so the figures say how much went.
void CheckTold(const ScriptedPrompts& prompts, const char* what, int run) {
    if (prompts.asked.empty() || !prompts.asked.back().text.contains(QLatin1String("were removed from"))) {
        std::fprintf(stderr, "archive: %s ended with: %s\n", what,
                     prompts.asked.empty() ? "nothing" : qPrintable(prompts.asked.back().text));
        return;
    }
    if (run == 0 && prompts.asked.size() >= 2)
        std::fprintf(stderr, "archive: %s: %s / %s\n", what,
                     qPrintable(prompts.asked[prompts.asked.size() - 2].text.section(QLatin1Char('\n'), -1)),
                     qPrintable(prompts.asked.back().text));
}

} // namespace

void RunArchiveDeletes(const BenchOptions& options, const QString& path) {
    QTemporaryDir scratch(QDir(options.workDir).filePath(QStringLiteral("archive-delete-XXXXXX")));
    std::vector<double> copies, contact, tenth, rewrite;
    StallRuns contactStalls, tenthStalls;
    for (int run = 0; run < options.runs; ++run) {
        copies.push_back(CopyAndSync(path, scratch.path()));
        const QString copy = scratch.filePath(QFileInfo(path).fileName());
        QFile::remove(copy);
        if (!QFile::copy(path, copy)) {
            std::fprintf(stderr, "archive: %s could not be copied\n", qPrintable(path));
            return;
        }
        ScriptedPrompts prompts;
        AccountHistoryPage main(prompts);
        SingleEntriesPage page(prompts);
        page.Initialize();
        if (!Open(main, page, prompts, copy)) {
            std::fprintf(stderr, "archive: %s listed no messages\n", qPrintable(copy));
            return;
        }

        main.findChild<QComboBox*>(QStringLiteral("contactList"))->setCurrentIndex(0);
        prompts.answers = {PromptAnswer::Ok};
        Settle();
        LoopGapProbe contactProbe;
        JobWatch watch(AccountHistoryPageAccess::Jobs(main), contactProbe);
        contactProbe.Start();
        contact.push_back(SecondsOf([&] {
            main.DeleteChosenHistory();
            RunLoopUntil([&] { return !main.IsBusy(); });
        }));
        contactStalls.Stop(contactProbe);
        // The count, then the deletion: the rewrite's own time.
        if (watch.jobs.size() == 2)
            rewrite.push_back(watch.jobs[1].OwnMs() / 1000.0);
        CheckTold(prompts, "the contact's deletion", run);

        page.ShowAccount(&main);
        RunLoopUntil([&] { return !page.IsBusy(); });
        SelectEveryTenthRow(page);
        prompts.answers = {PromptAnswer::Ok};
        Settle();
        LoopGapProbe tenthProbe;
        tenthProbe.Start();
        tenth.push_back(SecondsOf([&] {
            ClickButton(page, "deleteButton");
            RunLoopUntil([&] { return !page.IsBusy(); });
        }));
        tenthStalls.Stop(tenthProbe);
        CheckTold(prompts, "Delete Selected", run);
        QFile::remove(copy);
    }
    PrintFigure("archive_cp_sync", Median(copies), "s");
    PrintFigure("archive_delete_contact", Median(contact), "s");
    PrintFigure("archive_rewrite", Median(rewrite), "s");
    PrintFigure("archive_delete_10pct", Median(tenth), "s");
    contactStalls.Print("ui_block_archive_delete_contact");
    tenthStalls.Print("ui_block_archive_delete_10pct");
}
