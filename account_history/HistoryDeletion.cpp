// Deleting the history exchanged with one contact, whole or between two dates.
#include "account_history/HistoryDeletion.h"

#include "account_history/CDlgMain.h"

#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "store/CppSQLite3.h"
#include "store/Dates.h"
#include "store/Statements.h"
#include "ui_DlgMain.h"

#include <QFileInfo>
#include <optional>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

// A command's result code other than 0 fails like a statement that throws.
void Run(CppSQLite3DB& db, const QString& sql) {
    if (const int code = db.ExecuteCommand(sql); code != 0) {
        const QString text = db.LastErrorMessage();
        throw CppSQLite3Exception(code, reinterpret_cast<const char16_t*>(text.utf16()));
    }
}

} // namespace

QString DeleteContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                             int busyTimeoutMs) {
    // Opening would create a missing file.
    if (!QFileInfo(databasePath).isFile())
        return QStringLiteral("%1: no such file").arg(databasePath);
    CppSQLite3DB db;
    db.ApplyBusyTimeout(busyTimeoutMs);
    bool inTransaction = false;
    try {
        db.Open(databasePath);
        // Deleted text is overwritten in the file, not only unlinked.
        Run(db, Statements::kSecureDelete);
        // The write lock is taken here, so a busy database costs one wait and nothing has been deleted yet.
        Run(db, Statements::kBeginImmediate);
        inTransaction = true;
        std::vector<SqlValue> values{SqlValue::Text(name)};
        if (range) {
            values.push_back(SqlValue::Int(range->low));
            values.push_back(SqlValue::Int(range->high));
        }
        for (const QString& sql : {Statements::DeleteByPartner(bool(range)), Statements::DeleteByChatname(bool(range)),
                                   Statements::DeleteByAuthor(bool(range))})
            CppSQLite3Query q = db.OpenQuery(sql, values);
        // A commit that finds readers still holding the file returns SQLITE_BUSY and leaves the transaction open.
        Run(db, Statements::kCommitTransaction);
        return QString();
    } catch (const CppSQLite3Exception& e) {
        if (inTransaction) {
            try {
                db.ExecuteCommand(Statements::kRollbackTransaction);
            } catch (const CppSQLite3Exception&) {
                // SQLite already rolled the transaction back; closing the connection would do it too.
            }
        }
        return e.MessageString();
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

    if (prompts.MessageBox(this, QStringLiteral("Are you sure you want to delete the history with this contact ?"),
                           QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                           PromptIcon::Warning) != PromptAnswer::Ok)
        return;

    const bool between = IsBetweenChecked();
    Range range;
    if (between && !ComputeDeletionRange(range)) {
        prompts.MessageBox(this,
                           QStringLiteral("A chosen date cannot be used: only dates from 1970 to early 2038 can be "
                                          "compared with the message times. Nothing was deleted."),
                           kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }

    QString failure;
    {
        WaitCursor wait;
        std::optional<DateRange> bounds;
        if (between)
            bounds = DateRange{range.lowBound, range.highBound};
        failure = DeleteContactHistory(account.databasePath, name, bounds);
        // Nothing was deleted after a failure: the contact stays listed.
        if (!between && failure.isEmpty()) {
            contactRecords.erase(contact);
            OnAccountChange();
        }
        historyChanged = 1;
    }

    if (!failure.isEmpty())
        prompts.MessageBox(this, failure, kTalvoro, PromptButtons::Ok, PromptIcon::Error);
}
