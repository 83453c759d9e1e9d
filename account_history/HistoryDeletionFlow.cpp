/*
 * Takes the user through deleting one contact's history in two jobs with a question between them.
 * Start counts the messages, asks with that count, and on Ok hands choice and count to Delete,
 * which runs the deletion and reports its result. Each job writes into a shared object that its
 * finishing lambda reads. Whether the choice carries a chatExport decides, in both jobs, between
 * the export functions and the database functions. The deleted signal ends a successful run; other
 * endings send nothing.
 */
#include "account_history/HistoryDeletionFlow.h"

#include "account_history/ExportHistoryDeletion.h"
#include "account_history/HistoryDeletion.h"
#include "controls/PageWork.h"
#include "platform/Prompts.h"
#include "store/FailureWords.h"

#include <QLocale>
#include <QStringList>
#include <memory>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");
const QString kQuestion = QStringLiteral("Are you sure you want to delete the history with this contact ?");

} // namespace

// The flow keeps two references and a plain pointer and owns none of them, so all three must
// outlive it and its jobs.
HistoryDeletionFlow::HistoryDeletionFlow(Prompts& prompts, PageWork& jobs, QWidget* page)
    : prompts(prompts), jobs(jobs), page(page) {}

void HistoryDeletionFlow::Start(const HistoryChoice& choice) {
    // This has to be settled before any counting: the count and deletion functions read empty
    // bounds as the whole history, so going on would offer, and then delete, everything instead of
    // a span of dates.
    if (choice.between && !choice.bounds) {
        // Nothing can be counted or deleted; the question still comes first, as for any deletion.
        if (prompts.MessageBox(page, kQuestion, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                               PromptIcon::Warning) != PromptAnswer::Ok)
            return;
        prompts.MessageBox(page,
                           QStringLiteral("A chosen date cannot be used: only dates from 1970 to early 2038 can be "
                                          "compared with the message times. Nothing was deleted."),
                           kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }

    // The question says how much goes: counted first, with the deletion's own conditions.
    struct Counted {
        // Starts at the value that means failure, so a count that was never filled in cannot pass
        // for an empty history.
        qint64 count = -1;
        qint64 ownInGroupChats = 0;
        QString reason;
        QString files; // in a chat export, the media that go too
    };
    // Shared by the two lambdas, which also hold their own copies of choice, so neither depends on
    // locals of Start.
    auto counted = std::make_shared<Counted>();
    jobs.Start(
        QStringLiteral("Counting the messages %1…").arg(choice.what),
        [counted, choice](JobContext& context) {
            // The export count gets no context, so it does not see a stop request itself; the
            // finishing lambda learns of one through stopped.
            counted->count = choice.chatExport ? CountExportHistory(choice, &counted->files)
                                               : CountContactHistory(choice.databasePath, choice.name, choice.bounds,
                                                                     &counted->reason, choice.busyTimeoutMs, &context,
                                                                     &counted->ownInGroupChats);
        },
        [this, counted, choice](bool stopped) {
            if (stopped || jobs.Stopping())
                return;
            // Zero is not a failure: the question is then asked about 0 messages.
            if (counted->count < 0) {
                prompts.MessageBox(page, FailureWords::NothingDeleted(counted->reason), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Warning);
                return;
            }
            const QString what =
                counted->files.isEmpty() ? choice.what : QStringLiteral("%1 and %2").arg(choice.what, counted->files);
            // The three values go into a single arg call, which does not search inserted text
            // again, so a "%1" in a contact's name stays as it is. With 12 messages and files the
            // line reads "12 message(s) with Anna and 38 files (212 MB) will be deleted."
            QString text = QStringLiteral("%1\n%2 message(s) %3 will be deleted.")
                               .arg(kQuestion, QLocale::system().toString(counted->count), what);
            if (counted->ownInGroupChats > 0)
                text += QStringLiteral("\n%1 of them are the contact's own messages in group chats; the other "
                                       "people's messages there are kept.")
                            .arg(QLocale::system().toString(counted->ownInGroupChats));
            // Stopping is asked after the box has closed, because the page may have begun to shut
            // down while the question was open; even an Ok must not start the deletion then.
            if (prompts.MessageBox(page, text, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                                   PromptIcon::Warning) != PromptAnswer::Ok ||
                jobs.Stopping())
                return;
            // The count goes along as the agreed figure: a database deletion refuses a larger
            // number, an export deletion any other number.
            Delete(choice, counted->count);
        },
        FailureWords::NothingDeleted(QStringLiteral("The messages could not be counted: %1.")));
}

void HistoryDeletionFlow::Delete(const HistoryChoice& choice, qint64 counted) {
    auto outcome = std::make_shared<HistoryDeletion>();
    jobs.Start(
        QStringLiteral("Deleting the messages %1…").arg(choice.what),
        [outcome, choice, counted](JobContext& context) {
            *outcome = choice.chatExport ? DeleteExportHistory(choice, counted, &context)
                                         : DeleteContactHistory(choice.databasePath, choice.name, choice.bounds,
                                                                counted, choice.busyTimeoutMs, &context);
        },
        [this, outcome, choice](bool stopped) {
            // Unlike after the count, stopped alone does not end this silently: the request may
            // have come after the commit, so outcome->result says what really happened.
            if (jobs.Stopping())
                return;
            switch (outcome->result) {
            case HistoryDeletion::Result::Cancelled:
                prompts.MessageBox(page, QStringLiteral("Nothing was deleted."), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Information);
                return;
            case HistoryDeletion::Result::Changed:
                prompts.MessageBox(
                    page, QStringLiteral("The history changed since the question: nothing was deleted. Try again."),
                    kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
                return;
            case HistoryDeletion::Result::Failed:
                prompts.MessageBox(page, FailureWords::NothingDeleted(outcome->reason), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Warning);
                return;
            case HistoryDeletion::Result::Deleted:
                break;
            }
            HistoryChoice done = choice;
            // An export deletion is always followed by a message. A database deletion with no late
            // Cancel and nothing remaining shows none, and the signal alone marks its end.
            if (choice.chatExport) {
                // The file was written anew: the user is told what left it, a late Cancel or not.
                done.chatExport = outcome->chatExport;
                prompts.MessageBox(page, outcome->told, kTalvoro, PromptButtons::Ok, PromptIcon::Information);
            } else if (stopped || !outcome->remains.isEmpty()) {
                // Cancel came once everything was committed: the user must know it happened all the same. What of
                // the deleted text may still be on the disk is told in any case.
                QStringList told;
                if (stopped)
                    told << QStringLiteral("The deletion had already finished: %1 messages were deleted.")
                                .arg(QLocale::system().toString(outcome->deleted));
                if (!outcome->remains.isEmpty())
                    told << outcome->remains;
                prompts.MessageBox(page, told.join(QLatin1Char('\n')), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Information);
            }
            // Reached only for Deleted. done carries the export's new contents, so receivers do
            // not go on with the old ones; for a database it equals choice.
            emit deleted(done);
        },
        FailureWords::NothingDeleted(QStringLiteral("The deletion could not be finished: %1.")));
}
