#pragma once

#include "account_history/Records.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class Database;
struct ChatExport;

// Everything the page shows for a database file chosen by the user, read before the page changes.
struct DatabaseChoiceResult {
    QString path;                        // the file's full path, native separators
    QString owner;                       // the account name: the owner found, or "unknownowner"
    std::vector<ContactRecord> contacts; // every non-empty author with its display name, all of account 0
    bool failed = false;                 // nothing of the above is usable
    QString errorText;
    std::shared_ptr<const ChatExport> chatExport; // set when the file is a chat export
};

// Reads the chosen file. Touches no widget and no page, so it may run on any thread, and never throws.
// Once *stop turns true the reading gives up and the result fails; *waiting is true while it waits for a lock
// another program holds. Either may be null.
DatabaseChoiceResult ReadDatabaseChoice(const QString& path, const std::atomic<bool>* stop, std::atomic<bool>* waiting);

// The owner's account name in db, possibly empty: the last row of Accounts; when Accounts holds no single
// non-empty name, the first author who is not among the contacts. Throws DatabaseError.
QString FindOwnerName(Database& db);
