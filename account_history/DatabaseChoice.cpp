// Working on a database file chosen by the user instead of the discovered profiles.
#include "account_history/CDlgMain.h"

#include "platform/Prompts.h"
#include "store/CppSQLite3.h"
#include "store/Statements.h"
#include "ui_DlgMain.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

void CDlgMain::OnBrowse() {
    const QString filter = QStringLiteral("Database File (*.db)|*.db|All Files (*.*)|%1||").arg(AllFilesPattern());
    const QString chosen = prompts.OpenFileName(this, filter, QStringLiteral(".db"));
    if (chosen.isEmpty())
        return;
    // Opening a missing file would create an empty database in its place.
    const QFileInfo info(chosen);
    if (!info.isFile())
        return;
    const QString path = QDir::toNativeSeparators(info.absoluteFilePath());

    // A failure ends the choice quietly; what was changed up to then stays.
    try {
        CppSQLite3DB db;
        db.Open(path);
        QString owner = FindOwnerName(db);

        ui->accountList->clear();
        ui->contactList->clear();
        accountRecords.clear();
        contactRecords.clear();

        if (owner.isEmpty())
            owner = QStringLiteral("unknownowner");
        ui->dataFolderLabel->setText(path);
        ui->sourceCaption->setText(QStringLiteral("Database file:"));

        ui->accountList->addItem(owner);
        const int position = ui->accountList->count() - 1;
        ui->accountList->setCurrentIndex(-1);
        accountRecords.push_back(Accounts{path, owner, position});

        contactRecords = ReadContacts(db, position);
        const QSet<QString> authors = NamesOf(contactRecords);
        LookUpDisplayNames(db, &authors);

        if (ui->accountList->count() > 0) {
            ui->accountList->setCurrentIndex(0);
            OnAccountChange();
        }
        db.Close();
    } catch (...) {
    }
}

QString CDlgMain::FindOwnerName(CppSQLite3DB& db) {
    QString owner;
    int rows = 0;
    CppSQLite3Query q = db.OpenQuery(Statements::kSelectAccounts);
    while (!q.AtEnd()) {
        ++rows;
        owner = q.ColumnString(0);
        q.Advance();
    }
    if (rows <= 1 && !owner.isEmpty())
        return owner;

    // The owner is the first author who is not one of the contacts.
    QSet<QString> contacts;
    q = db.OpenQuery(Statements::kSelectContacts);
    while (!q.AtEnd()) {
        contacts.insert(q.ColumnString(0));
        q.Advance();
    }
    q = db.OpenQuery(Statements::kSelectAuthors);
    while (!q.AtEnd()) {
        const QString author = q.ColumnString(0);
        if (!author.isEmpty() && !contacts.contains(author))
            return author;
        q.Advance();
    }
    return owner;
}
