// Deleting the history exchanged with one contact, whole or between two dates.
#include "account_history/CDlgMain.h"

#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "store/CppSQLite3.h"
#include "store/Dates.h"
#include "store/Statements.h"
#include "ui_DlgMain.h"

#include <optional>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

} // namespace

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

    // The first failure, told to the user once the cursor is back; any failure keeps the contact listed.
    QString failure;
    {
        WaitCursor wait;
        CppSQLite3DB db;
        bool ready = false;
        try {
            db.Open(account.databasePath);
            // Deleted text is overwritten in the file, not only unlinked.
            if (const int code = db.ExecuteCommand(Statements::kSecureDelete); code != 0)
                throw CppSQLite3Exception(code, u"Deleted text could not be set to be overwritten");
            ready = true;
        } catch (const CppSQLite3Exception& e) {
            failure = e.MessageString();
        }

        if (ready) {
            const QString statements[] = {Statements::DeleteByPartner(between), Statements::DeleteByChatname(between),
                                          Statements::DeleteByAuthor(between)};
            for (const QString& sql : statements) {
                std::vector<SqlValue> values{SqlValue::Text(name)};
                if (between) {
                    values.push_back(SqlValue::Int(range.lowBound));
                    values.push_back(SqlValue::Int(range.highBound));
                }
                try {
                    // Each statement runs to completion in its own automatic transaction; the next runs regardless.
                    CppSQLite3Query q = db.OpenQuery(sql, values);
                } catch (const CppSQLite3Exception& e) {
                    if (failure.isEmpty())
                        failure = e.MessageString();
                }
            }
        }

        if (!between && failure.isEmpty()) {
            contactRecords.erase(contact);
            OnAccountChange();
        }
        historyChanged = 1;

        try {
            db.Close();
        } catch (const CppSQLite3Exception&) {
            // The destructor releases the connection.
        }
    }

    if (!failure.isEmpty())
        prompts.MessageBox(this, failure, kTalvoro, PromptButtons::Ok, PromptIcon::Error);
}
