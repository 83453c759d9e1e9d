#pragma once

#include <QString>

class Database;

// A deletion's old pages beside the database file: SQLite copies every page a deletion changes into the rollback
// journal, or appends the new pages to the WAL after older ones that still hold the text. Removing or truncating
// that file frees its blocks without overwriting them, so they are overwritten with zeros first.
struct JournalClearing {
    // The journal or WAL that could not be overwritten, as the user knows the database's path; empty when nothing
    // of the deleted text is left in one.
    QString leftIn;

    bool Cleared() const { return leftIn.isEmpty(); }
    // What may remain and where, in one sentence; empty when cleared.
    QString Sentence() const;
};

// Run after the commit, while the connection still holds its exclusive lock (locking_mode=EXCLUSIVE), so no other
// connection uses the journal or WAL. A rollback journal (PERSIST, its header already zeroed by the commit, so no
// longer hot) is overwritten whole, synced and removed. A WAL is first checkpointed whole; only then is it
// overwritten, its header before the rest so a half-overwritten WAL is no WAL at all, and truncated. Never throws:
// the deletion stands whatever happens here. databasePath is the path the connection was opened with.
JournalClearing ClearJournal(Database& db, const QString& databasePath);

// The rollback journal alone, after a rollback: the pages of a deletion that did not happen, whose text is still in
// the database and should not outlive it beside the file. Does nothing to a journal that is still live.
void ClearRolledBackJournal(Database& db);

// Whether the database is in WAL mode. Throws DatabaseError.
bool InWalMode(Database& db);
