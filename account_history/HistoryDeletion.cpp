// Deleting the history exchanged with one contact, whole or between two dates.
#include "account_history/HistoryDeletion.h"

#include "account_history/CDlgMain.h"

#include "platform/JobRunner.h"
#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "store/CppSQLite3.h"
#include "store/Dates.h"
#include "store/DeletingTransaction.h"
#include "store/Statements.h"
#include "ui_DlgMain.h"

#include <QFileInfo>
#include <QLocale>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

void Watch(CppSQLite3DB& db, JobContext* context) {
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

} // namespace

QString DeleteContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                             int busyTimeoutMs, JobContext* context, bool* cancelled) {
    if (cancelled)
        *cancelled = false;
    // Opening would create a missing file.
    if (!QFileInfo(databasePath).isFile())
        return QStringLiteral("%1: no such file").arg(databasePath);
    CppSQLite3DB db;
    db.ApplyBusyTimeout(busyTimeoutMs);
    Watch(db, context);
    bool inTransaction = false;
    try {
        BeginDeleting(db, databasePath);
        inTransaction = true;
        const std::vector<SqlValue> values = Parameters(name, range);
        for (const QString& sql : {Statements::DeleteByPartner(bool(range)), Statements::DeleteByChatname(bool(range)),
                                   Statements::DeleteByAuthor(bool(range))})
            CppSQLite3Query q = db.OpenQuery(sql, values);
        if (context != nullptr && context->Stopped())
            throw CppSQLite3Exception(SQLITE_INTERRUPT, u"interrupted");
        // A commit that finds readers still holding the file returns SQLITE_BUSY and leaves the transaction open.
        RunCommand(db, Statements::kCommitTransaction);
        return QString();
    } catch (const CppSQLite3Exception& e) {
        if (inTransaction)
            RollBackQuietly(db);
        if (cancelled && context != nullptr && context->Stopped())
            *cancelled = true;
        return e.MessageString();
    }
}

qint64 CountContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                           QString* errorText, int busyTimeoutMs, JobContext* context) {
    if (!QFileInfo(databasePath).isFile()) {
        if (errorText)
            *errorText = QStringLiteral("%1: no such file").arg(databasePath);
        return -1;
    }
    try {
        CppSQLite3DB db;
        db.ApplyBusyTimeout(busyTimeoutMs);
        Watch(db, context);
        db.Open(databasePath);
        CppSQLite3Query q = db.OpenQuery(Statements::CountContactHistory(bool(range)), Parameters(name, range));
        return q.AtEnd() ? 0 : q.ColumnInt64(0, 0);
    } catch (const CppSQLite3Exception& e) {
        if (errorText)
            *errorText = e.MessageString();
        return -1;
    }
}

bool CDlgMain::ComputeDeletionRange(Range& range) const {
    const std::optional<DateRange> bounds = RangeBounds(RangeStart(), RangeEnd());
    if (!bounds)
        return false;
    range.lowBound = bounds->low;
    range.highBound = bounds->high;
    return true;
}

void CDlgMain::OnDeleteHistory() {
    if (IsBusy())
        return;
    const int selectedAccount = SelectedAccount();
    if (selectedAccount < 0 || selectedAccount >= static_cast<int>(accountRecords.size()))
        return;
    const Accounts account = accountRecords[selectedAccount];

    const int selectedContact = SelectedContact();
    if (selectedContact < 0)
        return;
    auto contact = std::find_if(contactRecords.begin(), contactRecords.end(), [&](const Contacts& record) {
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
        QString errorText;
    };
    auto counted = std::make_shared<Counted>();
    const QString path = account.databasePath;
    const int timeoutMs = busyTimeoutMs;
    StartJob(
        QStringLiteral("Counting the messages %1…").arg(what),
        [counted, path, name, bounds, timeoutMs](JobContext& context) {
            counted->count = CountContactHistory(path, name, bounds, &counted->errorText, timeoutMs, &context);
        },
        [this, counted, question, what, path, name, bounds, between](bool stopped) {
            if (stopped || stopping)
                return;
            if (counted->count < 0) {
                prompts.MessageBox(this, counted->errorText, kTalvoro, PromptButtons::Ok, PromptIcon::Error);
                return;
            }
            const QString text = QStringLiteral("%1\n%2 message(s) %3 will be deleted.")
                                     .arg(question, QLocale::system().toString(counted->count), what);
            if (prompts.MessageBox(this, text, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                                   PromptIcon::Warning) != PromptAnswer::Ok)
                return;
            RunHistoryDeletion(path, name, bounds, between, what);
        });
}

void CDlgMain::RunHistoryDeletion(const QString& path, const QString& name, const std::optional<DateRange>& bounds,
                                  bool between, const QString& what) {
    struct Outcome {
        QString failure;
        bool cancelled = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const int timeoutMs = busyTimeoutMs;
    const int account = SelectedAccount();
    StartJob(
        QStringLiteral("Deleting the messages %1…").arg(what),
        [outcome, path, name, bounds, timeoutMs](JobContext& context) {
            outcome->failure = DeleteContactHistory(path, name, bounds, timeoutMs, &context, &outcome->cancelled);
        },
        [this, outcome, name, between, account](bool) {
            if (stopping)
                return;
            if (outcome->cancelled) {
                prompts.MessageBox(this, QStringLiteral("Nothing was deleted."), kTalvoro, PromptButtons::Ok,
                                   PromptIcon::Information);
                return;
            }
            historyChanged = 1;
            if (!outcome->failure.isEmpty()) {
                prompts.MessageBox(this, outcome->failure, kTalvoro, PromptButtons::Ok, PromptIcon::Error);
                return;
            }
            // The whole history is gone: the contact leaves the list (nothing was deleted after a failure).
            if (between || account < 0 || account >= int(accountRecords.size()))
                return;
            const int accountIndex = accountRecords[size_t(account)].listIndex;
            const auto contact = std::find_if(contactRecords.begin(), contactRecords.end(), [&](const Contacts& c) {
                return c.name == name && c.accountIndex == accountIndex;
            });
            if (contact != contactRecords.end()) {
                contactRecords.erase(contact);
                OnAccountChange();
            }
        });
}
