#pragma once

#include <QString>

class Database;

// The start and end of every deletion Talvoro makes: one connection, deleted text overwritten in the file, and the
// write lock taken before anything is deleted, so a file another program holds costs one wait.

// Opens path and begins the transaction. Throws DatabaseError.
void BeginDeleting(Database& db, const QString& path);
// A command whose result code other than 0 fails like a statement that throws.
void RunCommand(Database& db, const QString& sql);
// Rolls the open transaction back; SQLite may have done so already, which is no failure.
void RollBackQuietly(Database& db);
