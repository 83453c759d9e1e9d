#include "account_history/Discovery.h"

#include "account_history/ContactReading.h"
#include "store/DatabaseClasses.h"

#include <QDir>
#include <QFileInfo>
#include <iostream>

namespace {

void ReportDiscoveryError(const DatabaseError& e) {
    std::cerr << e.Code() << ":" << e.MessageString().toStdString() << std::endl;
}

// Adds one profile; false (and nothing added) when its database cannot be read.
bool AddProfile(DiscoveredAccounts& found, const QString& folderName, const QString& databasePath) {
    const int position = int(found.accounts.size());
    const size_t contactsBefore = found.contacts.size();
    try {
        Database db;
        db.Open(databasePath);
        std::vector<ContactRecord> contacts = ReadContacts(db, position);
        found.contacts.insert(found.contacts.end(), contacts.begin(), contacts.end());
        const QSet<QString> authors = NamesOf(contacts);
        // Contacts of the same name in accounts found earlier take this database's display name too.
        FillDisplayNames(db, found.contacts, &authors);
        db.Close();
    } catch (const DatabaseError& e) {
        // The lookup changes nothing before it has read the whole database, so only the new records go.
        found.contacts.resize(contactsBefore);
        ReportDiscoveryError(e);
        return false;
    }
    found.accounts.push_back(AccountRecord{databasePath, folderName, position, nullptr});
    return true;
}

} // namespace

DiscoveredAccounts FindAccounts(const QString& dataFolder) {
    DiscoveredAccounts found;
    if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isDir())
        return found;

    const QDir dir(dataFolder);
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& folder : folders) {
        const QString databasePath = QDir::toNativeSeparators(dir.filePath(folder + QStringLiteral("/main.db")));
        if (!QFileInfo::exists(databasePath))
            continue;
        found.dataFolder = QDir::toNativeSeparators(dataFolder);
        AddProfile(found, folder, databasePath);
    }
    return found;
}
