#pragma once

#include "store/JournalClearing.h"

#include <QString>

class Database;

// The start and end of every deletion Talvoro makes: one connection, deleted text overwritten in the file, and the
// write lock taken before anything is deleted, so a file another program holds costs one wait. The lock is kept
// until the connection closes, so the journal or WAL can be cleared of the deleted text after the commit.

// Opens path and begins the transaction. Throws DatabaseError.
void BeginDeleting(Database& db, const QString& path);
// Commits, clears the journal or WAL (ClearJournal) and closes the connection. A commit that fails throws
// DatabaseError and leaves the transaction open, nothing deleted; after the commit nothing throws, and the result
// says whether the deleted text may remain beside the file.
JournalClearing FinishDeleting(Database& db, const QString& path);
// A command whose result code other than 0 fails like a statement that throws.
void RunCommand(Database& db, const QString& sql);
// Rolls the open transaction back; SQLite may have done so already, which is no failure. The journal of what was
// rolled back is cleared too.
void RollBackQuietly(Database& db);
