#pragma once

#include <QString>
#include <memory>

struct ChatExport;

// One account: a discovered profile folder, a database file or a chat export chosen by the user.
struct AccountRecord {
    QString databasePath; // for a chat export, the export's file
    QString accountName;
    int listIndex = -1;
    std::shared_ptr<const ChatExport> chatExport; // what a chat export holds, read once; null for a database
};

// One distinct message author of an account's database, with the display name found for it.
struct ContactRecord {
    QString name;
    QString displayName;
    int accountIndex = -1;
    int listIndex = -1;
};
