// Deleting the history exchanged with one contact, whole or between two dates.
#include "account_history/HistoryDeletion.h"

#include "account_history/AccountHistoryPage.h"

#include "platform/JobRunner.h"
#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "store/DatabaseClasses.h"
#include "store/Dates.h"
#include "store/DeletingTransaction.h"
#include "store/FailureWords.h"
#include "store/Statements.h"
#include "ui_AccountHistoryPage.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

void Watch(Database& db, JobContext* context) {
    if (context == nullptr)
        return;
    db.StopWhen(&context->StopFlag());
    db.ReportWaitingTo(&context->WaitingFlag());
}

std::vector<SqlValue> Parameters(const QString& name, const std::optional<DateRange>& range) {
    std::vector<SqlValue> values{SqlValue::Text(name)};
    if (range) {
        values.push_back(SqlValue::Int(range->low));
        values.push_back(SqlValue::Int(range->high));
    }
    return values;
}

QString NoSuchFile(const QString& path) {
    return QStringLiteral("The database file %1 does not exist any more.").arg(QDir::toNativeSeparators(path));
}

} // namespace

HistoryDeletion DeleteContactHistory(const QString& databasePath, const QString& name,
                                     const std::optional<DateRange>& range, qint64 mostMessages, int busyTimeoutMs,
                                     JobContext* context) {
    HistoryDeletion outcome;
    // Opening would create a missing file.
    if (!QFileInfo(databasePath).isFile()) {
        outcome.reason = NoSuchFile(databasePath);
        return outcome;
    }
    Database db;
    db.ApplyBusyTimeout(busyTimeoutMs);
    Watch(db, context);
    bool inTransaction = false;
    try {
        BeginDeleting(db, databasePath);
        inTransaction = true;
        const std::vector<SqlValue> values = Parameters(name, range);
        qint64 deleted = 0;
        for (const QString& sql : {Statements::DeleteByPartner(bool(range)), Statements::DeleteByChatname(bool(range)),
                                   Statements::DeleteByAuthor(bool(range))}) {
            Query q = db.OpenQuery(sql, values);
            deleted += db.LastChanges();
        }
        if (context != nullptr && context->Stopped())
            throw DatabaseError(SQLITE_INTERRUPT, u"interrupted");
        // Messages written since the question were not in the count the user agreed to.
        if (mostMessages >= 0 && deleted > mostMessages) {
            RollBackQuietly(db);
            outcome.result = HistoryDeletion::Result::Changed;
            return outcome;
        }
        // A commit that finds readers still holding the file returns SQLITE_BUSY and leaves the transaction open.
        RunCommand(db, Statements::kCommitTransaction);
        outcome.result = HistoryDeletion::Result::Deleted;
        outcome.deleted = deleted;
        if (context != nullptr)
            context->Progress(1, 1);
        return outcome;
    } catch (const DatabaseError& e) {
        if (inTransaction)
            RollBackQuietly(db);
        if (context != nullptr && context->Stopped()) {
            outcome.result = HistoryDeletion::Result::Cancelled;
        } else {
            outcome.result = HistoryDeletion::Result::Failed;
            outcome.reason = FailureWords::Reason(e);
        }
        return outcome;
    }
}

qint64 CountContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                           QString* reason, int busyTimeoutMs, JobContext* context) {
    if (!QFileInfo(databasePath).isFile()) {
        if (reason)
            *reason = NoSuchFile(databasePath);
        return -1;
    }
    try {
        Database db;
        db.ApplyBusyTimeout(busyTimeoutMs);
        Watch(db, context);
        db.Open(databasePath);
        Query q = db.OpenQuery(Statements::CountContactHistory(bool(range)), Parameters(name, range));
        return q.AtEnd() ? 0 : q.ColumnInt64(0, 0);
    } catch (const DatabaseError& e) {
        if (reason)
            *reason = FailureWords::Reason(e);
        return -1;
    }
}

bool AccountHistoryPage::ComputeDeletionRange(Range& range) const {
    const std::optional<DateRange> bounds = RangeBounds(RangeStart(), RangeEnd());
    if (!bounds)
        return false;
    range.lowBound = bounds->low;
    range.highBound = bounds->high;
    return true;
}

void AccountHistoryPage::OnDeleteHistory() {
    if (IsBusy())
        return;
    const int selectedAccount = SelectedAccount();
    if (selectedAccount < 0 || selectedAccount >= static_cast<int>(accountRecords.size()))
        return;
    const AccountRecord account = accountRecords[selectedAccount];

    const int selectedContact = SelectedContact();
    if (selectedContact < 0)
        return;
    auto contact = std::find_if(contactRecords.begin(), contactRecords.end(), [&](const ContactRecord& record) {
        return record.listIndex == selectedContact && record.accountIndex == account.listIndex;
    });
    if (contact == contactRecords.end())
        return;
    const QString name = contact->name;
    const QString question = QStringLiteral("Are you sure you want to delete the history with this contact ?");

    const bool between = IsBetweenChecked();
    Range range;
    if (between && !ComputeDeletionRange(range)) {
        // Nothing can be counted or deleted; the question still comes first, as for any deletion.
        if (prompts.MessageBox(this, question, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                               PromptIcon::Warning) != PromptAnswer::Ok)
            return;
        prompts.MessageBox(this,
                           QStringLiteral("A chosen date cannot be used: only dates from 1970 to early 2038 can be "
                                          "compared with the message times. Nothing was deleted."),
                           kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    std::optional<DateRange> bounds;
    if (between)
        bounds = DateRange{range.lowBound, range.highBound};

    // The question says how much goes: counted first, with the deletion's own conditions.
    QString shown = ui->contactList->currentText();
    if (shown.isEmpty())
        shown = name;
    QString what = QStringLiteral("with %1").arg(shown);
    if (between)
        what += QStringLiteral(" from %1 to %2").arg(ui->rangeStartEdit->text(), ui->rangeEndEdit->text());
    struct Counted {
        qint64 count = -1;
        QString reason;
    };
    auto counted = std::make_shared<Counted>();
    const QString path = account.databasePath;
    const int timeoutMs = busyTimeoutMs;
    StartJob(
        QStringLiteral("Counting the messages %1…").arg(what),
        [counted, path, name, bounds, timeoutMs](JobContext& context) {
            counted->count = CountContactHistory(path, name, bounds, &counted->reason, timeoutMs, &context);
        },
        [this, counted, question, what, path, name, bounds, between](bool stopped) {
            if (stopped || stopping)
                return;
            if (counted->count < 0) {
                prompts.MessageBox(this, FailureWords::NothingDeleted(counted->reason), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Warning);
                return;
            }
            const QString text = QStringLiteral("%1\n%2 message(s) %3 will be deleted.")
                                     .arg(question, QLocale::system().toString(counted->count), what);
            if (prompts.MessageBox(this, text, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                                   PromptIcon::Warning) != PromptAnswer::Ok ||
                stopping)
                return;
            RunHistoryDeletion(path, name, bounds, between, what, counted->count);
        },
        FailureWords::NothingDeleted(QStringLiteral("The messages could not be counted: %1.")));
}

void AccountHistoryPage::RunHistoryDeletion(const QString& path, const QString& name,
                                            const std::optional<DateRange>& bounds, bool between, const QString& what,
                                            qint64 counted) {
    auto outcome = std::make_shared<HistoryDeletion>();
    const int timeoutMs = busyTimeoutMs;
    const int account = SelectedAccount();
    StartJob(
        QStringLiteral("Deleting the messages %1…").arg(what),
        [outcome, path, name, bounds, counted, timeoutMs](JobContext& context) {
            *outcome = DeleteContactHistory(path, name, bounds, counted, timeoutMs, &context);
        },
        [this, outcome, name, between, account](bool stopped) {
            if (stopping)
                return;
            switch (outcome->result) {
            case HistoryDeletion::Result::Cancelled:
                prompts.MessageBox(this, QStringLiteral("Nothing was deleted."), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Information);
                return;
            case HistoryDeletion::Result::Changed:
                prompts.MessageBox(
                    this, QStringLiteral("The history changed since the question: nothing was deleted. Try again."),
                    kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
                return;
            case HistoryDeletion::Result::Failed:
                prompts.MessageBox(this, FailureWords::NothingDeleted(outcome->reason), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Warning);
                return;
            case HistoryDeletion::Result::Deleted:
                break;
            }
            historyChanged = 1;
            // Cancel came once everything was committed: the user must know it happened all the same.
            if (stopped)
                prompts.MessageBox(this,
                                   QStringLiteral("The deletion had already finished: %1 messages were deleted.")
                                       .arg(QLocale::system().toString(outcome->deleted)),
                                   kTalvoro, PromptButtons::Ok, PromptIcon::Information);
            // The whole history is gone: the contact leaves the list.
            if (between || account < 0 || account >= int(accountRecords.size()))
                return;
            const int accountIndex = accountRecords[size_t(account)].listIndex;
            const auto contact =
                std::find_if(contactRecords.begin(), contactRecords.end(),
                             [&](const ContactRecord& c) { return c.name == name && c.accountIndex == accountIndex; });
            if (contact != contactRecords.end()) {
                contactRecords.erase(contact);
                OnAccountChange();
            }
        },
        FailureWords::NothingDeleted(QStringLiteral("The deletion could not be finished: %1.")));
}
