// Finding the chat client's profiles, and the account and contact lists built from them.
#include "account_history/CDlgMain.h"

#include "platform/AppData.h"
#include "store/CppSQLite3.h"
#include "store/Statements.h"
#include "ui_DlgMain.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <iostream>
#include <sqlite3.h>

namespace {

// Each author's first rows are looked at for a display name, in the order the database returns them.
constexpr int kRowsPerAuthor = 12;

// Every author's rows in the order a lookup by author returns them (a full scan goes in rowid order).
const QString kAuthorsAndDisplayNames = QStringLiteral("select author, from_dispname from Messages order by rowid");
// A table declared WITHOUT ROWID has no rowid to order by; its scan goes in primary-key order, as a lookup by
// author does there.
const QString kAuthorsAndDisplayNamesWithoutRowid = QStringLiteral("select author, from_dispname from Messages");

CppSQLite3Query OpenDisplayNameScan(CppSQLite3DB& db) {
    try {
        return db.OpenQuery(kAuthorsAndDisplayNames);
    } catch (const CppSQLite3Exception& e) {
        // A missing rowid fails the preparation (SQLITE_ERROR); any other fault of that kind fails again below.
        if (e.Code() != SQLITE_ERROR)
            throw;
    }
    return db.OpenQuery(kAuthorsAndDisplayNamesWithoutRowid);
}

void ReportDiscoveryError(const CppSQLite3Exception& e) {
    std::cerr << e.Code() << ":" << e.MessageString().toStdString() << std::endl;
}

} // namespace

void CDlgMain::DiscoverProfiles() {
    const QString dataFolder = ChatClientDataFolder();
    if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isDir())
        return;

    const QDir dir(dataFolder);
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& folder : folders) {
        const QString databasePath = QDir::toNativeSeparators(dir.filePath(folder + QStringLiteral("/main.db")));
        if (!QFileInfo::exists(databasePath))
            continue;
        ui->dataFolderLabel->setText(QDir::toNativeSeparators(dataFolder));
        // A profile that cannot be read is left out; the others are still found.
        AddProfile(dataFolder, folder, databasePath);
    }

    if (ui->accountList->count() > 0) {
        ui->accountList->setCurrentIndex(0);
        OnAccountChange();
    }
}

bool CDlgMain::AddProfile(const QString&, const QString& folderName, const QString& databasePath) {
    const int position = ui->accountList->count();
    const size_t contactsBefore = contactRecords.size();
    try {
        CppSQLite3DB db;
        db.Open(databasePath);
        std::vector<Contacts> found = ReadContacts(db, position);
        contactRecords.insert(contactRecords.end(), found.begin(), found.end());
        const QSet<QString> authors = NamesOf(found);
        LookUpDisplayNames(db, &authors);
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        // The lookup changes nothing before it has read the whole database, so only the new records go.
        contactRecords.resize(contactsBefore);
        ReportDiscoveryError(e);
        return false;
    }
    ui->accountList->addItem(folderName);
    accountRecords.push_back(Accounts{databasePath, folderName, position});
    return true;
}

QSet<QString> CDlgMain::NamesOf(const std::vector<Contacts>& records) {
    QSet<QString> names;
    for (const Contacts& record : records)
        names.insert(record.name);
    return names;
}

std::vector<Contacts> CDlgMain::ReadContacts(CppSQLite3DB& db, int accountIndex) {
    std::vector<Contacts> found;
    CppSQLite3Query q = db.OpenQuery(Statements::kSelectAuthors);
    while (!q.AtEnd()) {
        const QString author = q.ColumnString(0);
        if (!author.isEmpty()) {
            Contacts record;
            record.name = author;
            record.accountIndex = accountIndex;
            found.push_back(record);
        }
        q.Advance();
    }
    return found;
}

// One pass over the database instead of one query per record: for every name its first rows are examined, and the
// first display name that is non-empty and differs from the name wins. A record for which no row qualifies keeps
// its previous display name.
void CDlgMain::LookUpDisplayNames(CppSQLite3DB& db, const QSet<QString>* authorsOfDb) {
    struct Lookup {
        int rowsSeen = 0;
        bool done = false;
        QString displayName;
    };
    QHash<QString, Lookup> lookups;
    // A name that is no author of this database finds no row; the scan ends once every other name is settled.
    for (const Contacts& record : contactRecords) {
        if (!authorsOfDb || authorsOfDb->contains(record.name))
            lookups.insert(record.name, Lookup{});
    }
    qsizetype pending = lookups.size();

    CppSQLite3Query q = OpenDisplayNameScan(db);
    while (pending > 0 && !q.AtEnd()) {
        const auto it = lookups.find(q.ColumnString(0));
        if (it != lookups.end() && !it->done) {
            const QString displayName = q.ColumnString(1);
            if (!displayName.isEmpty() && displayName != it.key()) {
                it->displayName = displayName;
                it->done = true;
            } else if (++it->rowsSeen >= kRowsPerAuthor) {
                it->done = true;
            }
            if (it->done)
                --pending;
        }
        q.Advance();
    }

    for (Contacts& record : contactRecords) {
        const auto it = lookups.constFind(record.name);
        if (it != lookups.constEnd() && !it->displayName.isEmpty())
            record.displayName = it->displayName;
    }
}

void CDlgMain::OnAccountChange() {
    const int selected = SelectedAccount();
    if (selected < 0 || selected >= static_cast<int>(accountRecords.size()))
        return;
    const Accounts& account = accountRecords[selected];

    QComboBox* contacts = ui->contactList;
    contacts->clear();
    for (Contacts& record : contactRecords) {
        if (record.accountIndex != selected || record.name == account.accountName)
            continue;
        contacts->addItem(record.name + QStringLiteral(" (") + record.displayName + QLatin1Char(')'));
        record.listIndex = contacts->count() - 1;
    }
    contacts->setCurrentIndex(-1);
}
