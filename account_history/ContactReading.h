#pragma once

#include "account_history/Records.h"

#include <QSet>
#include <QString>
#include <vector>

class Database;

// An account's contacts and their display names, read from an open database. Touches no widget and no page,
// so it may run on any thread; failures throw DatabaseError.

// Contact records for every distinct non-empty author of db, belonging to the account at accountIndex.
std::vector<ContactRecord> ReadContacts(Database& db, int accountIndex);

QSet<QString> NamesOf(const std::vector<ContactRecord>& records);

// Sets the display name of every record from db: of each name's first rows, the first display name that is
// non-empty and differs from the name. A record for which no row qualifies keeps its display name.
// authorsOfDb, when given, holds every author of db; names outside it are not looked for. Nothing changes
// before the whole database has been read.
void FillDisplayNames(Database& db, std::vector<ContactRecord>& records, const QSet<QString>* authorsOfDb);
