#pragma once

#include "account_history/Records.h"

#include <QString>
#include <vector>

// The chat client's profiles found in its data folder: each a folder holding a main.db.
struct DiscoveredAccounts {
    // The data folder, native separators; empty when no folder holds a main.db.
    QString dataFolder;
    // In the order found; accounts[i].listIndex is i.
    std::vector<AccountRecord> accounts;
    // Every account's contacts with their display names.
    std::vector<ContactRecord> contacts;
};

// Reads every profile under dataFolder. A profile whose database cannot be read is left out (its error goes to
// the standard error stream); the others are still found. Touches no widget.
DiscoveredAccounts FindAccounts(const QString& dataFolder);
