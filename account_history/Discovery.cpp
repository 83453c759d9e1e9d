// Finding the chat client's profiles, and the account and contact lists built from them.
#include "account_history/AccountHistoryPage.h"

#include "account_history/ContactReading.h"
#include "platform/AppData.h"
#include "store/DatabaseClasses.h"
#include "ui_AccountHistoryPage.h"

#include <QDir>
#include <QFileInfo>
#include <iostream>

namespace {

void ReportDiscoveryError(const DatabaseError& e) {
    std::cerr << e.Code() << ":" << e.MessageString().toStdString() << std::endl;
}

} // namespace

void AccountHistoryPage::DiscoverProfiles() {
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

bool AccountHistoryPage::AddProfile(const QString&, const QString& folderName, const QString& databasePath) {
    const int position = ui->accountList->count();
    const size_t contactsBefore = contactRecords.size();
    try {
        Database db;
        db.Open(databasePath);
        std::vector<ContactRecord> found = ReadContacts(db, position);
        contactRecords.insert(contactRecords.end(), found.begin(), found.end());
        const QSet<QString> authors = NamesOf(found);
        LookUpDisplayNames(db, &authors);
        db.Close();
    } catch (const DatabaseError& e) {
        // The lookup changes nothing before it has read the whole database, so only the new records go.
        contactRecords.resize(contactsBefore);
        ReportDiscoveryError(e);
        return false;
    }
    ui->accountList->addItem(folderName);
    accountRecords.push_back(AccountRecord{databasePath, folderName, position});
    return true;
}

void AccountHistoryPage::LookUpDisplayNames(Database& db, const QSet<QString>* authorsOfDb) {
    FillDisplayNames(db, contactRecords, authorsOfDb);
}

void AccountHistoryPage::OnAccountChange() {
    const int selected = SelectedAccount();
    if (selected < 0 || selected >= static_cast<int>(accountRecords.size()))
        return;
    const AccountRecord& account = accountRecords[selected];

    QComboBox* contacts = ui->contactList;
    contacts->clear();
    for (ContactRecord& record : contactRecords) {
        if (record.accountIndex != selected || record.name == account.accountName)
            continue;
        contacts->addItem(record.name + QStringLiteral(" (") + record.displayName + QLatin1Char(')'));
        record.listIndex = contacts->count() - 1;
    }
    contacts->setCurrentIndex(-1);
}
