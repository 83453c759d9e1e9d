#pragma once

#include <QString>

class DatabaseError;

// What a user is told when a deletion fails: "Nothing was deleted." and why, in one sentence of plain words. The
// same text on both pages.
namespace FailureWords {

// One sentence saying why the database refused, from its error; unknown errors keep the database's own text.
QString Reason(int code, const QString& databaseText);
QString Reason(const DatabaseError& error);

// "Nothing was deleted." followed by the reason on a line of its own.
QString NothingDeleted(const QString& reason);

} // namespace FailureWords
