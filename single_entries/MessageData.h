#pragma once

#include <QHash>
#include <QString>
#include <unordered_map>

// One loaded message. Copying shares the body text.
struct MessageData {
    QString body;
    qint32 timestamp = 0;
    qint64 id = -1;             // 64-bit as in the file, so a delete never names another row
    qint32 authorContact = -1;  // position in the account page's contactRecords, -1 for none
    qint32 partnerContact = -1; // set only for messages the owner sent
    // False when the file's id is NULL or not an integer: no delete by id can name such a message alone, so it is
    // shown but never deleted, and id means nothing then.
    bool hasId = true;
};

// A copy of one contact record, as the page caches it.
struct ContactData {
    int accountIndex = -1;
    QString name;
    QString displayName;
};

// Contact cache: position in contactRecords -> entry, and account name -> position.
using ContactCache = std::unordered_map<int, ContactData>;
using ContactIndexByName = QHash<QString, int>;
