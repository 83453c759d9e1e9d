#pragma once

#include <QString>

// One account: a discovered profile folder, or a database file chosen by the user.
struct AccountRecord {
    QString databasePath;
    QString accountName;
    int listIndex = -1;
};

// One distinct message author of an account's database, with the display name found for it.
struct ContactRecord {
    QString name;
    QString displayName;
    int accountIndex = -1;
    int listIndex = -1;
};
